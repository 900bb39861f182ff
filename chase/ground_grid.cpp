/*
 * Keeps a finite set of ground tiles around a moving target by carrying the edge column or row to
 * the opposite side, and moves a camera after the bus. GroundGrid::start() fills the slots;
 * update() finds two opposite corner tiles through _leftId and _topId and compares the target with
 * the point midway between them. Tiles keep their slots, so a shift must change both the tile
 * positions and the matching id. CameraFollow takes its target from the game manager once, then
 * steps towards it with smoothDamp().
 */
#include "chase/ground_grid.h"

#include "chase/game_manager_carvs_cops.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/core/time.h"

#include <cmath>
#include <string>

namespace chase {

ENG_REGISTER(GroundGrid)
ENG_REGISTER(CameraFollow)

int ringIndex(int t, int n) {
    const float ft = static_cast<float>(t), fn = static_cast<float>(n);
    // Rounding down makes negative ids wrap, which the % operator would not do: for t = -1 and n =
    // 3 the floor is -1, giving -1 + 3 = 2. n must not be zero; update() checks the sizes first.
    return static_cast<int>(ft - std::floor(ft / fn) * fn);
}

eng::SceneObject* GroundGrid::tile(int column, int row) const {
    // With a height of 3, column 1 and row 2 give slot 5. Null means either outside the grid or an
    // empty slot, so callers test the result.
    const long slot = static_cast<long>(column) * _height + row;
    if (column < 0 || row < 0 || column >= _width || row >= _height || slot >= static_cast<long>(_groundList.size())) {
        return nullptr;
    }
    return _groundList[static_cast<size_t>(slot)].get();
}

void GroundGrid::awake() {
    // Sizes the list before start() writes into it by index. A negative width or height counts as
    // 0.
    _groundList.assign(static_cast<size_t>(std::max(0, _width) * std::max(0, _height)), eng::ObjRef());
}

void GroundGrid::start() {
    if (_groundTemplate.empty()) return;
    const int count = static_cast<int>(_groundTemplate.size());
    for (int c = 0; c < _width; ++c) {
        for (int r = 0; r < _height; ++r) {
            // The draw leaves the last template out; with one template that one is used.
            const int pick = eng::random::range(0, count - 1);
            const eng::ObjectTemplate& t = _groundTemplate[static_cast<size_t>(pick)];
            // A skipped tile leaves its slot null. Column and row moves pass over such a hole, but
            // update() does nothing while one of its two corner tiles is missing.
            if (!t) continue;
            const eng::Vec3 at(static_cast<float>(c * _groundSize), 0.f, static_cast<float>(r * _groundSize));
            eng::SceneObject* o = eng::engine().instantiate(t, at, eng::Quat(1.f, 0.f, 0.f, 0.f));
            if (!o) continue;
            o->setParent(&object(), true);
            o->name = "Ground [" + std::to_string(c) + ", " + std::to_string(r) + "]";
            _groundList[static_cast<size_t>(c * _height + r)] = o->ref();
        }
    }
}

void GroundGrid::moveColumn(int column, float dx) {
    for (int r = 0; r < _height; ++r) {
        if (eng::SceneObject* o = tile(column, r)) o->transform.translate(eng::Vec3(dx, 0.f, 0.f));
    }
}

void GroundGrid::moveRow(int row, float dz) {
    for (int c = 0; c < _width; ++c) {
        if (eng::SceneObject* o = tile(c, row)) o->transform.translate(eng::Vec3(0.f, 0.f, dz));
    }
}

void GroundGrid::update() {
    eng::SceneObject* target = _target.get();
    if (_width <= 0 || _height <= 0) return;
    // T and L are the low edges. One step back around the ring gives the high edges: with _leftId
    // 0 and width 3, L is 0 and R is 2.
    const int T = ringIndex(_topId, _height);
    const int B = ringIndex(_topId - 1, _height);
    const int L = ringIndex(_leftId, _width);
    const int R = ringIndex(_leftId - 1, _width);
    eng::SceneObject* lt = tile(L, T);
    eng::SceneObject* rb = tile(R, B);
    if (!lt || !rb) return;
    const eng::Vec3 a = lt->transform.position(), b = rb->transform.position();
    // Taken from the tiles' real positions every frame, so it follows the last shift without
    // separate bookkeeping. It is refreshed even when there is no target.
    _midPosition.x = (a.x + b.x) / 2.f;
    _midPosition.z = (a.z + b.z) / 2.f;
    if (!target) return;
    const float half = static_cast<float>(_groundSize / 2);
    const eng::Vec3 p = target->transform.position();
    // With the default 3 columns of 100 m at 0, 100 and 200, the middle is 100. A target at 151
    // passes 150, so the first column moves 300 m to x = 300 and the next middle is 200. The
    // target is then inside 150 to 250, so the column does not jump back. One column at most moves
    // per frame.
    if (p.x > _midPosition.x + half) {
        moveColumn(L, static_cast<float>(_groundSize * _width));
        ++_leftId;
    } else if (p.x < _midPosition.x - half) {
        // The column moved to the low side becomes the new first one, hence the step down.
        moveColumn(R, -static_cast<float>(_groundSize * _width));
        --_leftId;
    }
    // Tested apart from x, so a diagonal crossing shifts a column and a row in the same frame.
    if (p.z > _midPosition.z + half) {
        moveRow(T, static_cast<float>(_groundSize * _height));
        ++_topId;
    } else if (p.z < _midPosition.z - half) {
        moveRow(B, -static_cast<float>(_groundSize * _height));
        --_topId;
    }
}

void GroundGrid::bind(eng::ClassBuilder<GroundGrid>& b) {
    b.field("_width", &GroundGrid::_width)
        .field("_height", &GroundGrid::_height)
        .field("_groundSize", &GroundGrid::_groundSize)
        .field("_groundTemplate", &GroundGrid::_groundTemplate)
        .field("_target", &GroundGrid::_target)
        .field("_leftId", &GroundGrid::_leftId)
        .field("_topId", &GroundGrid::_topId)
        .field("_midPosition", &GroundGrid::_midPosition)
        .field("_groundList", &GroundGrid::_groundList);
}

// ---------------------------------------------------------------- CameraFollow

eng::Vec3 smoothDamp(eng::Vec3 current, eng::Vec3 goal, eng::Vec3& velocity, float smoothTime, float dt) {
    // The lower limit keeps the division for omega finite when the time is set to 0.
    smoothTime = std::max(0.0001f, smoothTime);
    // No time has passed, as in a pause; going on could divide by zero below.
    if (dt <= 0.f) return current;
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x) without the call: for x = 1 it gives 1 / 2.715 = 0.368. It stays
    // between 0 and 1 for positive x, so a long frame does not blow up the motion.
    const float k = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const eng::Vec3 change = current - goal;
    const eng::Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * k;
    eng::Vec3 out = goal + (change + temp) * k;
    // Never past the goal, seen from where it started.
    if (glm::dot(goal - current, out - goal) > 0.f) {
        out = goal;
        velocity = (out - goal) / dt;
    }
    return out;
}

