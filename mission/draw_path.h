// The navigation line: a line on the road from the object tagged
// "PathStart" to the one tagged "Destination", through the corners of the
// path its navigation agent plans, redrawn every frame as the agent replans.
// `navmesh` keeps an agent heading for a moving target.
#pragma once

#include "platform/physics/nav_agent.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"

class DrawPath : public eng::Component {
    ENG_COMPONENT(DrawPath)
public:
    eng::Ref<eng::LineRenderer> lr;
    eng::Ref<eng::NavMeshAgent> navAgent;
    eng::ObjRef destination;
    eng::ObjRef Player;

    static constexpr float kLineWidth = 3.f;  // m, at both ends
    static constexpr float kSetPlayerAfter = 2.f;
    static constexpr float kSetDestinationAfter = 2.f;

    void start() override;
    void update() override;
    void SetPlayer();
    void Setdestination();
    void Setdestinationforsecond();
    // The line takes the agent's path corners as its points.
    void DisplayPathLine();

    bool drawing() const { return CreatePath; }
    static void bind(eng::ClassBuilder<DrawPath>& b);

private:
    bool CreatePath = false;
};

class navmesh : public eng::Component {
    ENG_COMPONENT(navmesh)
public:
    eng::ObjRef target;

    void update() override;
    static void bind(eng::ClassBuilder<navmesh>& b);
};
