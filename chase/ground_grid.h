// The chase's endless ground: a fixed grid of square tiles rearranged as the
// followed object moves, like a ring buffer in two dimensions; and the camera
// that follows the bus with a smooth lag, keeping its first offset.
#pragma once

#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

#include <vector>

namespace chase {

class GameManager_CarvsCops;

class GroundGrid : public eng::Component {
    ENG_COMPONENT(GroundGrid)
public:
    int _width = 3;        // tile columns, along x
    int _height = 3;       // tile rows, along z
    int _groundSize = 100; // m, edge of one tile
    std::vector<eng::ObjectTemplate> _groundTemplate;
    eng::ObjRef _target;
    int _leftId = 0;       // ring index of the column with the smallest x
    int _topId = 0;        // ring index of the row with the smallest z
    eng::Vec3 _midPosition{0.f};
    // The tiles by slot, column-major: slot [c, r] is entry c * _height + r.
    std::vector<eng::ObjRef> _groundList;

    eng::SceneObject* tile(int column, int row) const;

    void awake() override;
    void start() override;
    void update() override;

    static void bind(eng::ClassBuilder<GroundGrid>& b);

private:
    void moveColumn(int column, float dx);
    void moveRow(int row, float dz);
};

// A non-negative modulo computed as the grid does it: t - floor(t / n) * n, truncated.
int ringIndex(int t, int n);

// One step of a critically damped follow (the common smooth-damp), per axis.
eng::Vec3 smoothDamp(eng::Vec3 current, eng::Vec3 goal, eng::Vec3& velocity, float smoothTime, float dt);

class CameraFollow : public eng::Component {
    ENG_COMPONENT(CameraFollow)
public:
    float _smoothTime = 0.45f;  // seconds
    eng::Ref<GameManager_CarvsCops> gameManager_CarvsCops;
    eng::ObjRef _target;
    eng::Vec3 _offset{0.f};
    eng::Vec3 _currentVelocity{0.f};

    void start() override;
    void lateUpdate() override;

    static void bind(eng::ClassBuilder<CameraFollow>& b);
};

}  // namespace chase