void CameraFollow::start() {
    GameManager_CarvsCops* gm = gameManager_CarvsCops.get();
    // A manager assigned in the scene comes before the search.
    if (!gm) gm = GameManager_CarvsCops::find();
    if (gm) _target = gm->_target;
    // The camera's placement relative to the bus at this moment becomes the offset it keeps.
    if (eng::SceneObject* t = _target.get()) _offset = transform().position() - t->transform.position();
}

void CameraFollow::lateUpdate() {
    eng::SceneObject* t = _target.get();
    if (!t) return;
    const eng::Vec3 goal = t->transform.position() + _offset;
    // _currentVelocity is updated by reference and must last between frames; resetting it would
    // make the camera lose its speed.
    transform().setPosition(smoothDamp(transform().position(), goal, _currentVelocity, _smoothTime, eng::time::deltaTime()));
}

void CameraFollow::bind(eng::ClassBuilder<CameraFollow>& b) {
    b.field("_smoothTime", &CameraFollow::_smoothTime)
        .field("gameManager_CarvsCops", &CameraFollow::gameManager_CarvsCops)
        .field("_target", &CameraFollow::_target)
        .field("_offset", &CameraFollow::_offset)
        .field("_currentVelocity", &CameraFollow::_currentVelocity);
}

}  // namespace chase
