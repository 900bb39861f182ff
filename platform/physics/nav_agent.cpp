// Navigation surfaces built from a scene's static colliders, and walking agents.
#include "platform/physics/nav_agent.h"
#include "platform/core/file_open.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/physics/physics.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace eng {

ENG_REGISTER(NavMeshSurface)
ENG_REGISTER(NavMeshAgent)

namespace {

std::vector<NavMeshSurface*>& surfaces() {
    // A function-local static is built on first use, so the list exists whichever component asks
    // first. It holds borrowed pointers in the order the surfaces were enabled.
    static std::vector<NavMeshSurface*> list;
    return list;
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// ---------------------------------------------------------------- surface

void NavMeshSurface::bind(ClassBuilder<NavMeshSurface>& b) {
    b.field("walkableLayers", &NavMeshSurface::walkableLayers)
        .field("bakedFile", &NavMeshSurface::bakedFile)
        .field("agentRadius", &NavMeshSurface::agentRadius)
        .field("agentHeight", &NavMeshSurface::agentHeight)
        .field("agentMaxClimb", &NavMeshSurface::agentMaxClimb)
        .field("agentMaxSlope", &NavMeshSurface::agentMaxSlope)
        .field("cellSize", &NavMeshSurface::cellSize)
        .op("Build", &NavMeshSurface::Build);
}

NavMeshSurface* NavMeshSurface::current() {
    if (surfaces().empty()) return nullptr;
    NavMeshSurface* s = surfaces().front();
    // An agent may ask before the surface's own start has run, so the mesh is made here if need
    // be.
    s->prepare();
    return s;
}

void NavMeshSurface::onEnable() { surfaces().push_back(this); }

// The remaining surfaces keep their order, so when the front one goes the next enabled longest
// becomes current.
void NavMeshSurface::onDisable() { surfaces().erase(std::remove(surfaces().begin(), surfaces().end(), this), surfaces().end()); }

// Every object of the scene has its colliders in the world by the first start.
void NavMeshSurface::start() { prepare(); }

void NavMeshSurface::prepare() {
    if (prepared_) return;
    // Set before the work, so that a failure is not retried: agents reach this through current()
    // in each update, and a scene with nothing walkable would otherwise rebuild every frame.
    prepared_ = true;
    if (!bakedFile.empty()) {
        if (loadBaked(paths::contentDir() + "/" + bakedFile)) return;
        log::warning("navigation: building the mesh of \"" + object().path() + "\" from its scene instead");
    }
    build();
}

bool NavMeshSurface::build() {
    // A build asked for before start counts as the preparation, so prepare() will not replace its
    // result with the baked file.
    prepared_ = true;
    const auto begun = std::chrono::steady_clock::now();
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    int colliders = 0;
    for (Collider* c : activeColliders()) {
        // Only what stands still is ground: no triggers, nothing that moves with a body.
        if (c->isTrigger() || c->attachedRigidbody() || c->typeName() == "CharacterController") continue;
        const int layer = c->object().layer;
        // The range test comes first because shifting by a negative or too large count is
        // undefined. The cast makes -1 a mask with all 32 bits set; a mask of 8 admits layer 3
        // only, as 8 >> 3 is 1.
        if (layer < 0 || layer > 31 || !((static_cast<unsigned>(walkableLayers) >> layer) & 1u)) continue;
        if (c->appendTriangles(vertices, indices)) ++colliders;
    }
    NavBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentMaxClimb = agentMaxClimb;
    s.agentMaxSlope = agentMaxSlope;
    s.cellSize = cellSize;
    // When mesh_.build fails it leaves an earlier mesh in place, so after a failed rebuild ready()
    // can still be true.
    if (indices.empty() || !mesh_.build(vertices, indices, s)) {
        log::error("navigation: \"" + object().path() + "\" found nothing to walk on among " +
                   std::to_string(colliders) + " static colliders");
        return false;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
    std::ostringstream line;
    line.precision(1);
    line << std::fixed << "navigation: the surface on \"" << object().path() << "\" made its mesh from " << colliders
         << " colliders (" << indices.size() / 3 << " triangles) in " << ms << " ms";
    log::info(line.str());
    return true;
}

bool NavMeshSurface::loadBaked(const std::string& path) {
    std::string problem;
    const std::optional<std::string> text = files::readAll(path, files::Kind::NavCache, problem);
    if (!text) {
        log::error("navigation: cannot read the baked mesh " + problem);
        return false;
    }
    const std::vector<unsigned char> bytes(text->begin(), text->end());
    if (!mesh_.load(bytes)) {
        log::error("navigation: " + path + " is not a usable baked mesh");
        return false;
    }
    // As in build(), this keeps a later start from loading or building over the mesh.
    prepared_ = true;
    return true;
}

bool NavMeshSurface::saveBaked(const std::string& path) const {
    const std::vector<unsigned char> bytes = mesh_.save();
    if (bytes.empty()) {
        log::error("navigation: there is no mesh to bake into " + path);
        return false;
    }
    std::string problem;
    // The view takes its length from the vector, so zero bytes in the mesh do not cut it short. It
    // borrows bytes, which must live until the write returns.
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!files::writeAtomically(path, data, files::Kind::NavCache, problem)) {
        log::error("navigation: cannot write the baked mesh " + path + " (" + problem + ")");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- agent

void NavMeshAgent::bind(ClassBuilder<NavMeshAgent>& b) {
    // The destination is a property rather than a field so that writing it goes through
    // setDestination and plans a path.
    b.field("speed", &NavMeshAgent::speed)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("baseOffset", &NavMeshAgent::baseOffset)
        .field("isStopped", &NavMeshAgent::isStopped)
        .field("updatePosition", &NavMeshAgent::updatePosition)
        .field("updateRotation", &NavMeshAgent::updateRotation)
        .property("destination", &NavMeshAgent::destination, &NavMeshAgent::setDestinationField);
}

Vec3 NavMeshAgent::surfacePosition() const { return transform().position() - Vec3(0.f, baseOffset, 0.f); }

bool NavMeshAgent::setDestination(Vec3 target) {
    if (!finite(target)) {
        log::warning("navigation: refused a non-finite destination for \"" + object().path() + "\"");
        return false;
    }
    // Kept for a plan that has to wait; destination() reports it for as long as pending_ is set.
    wanted_ = target;
    pending_ = true;
    // An inactive agent does not ask for the surface, so it cannot set off a mesh build; its plan
    // waits for the first update that finds a ready mesh.
    NavMeshSurface* s = isActiveAndEnabled() ? NavMeshSurface::current() : nullptr;
    if (s && s->ready()) {
        state_.setDestination(s->mesh(), surfacePosition(), target);
        pending_ = false;
    }
    return true;
}

void NavMeshAgent::resetPath() {
    state_.clear();
    pending_ = false;
}

void NavMeshAgent::update() {
    NavMeshSurface* s = NavMeshSurface::current();
    if (!s || !s->ready()) return;
    const NavMesh& mesh = s->mesh();
    const Vec3 here = surfacePosition();
    // The waiting plan starts from where the object is now, not from where it was when the
    // destination was set.
    if (pending_) {
        state_.setDestination(mesh, here, wanted_);
        pending_ = false;
    }
    if (!state_.hasDestination()) return;
    // Arrival is judged by the corners the last advance or plan left: with 0.8 m remaining and a
    // stopping distance of 1 the agent stands.
    const bool walk = updatePosition && !isStopped && speed > 0.f && !state_.arrived(stoppingDistance);
    // Even standing still it follows where its object is, replanning when pushed off the path.
    const Vec3 next = state_.advance(mesh, here, walk ? speed : 0.f, engine().deltaTime());
    if (!walk) return;
    transform().setPosition(next + Vec3(0.f, baseOffset, 0.f));
    Vec3 heading = next - here;
    // Only the horizontal part turns the object, so slopes do not tilt it. The length test below
    // keeps a near-zero vector out of normalize.
    heading.y = 0.f;
    if (updateRotation && glm::length(heading) > 1e-4f) {
        // The position was already updated above, so the point looked at lies one unit ahead of
        // the new place.
        transform().lookAt(transform().position() + glm::normalize(heading));
    }
}

}  // namespace eng
