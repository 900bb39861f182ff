/*
 * Draws the planned route as a line, set up in timed steps. After start, SetPlayer runs at 2 s and
 * finds the agent, Setdestination at 4 s gives it the goal, and from then on update copies the
 * agent's corners into the line.
 */
#include "mission/draw_path.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

ENG_REGISTER(DrawPath)
ENG_REGISTER(navmesh)

void DrawPath::bind(eng::ClassBuilder<DrawPath>& b) {
    b.field("lr", &DrawPath::lr)
        .field("navAgent", &DrawPath::navAgent)
        .field("destination", &DrawPath::destination)
        .field("Player", &DrawPath::Player)
        .field("CreatePath", &DrawPath::CreatePath)
        .readOnly()
        .op("SetPlayer", &DrawPath::SetPlayer)
        .op("Setdestination", &DrawPath::Setdestination)
        .op("Setdestinationforsecond", &DrawPath::Setdestinationforsecond)
        .op("DisplayPathLine", &DrawPath::DisplayPathLine);
}

void DrawPath::start() {
    if (eng::LineRenderer* line = lr.get()) line->setWidth(kLineWidth);
    invoke(&DrawPath::SetPlayer, kSetPlayerAfter);
}

void DrawPath::SetPlayer() {
    eng::SceneObject* start = eng::engine().findWithTag("PathStart");
    // Without a tagged start the agent search below still runs, so a line remains possible.
    if (start) {
        Player = start->ref();
        if (auto* agent = start->getComponent<eng::NavMeshAgent>()) agent->setEnabled(true);
    }
    navAgent = eng::Ref<eng::NavMeshAgent>(eng::engine().findObjectOfType<eng::NavMeshAgent>());
    invoke(&DrawPath::Setdestination, kSetDestinationAfter);
}

void DrawPath::Setdestination() {
    eng::SceneObject* end = eng::engine().findWithTag("Destination");
    if (!end) {
        eng::log::warning("DrawPath: no active object is tagged \"Destination\"; no line is drawn");
        // CreatePath stays false on this way out, which keeps update from drawing.
        return;
    }
    destination = end->ref();
    if (eng::NavMeshAgent* agent = navAgent.get()) agent->setDestination(end->transform.position());
    CreatePath = true;
    DisplayPathLine();
}

// Sends the agent to the stored destination again without a new search by tag; the line follows at
// the next update.
void DrawPath::Setdestinationforsecond() {
    eng::SceneObject* end = destination.get();
    eng::NavMeshAgent* agent = navAgent.get();
    if (end && agent) agent->setDestination(end->transform.position());
    CreatePath = true;
}

void DrawPath::DisplayPathLine() {
    eng::LineRenderer* line = lr.get();
    eng::NavMeshAgent* agent = navAgent.get();
    if (!line || !agent) return;
    const std::vector<eng::Vec3>& corners = agent->corners();
    // The count is set first, as the points are then written by index. An empty path sets it to 0
    // and so clears the old line.
    line->setPositionCount(static_cast<int>(corners.size()));
    for (size_t i = 0; i < corners.size(); ++i) line->setPosition(static_cast<int>(i), corners[i]);
}

void DrawPath::update() {
    if (CreatePath) DisplayPathLine();
}

void navmesh::bind(eng::ClassBuilder<navmesh>& b) { b.field("target", &navmesh::target); }

void navmesh::update() {
    eng::SceneObject* t = target.get();
    // Without a target the agent gets no new order.
    if (!t) return;
    if (auto* agent = object().getComponent<eng::NavMeshAgent>()) agent->setDestination(t->transform.position());
}
