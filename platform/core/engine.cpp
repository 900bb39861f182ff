/*
 * Runs the game one frame() at a time and owns the root lists, hook lists, delayed calls, routines
 * and services. A frame passes through starts, fixed steps, updates, timers and waits, late
 * updates, rendering, end-of-frame waits, destruction and loads, in that order. destroy() only
 * queues, and the objects go in the destruction phase, so hooks can still use them until then.
 * Calls and routines live in reused slots addressed by index and generation, which lets a queued
 * entry for cancelled work be recognised and dropped when it comes up.
 */
#include "platform/core/engine.h"

#include "platform/core/log.h"
#include "platform/core/internal/engine_impl.h"
#include "platform/core/scene_file.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <unordered_map>

namespace eng {

// ---- the routine promise and awaiters ----

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    // A finished child hands control straight to the routine that awaited it, and the record's
    // leaf moves back to that parent so that its next wait resumes the right coroutine. A root has
    // no continuation, so control returns to resumeRoutine, which then finds it done.
    promise_type& p = h.promise();
    if (p.continuation) {
        if (p.record) p.record->leaf = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::error(std::string("routine stopped by an exception: ") + e.what());
    } catch (...) {
        log::error("routine stopped by an exception");
    }
    // The record covers the whole chain of awaiting routines, so a failure in a child also ends
    // its parents once control is back in resumeRoutine.
    if (record) record->stopRequested = true;
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        // The coroutine frame has one owner: the old one is destroyed before the handle is taken
        // over, and the source is emptied so that its destructor does not destroy the frame again.
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = h_.promise();
    // The child shares its parent's record and becomes the leaf. If A awaits B and B waits a
    // second, the timer resumes B; when B ends, the leaf is A again. Returning the child's handle
    // starts it at once, without a trip through the scheduler.
    child.record = parent.promise().record;
    child.continuation = parent;
    if (child.record) child.record->leaf = h_;
    return h_;
}

void WaitSeconds::await_suspend(Routine::Handle h) const { engine().waitGame(h, seconds); }
void WaitRealSeconds::await_suspend(Routine::Handle h) const { engine().waitReal(h, seconds); }
void NextFrame::await_suspend(Routine::Handle h) const { engine().waitNextFrame(h); }
void EndOfFrame::await_suspend(Routine::Handle h) const { engine().waitEndOfFrame(h); }
void WaitUntilDone::await_suspend(Routine::Handle h) const {
    // The condition captures its own copy of op and not this awaiter, which lives in the coroutine
    // frame and goes when the routine is stopped.
    auto o = op;
    engine().waitCondition(h, [o] { return o->isDone(); });
}
void WaitUntil::await_suspend(Routine::Handle h) const { engine().waitCondition(h, condition); }

bool RoutineHandle::running() const { return engine().routineRunning(*this); }

// ---- engine ----

Engine& Engine::get() {
    static Engine e;
    return e;
}

Engine::Engine() : impl_(std::make_unique<Impl>()) {}
Engine::~Engine() = default;

void Engine::reset() {
    Impl& m = *impl_;
    // Both root lists are copied before anything is destroyed, since destruction removes roots
    // from them.
    std::vector<SceneObject*> all = m.sceneRoots.live();
    m.persistentRoots.appendTo(all);
    for (SceneObject* r : all) destroy(r);
    // Finish destruction the normal way so that hooks run.
    {
        std::vector<SlotId> objs;
        // The queue is swapped out first, because the hooks that run below may call destroy() and
        // append to it.
        objs.swap(m.destroyObjects);
        for (SlotId id : objs) {
            if (auto* o = static_cast<SceneObject*>(detail::objectSlots().get(id))) destroyNow(o);
        }
    }
    for (SlotId id : m.destroyComponents) {
        // A component that is still alive loses its queued mark along with the queue; otherwise a
        // later destroy() would take it for already queued and ignore it.
        if (auto* c = static_cast<Component*>(detail::componentSlots().get(id))) c->destroyQueued_ = false;
    }
    m.destroyComponents.clear();
    for (auto& r : m.routines) {
        // Records hold plain handles, so frames left over here must be destroyed by hand before
        // the records are replaced.
        if (r && r->live && r->root) r->root.destroy();
    }
    // The registered services and their order carry over to the new state. Calls, waits, hook
    // lists and roots start out empty.
    Impl fresh;
    fresh.services = m.services;
    fresh.serviceOrders = m.serviceOrders;
    *impl_ = std::move(fresh);
    activeScene_.clear();
    lastLoadError_.clear();
    delta_ = unscaledDelta_ = 0.f;
    gameTime_ = realTime_ = 0.0;
    frameCount_ = 0;
    timeScale = 1.f;
    inFixedStep_ = false;
    phase_ = Phase::Idle;
}

void Engine::addService(EngineService* s, ServiceOrder order) {
    Impl& m = *impl_;
    // Adding a service twice has no effect. upper_bound puts a new one behind those of equal
    // order, so with orders 10, 20, 20 another 20 goes to index 3. The two vectors run in parallel
    // and must change together.
    if (std::find(m.services.begin(), m.services.end(), s) != m.services.end()) return;
    const auto at = std::upper_bound(m.serviceOrders.begin(), m.serviceOrders.end(), order);
    const auto index = at - m.serviceOrders.begin();
    m.serviceOrders.insert(at, order);
    m.services.insert(m.services.begin() + index, s);
}

void Engine::removeService(EngineService* s) {
    Impl& m = *impl_;
    const auto it = std::find(m.services.begin(), m.services.end(), s);
    if (it == m.services.end()) return;
    // The position is taken from services, so the order entry has to go before the erase below
    // invalidates the iterator.
    m.serviceOrders.erase(m.serviceOrders.begin() + (it - m.services.begin()));
    m.services.erase(it);
}

std::vector<EngineService*> Engine::services() const { return impl_->services; }

// ---- object lifetime ----

SceneObject* Engine::newDetachedObject() { return new SceneObject(); }

// Frees a subtree without running any hooks, children first. The caller must already have unlinked
// o from its parent or the root list.
void Engine::freeDetached(SceneObject* o) {
    for (SceneObject* ch : o->children_) freeDetached(ch);
    o->children_.clear();
    o->components_.clear();
    delete o;
}

void Engine::detachRoot(SceneObject* o) {
    // The object is in one of the two lists at most, so the persistent one is tried only when the
    // scene list did not hold it.
    if (!impl_->sceneRoots.remove(o)) impl_->persistentRoots.remove(o);
}

void Engine::attachRoot(SceneObject* o) {
    // Scene id 0 marks a persistent object. Other roots take on the id of the scene that is active
    // now.
    if (o->sceneId_ == 0) {
        impl_->persistentRoots.add(o);
    } else {
        o->sceneId_ = impl_->activeSceneId;
        impl_->sceneRoots.add(o);
    }
}

void Engine::attachAndActivate(SceneObject* root, SceneObject* parent) {
    // Mark the subtree as live first, so that hooks see a consistent scene.
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->attached_ = true;
        o->sceneId_ = impl_->activeSceneId;
        for (auto& c : o->components_) componentAdded(*c);
        for (SceneObject* ch : o->children_) stack.push_back(ch);
    }
    if (parent) {
        // The parent link is made before activation, so the hooks triggered below can already
        // reach the parent and see the final transform.
        root->parent_ = parent;
        parent->children_.push_back(root);
        root->sceneId_ = parent->sceneId_;
        root->transform.moved();
    } else {
        impl_->sceneRoots.add(root);
    }
    // Starting from inactive makes the update below a real change for an active object. A root has
    // no parent to ask and is treated as if under an active one.
    root->activeInHierarchy_ = false;
    root->updateHierarchyActive(parent ? parent->activeInHierarchy_ : true);
}

SceneObject* Engine::createObject(std::string name) {
    SceneObject* o = newDetachedObject();
    o->name = std::move(name);
    attachAndActivate(o, nullptr);
    return o;
}

namespace {

// Builds a template's objects, not yet part of the scene; nullptr with an error line.
SceneObject* buildCopy(const ObjectTemplate& t) {
    if (!t) {
        log::error("instantiate: the template is empty");
        return nullptr;
    }
    SceneBuilder b(t.def);
    std::string err;
    SceneObject* o = b.buildTemplate(t.object, err);
    if (!o) log::error("instantiate " + t.name + ": " + err);
    return o;
}

}  // namespace

SceneObject* Engine::instantiate(const ObjectTemplate& t, SceneObject* parent) {
    SceneObject* o = buildCopy(t);
    if (o) attachAndActivate(o, parent);
    return o;
}

SceneObject* Engine::instantiate(const ObjectTemplate& t, Vec3 position, Quat rotation, SceneObject* parent) {
    SceneObject* o = buildCopy(t);
    if (!o) return nullptr;
    // Pose first, so that created hooks already see it.
    o->transform.setLocalPosition(position);
    o->transform.setLocalRotation(rotation);
    if (parent) {
        // The given pose is in world space and is converted to the parent's. Under an unrotated,
        // unscaled parent at (10, 0, 0), position (12, 0, 0) becomes local (2, 0, 0). The rotation
        // follows from world = parent * local.
        o->transform.setLocalPosition(parent->transform.inverseTransformPoint(position));
        o->transform.setLocalRotation(glm::inverse(parent->transform.rotation()) * rotation);
    }
    attachAndActivate(o, parent);
    return o;
}

void Engine::destroy(SceneObject* o) {
    // Null and repeated requests are ignored. The id is queued and not the pointer, so an object
    // that was freed together with its parent simply no longer resolves when its turn comes.
    if (!o || o->pendingDestroy_) return;
    impl_->destroyObjects.push_back(o->id());
    o->pendingDestroy_ = true;
}

void Engine::destroy(Component* c) {
    if (!c || c->destroyQueued_) return;
    c->destroyQueued_ = true;
    impl_->destroyComponents.push_back(c->id());
}

void Engine::dontDestroyOnLoad(SceneObject* o) {
    if (!o) return;
    while (o->parent_) o = o->parent_;
    // Persistence holds for whole trees, which is why the walk above goes up to the root first. A
    // root that already has id 0 is in the persistent list and must not be added again.
    if (o->sceneId_ == 0) return;
    impl_->sceneRoots.remove(o);
    impl_->persistentRoots.add(o);
    std::vector<SceneObject*> stack{o};
    while (!stack.empty()) {
        SceneObject* x = stack.back();
        stack.pop_back();
        x->sceneId_ = 0;
        for (SceneObject* ch : x->children_) stack.push_back(ch);
    }
}

// Runs the disabled and destroyed hooks of a subtree, then frees it.
void Engine::destroyNow(SceneObject* o) {
    Engine& e = *this;
    // Disabled hooks first, as a deactivation would.
    struct Walker {
        static void collect(SceneObject* x, std::vector<SceneObject*>& out) {
            out.push_back(x);
            for (SceneObject* ch : x->children()) collect(ch, out);
        }
    };
    // The list holds parents before their children, and every pass below uses that order.
    std::vector<SceneObject*> subtree;
    Walker::collect(o, subtree);
    // Routines and delayed calls of the whole subtree stop before the first hook runs.
    for (SceneObject* x : subtree) {
        for (const auto& c : x->components()) {
            e.stopRoutines(*c, {}, true);
            e.cancelCalls(*c, {});
        }
    }
    // All onDisable hooks run before any onDestroy, so a hook here still finds the other
    // components of the subtree undestroyed. Clearing enabledCalled_ first keeps the hook from
    // running twice.
    for (SceneObject* x : subtree) {
        for (const auto& c : x->components()) {
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                e.componentDisabled(*c);
                c->onDisable();
            }
        }
    }
    for (SceneObject* x : subtree) {
        for (const auto& c : x->components()) {
            // Set before the hook, so that delayed calls and routines the component tries to start
            // from onDestroy are refused. A component that never awoke gets no onDestroy.
            c->destroyed_ = true;
            if (c->awoken_) c->onDestroy();
            // Hooks may have scheduled more; the component is going.
            e.stopRoutines(*c, {}, true);
            e.cancelCalls(*c, {});
        }
    }
    // Services are told while the objects still have their components and their place in the
    // hierarchy.
    for (SceneObject* x : subtree) {
        for (EngineService* s : e.impl().services) s->objectDestroyed(*x);
    }
    if (o->parent_) {
        auto& sib = o->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
        o->parent_ = nullptr;
    } else {
        e.detachRoot(o);
    }
    // A hook may have brought a component back into the per-frame lists. They must not keep one
    // that is about to be freed; for a component already out this does nothing.
    for (SceneObject* x : subtree) {
        for (auto& c : x->components_) e.componentDisabled(*c);
    }
    e.freeDetached(o);
}

// Follows the order of destroyNow for a single component, leaving its object and siblings in
// place.
void Engine::destroyComponentNow(Component* c) {
    Engine& e = *this;
    if (!detail::componentSlots().get(c->id())) return;
    e.stopRoutines(*c, {}, true);
    e.cancelCalls(*c, {});
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        e.componentDisabled(*c);
        c->onDisable();
    }
    c->destroyed_ = true;
    if (c->awoken_) c->onDestroy();
    e.stopRoutines(*c, {}, true);
    e.cancelCalls(*c, {});
    e.componentDisabled(*c);
    auto& list = c->object_->components_;
    // The object's list owns the component, so this frees it and c must not be used afterwards.
    list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }), list.end());
}

// ---- hook lists ----

void Engine::objectActivated(SceneObject&) {}

void Engine::componentAdded(Component&) {}

namespace {

// A loop over components of a class that derives from a registered type without registering itself: the registered
// type's loop would call that type's own hook, not the class's override.
void virtualUpdates(HookList& l, size_t count) {
    runHookList<Component>(l, count, [](Component& c) { c.update(); });
}
void virtualFixedUpdates(HookList& l, size_t count) {
    runHookList<Component>(l, count, [](Component& c) { c.fixedUpdate(); });
}
void virtualLateUpdates(HookList& l, size_t count) {
    runHookList<Component>(l, count, [](Component& c) { c.lateUpdate(); });
}

std::unique_ptr<TypeHookLists> makeHookLists(const ClassInfo& info, bool exact) {
    auto l = std::make_unique<TypeHookLists>();
    // A registered type runs its own batch loop; a class only derived from one goes through
    // virtual calls. The stride is likewise given only for an exact match, because it describes
    // the registered type.
    l->update.run = exact ? info.updateBatch : &virtualUpdates;
    l->fixedUpdate.run = exact ? info.fixedUpdateBatch : &virtualFixedUpdates;
    l->lateUpdate.run = exact ? info.lateUpdateBatch : &virtualLateUpdates;
    if (exact) {
        for (HookList* h : {&l->update, &l->fixedUpdate, &l->lateUpdate}) h->setStride(info.objectStride);
    }
    return l;
}

}  // namespace

void Engine::componentEnabled(Component& c) {
    // Before its start a component waits in pendingStart and joins the per-frame lists afterwards.
    // One that is enabled again has started already and joins at once.
    if (c.started_) {
        joinHooks(c);
    } else {
        impl_->pendingStart.push_back(c.id());
    }
}

// A component takes part in the per-frame hooks from its start on (the lists hold started components only, so that
// the loops over them need not ask).
void Engine::joinHooks(Component& c) {
    const ClassInfo& info = c.classInfo();
    if (!info.hasUpdate && !info.hasFixedUpdate && !info.hasLateUpdate) return;
    Impl& m = *impl_;
    if (!c.hookLists_) {
        // Exact means that the object's dynamic type is the registered one. Other classes get
        // lists keyed by their own type, so one list never mixes classes.
        const bool exact = info.type && typeid(c) == *info.type;
        std::unique_ptr<TypeHookLists>& lists =
            exact ? m.hookLists[&info] : m.unregisteredHookLists[std::type_index(typeid(c))];
        if (!lists) {
            // A component keeps a 16-bit number for its type's lists; there are a few hundred types.
            if (m.hookListsByNumber.size() >= 0xFFFF) {
                log::error("too many component types with per-frame hooks: " + info.name + " is not run");
                return;
            }
            lists = makeHookLists(info, exact);
            m.hookListsByNumber.push_back(lists.get());
            lists->number = static_cast<std::uint16_t>(m.hookListsByNumber.size());
        }
        // Numbers begin at 1 because 0 means no lists: the first type gets number 1 and sits at
        // index 0, hence the subtraction below.
        c.hookLists_ = lists->number;
    }
    TypeHookLists& lists = *m.hookListsByNumber[c.hookLists_ - 1u];
    // A slot below 0 means the component is not in that list, so joining twice does not enter it
    // twice.
    if (info.hasUpdate && c.updateSlot_ < 0) m.updates.join(lists.update, c);
    if (info.hasFixedUpdate && c.fixedSlot_ < 0) m.fixedUpdates.join(lists.fixedUpdate, c);
    if (info.hasLateUpdate && c.lateSlot_ < 0) m.lateUpdates.join(lists.lateUpdate, c);
}

void Engine::componentDisabled(Component& c) {
    // Can be called repeatedly: the number is cleared at the end, and a second call returns here.
    if (!c.hookLists_) return;
    Impl& m = *impl_;
    TypeHookLists& lists = *m.hookListsByNumber[c.hookLists_ - 1u];
    if (c.updateSlot_ >= 0) m.updates.leave(lists.update, c);
    if (c.fixedSlot_ >= 0) m.fixedUpdates.leave(lists.fixedUpdate, c);
    if (c.lateSlot_ >= 0) m.lateUpdates.leave(lists.lateUpdate, c);
    c.hookLists_ = 0;
}

Engine::HookCounts Engine::hookCounts() const {
    return {impl_->updates.count(), impl_->fixedUpdates.count(), impl_->lateUpdates.count()};
}

// ---- finding ----

std::vector<SceneObject*> Engine::roots() const {
    std::vector<SceneObject*> r;
    r.reserve(impl_->sceneRoots.size() + impl_->persistentRoots.size());
    // Scene roots come before persistent ones, so the searches built on roots() prefer an object
    // of the scene when both match.
    impl_->sceneRoots.appendTo(r);
    impl_->persistentRoots.appendTo(r);
    return r;
}

std::vector<SceneObject*> Engine::sceneRoots() const { return impl_->sceneRoots.live(); }
std::vector<SceneObject*> Engine::persistentRoots() const { return impl_->persistentRoots.live(); }

namespace {

SceneObject* findTagged(SceneObject* o, std::string_view tag) {
    // An inactive object hides its whole subtree from the search. The walk is depth first, so a
    // parent wins over its children and an earlier sibling's descendants over a later sibling.
    if (!o->activeInHierarchy() || o->pendingDestroy()) return nullptr;
    if (o->tag == tag) return o;
    for (SceneObject* ch : o->children()) {
        if (SceneObject* f = findTagged(ch, tag)) return f;
    }
    return nullptr;
}

void findAllTagged(SceneObject* o, std::string_view tag, std::vector<SceneObject*>& out) {
    if (!o->activeInHierarchy() || o->pendingDestroy()) return;
    if (o->tag == tag) out.push_back(o);
    for (SceneObject* ch : o->children()) findAllTagged(ch, tag, out);
}

SceneObject* findNamed(SceneObject* o, std::string_view name) {
    if (!o->activeInHierarchy() || o->pendingDestroy()) return nullptr;
    if (o->name == name) return o;
    for (SceneObject* ch : o->children()) {
        if (SceneObject* f = findNamed(ch, name)) return f;
    }
    return nullptr;
}

Component* findByTypeName(SceneObject* o, std::string_view typeName) {
    if (!o->activeInHierarchy() || o->pendingDestroy()) return nullptr;
    for (const auto& c : o->components()) {
        // isA also accepts types derived from the named one. Disabled components are passed over,
        // and the search goes on.
        if (c->enabled() && c->classInfo().isA(typeName) && !o->pendingDestroy()) return c.get();
    }
    for (SceneObject* ch : o->children()) {
        if (Component* f = findByTypeName(ch, typeName)) return f;
    }
    return nullptr;
}

}  // namespace

SceneObject* Engine::findWithTag(std::string_view tag) const {
    for (SceneObject* r : roots()) {
        if (SceneObject* f = findTagged(r, tag)) return f;
    }
    return nullptr;
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (SceneObject* r : roots()) findAllTagged(r, tag, out);
    return out;
}

SceneObject* Engine::find(std::string_view nameOrPath) const {
    std::string_view p = nameOrPath;
    // A leading slash is dropped. "Menu" then matches an object at any depth, while
    // "Menu/Levels/Grid" needs a root called "Menu", below which "Levels/Grid" is looked up.
    if (!p.empty() && p.front() == '/') p.remove_prefix(1);
    const size_t slash = p.find('/');
    if (slash == std::string_view::npos) {
        for (SceneObject* r : roots()) {
            if (SceneObject* f = findNamed(r, p)) return f;
        }
        return nullptr;
    }
    const std::string_view first = p.substr(0, slash);
    for (SceneObject* r : roots()) {
        // Several roots may share a name, so a failed lookup below one of them moves on to the
        // next.
        if (r->name != first || !r->activeInHierarchy()) continue;
        SceneObject* f = r->find(p.substr(slash + 1));
        if (f && f->activeInHierarchy()) return f;
    }
    return nullptr;
}

Component* Engine::findComponentByName(std::string_view typeName) const {
    for (SceneObject* r : roots()) {
        if (Component* c = findByTypeName(r, typeName)) return c;
    }
    return nullptr;
}

// ---- delayed calls ----

void Engine::scheduleCall(Component& owner, const OperationInfo& op, float delay, float repeat) {
    Impl& m = *impl_;
    if (owner.destroyed_) return;
    if (op.arg != ArgKind::None) {
        log::error("delayed call: " + owner.typeName() + "." + op.name + " takes an argument and cannot be called by name");
        return;
    }
    std::uint32_t index;
    // Released slots are used again before the table grows. Their generation was raised on
    // release, so heap entries of the earlier call do not match the new one.
    if (!m.freeCalls.empty()) {
        index = m.freeCalls.back();
        m.freeCalls.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m.calls.size());
        m.calls.push_back({});
    }
    DelayedCall& c = m.calls[index];
    c.owner = owner.id();
    c.op = &op;
    c.repeat = repeat;
    c.live = true;
    ++m.liveCalls;
    m.callsByOwner[owner.id().index].push_back(index);
    // Negative delays count as zero. A call with zero delay made in frame 7 gets minimum frame 8,
    // as it would otherwise be due in the same frame. A longer delay needs no such limit.
    const double d = std::max(0.0, static_cast<double>(delay));
    m.gameHeap.push({gameTime_ + d, m.seq++, index, c.generation, 0, false, d <= 0.0 ? frameCount_ + 1 : 0});
}

namespace {

void releaseCall(Engine::Impl& m, std::uint32_t index) {
    DelayedCall& c = m.calls[index];
    if (!c.live) return;
    c.live = false;
    // The heap entry is not searched for. Raising the generation makes it stale, and runCall drops
    // it when it comes up. The wrap-around skips 0.
    if (++c.generation == 0) c.generation = 1;
    --m.liveCalls;
    m.freeCalls.push_back(index);
    auto it = m.callsByOwner.find(c.owner.index);
    if (it != m.callsByOwner.end()) {
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), index), v.end());
        if (v.empty()) m.callsByOwner.erase(it);
    }
}

}  // namespace

void Engine::cancelCalls(Component& owner, std::string_view method) {
    Impl& m = *impl_;
    auto it = m.callsByOwner.find(owner.id().index);
    if (it == m.callsByOwner.end()) return;
    // A copy is needed, because releaseCall edits this very vector and erases it from the map with
    // the last call.
    const std::vector<std::uint32_t> ids = it->second;
    for (std::uint32_t i : ids) {
        const DelayedCall& c = m.calls[i];
        // The map is keyed by slot index alone, so the full id must match too, or calls of an
        // earlier component in the same slot could be taken for this one's. An empty method name
        // matches every call.
        if (c.live && c.owner == owner.id() && (method.empty() || c.op->name == method)) releaseCall(m, i);
    }
}

bool Engine::hasCalls(const Component& owner, std::string_view method) const {
    const Impl& m = *impl_;
    auto it = m.callsByOwner.find(owner.id().index);
    if (it == m.callsByOwner.end()) return false;
    for (std::uint32_t i : it->second) {
        const DelayedCall& c = m.calls[i];
        if (c.live && c.owner == owner.id() && (method.empty() || c.op->name == method)) return true;
    }
    return false;
}

size_t Engine::pendingCallCount() const { return impl_->liveCalls; }
size_t Engine::runningRoutineCount() const { return impl_->liveRoutines; }

// ---- routines ----

namespace {

RoutineRecord* recordOf(Engine::Impl& m, std::uint32_t index, std::uint32_t generation) {
    if (index >= m.routines.size()) return nullptr;
    RoutineRecord* r = m.routines[index].get();
    // A handle is good only while the slot still holds the same run; after the routine ends, its
    // generation no longer matches.
    return (r && r->live && r->generation == generation) ? r : nullptr;
}

void finishRoutine(Engine::Impl& m, RoutineRecord& r) {
    if (!r.live) return;
    r.live = false;
    if (++r.generation == 0) r.generation = 1;
    // The record is cleared and released before the frame is destroyed, because destroying it runs
    // the destructors of the routine's locals, which may call back into the engine. Child routines
    // being awaited are owned by their parents' frames and go with the root.
    Routine::Handle root = r.root;
    r.root = {};
    r.leaf = {};
    --m.liveRoutines;
    m.freeRoutines.push_back(r.index);
    auto it = m.routinesByOwner.find(r.owner.index);
    if (it != m.routinesByOwner.end()) {
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), r.index), v.end());
        if (v.empty()) m.routinesByOwner.erase(it);
    }
    if (root) root.destroy();
}

// Resumes a routine at its innermost wait; ends it when it finished or was stopped meanwhile.
void resumeRoutine(Engine::Impl& m, RoutineRecord& r) {
    // While the flag is set, stopRoutine only leaves a request, since a coroutine must not be
    // destroyed while it executes. The record is allocated separately, so r stays valid even if
    // the routine starts others and the table grows.
    r.running = true;
    r.leaf.resume();
    r.running = false;
    if (r.stopRequested || !r.root || r.root.done()) finishRoutine(m, r);
}

}  // namespace

RoutineHandle Engine::startRoutine(Component& owner, Routine routine, std::string_view name) {
    Impl& m = *impl_;
    if (!routine.valid()) return {};
    // A refused routine is still owned by the parameter, whose destructor frees its frame.
    if (owner.destroyed_ || !owner.object().activeInHierarchy()) {
        log::error("routine " + std::string(name) + " of " + owner.typeName() + " on \"" + owner.object().path() +
                   "\" not started: the object is inactive");
        return {};
    }
    std::uint32_t index;
    if (!m.freeRoutines.empty()) {
        index = m.freeRoutines.back();
        m.freeRoutines.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m.routines.size());
        m.routines.push_back(std::make_unique<RoutineRecord>());
        m.routines.back()->index = index;
    }
    RoutineRecord& r = *m.routines[index];
    r.root = routine.release();
    r.leaf = r.root;
    r.owner = owner.id();
    r.name = std::string(name);
    r.live = true;
    r.running = false;
    r.stopRequested = false;
    r.root.promise().record = &r;
    ++m.liveRoutines;
    m.routinesByOwner[owner.id().index].push_back(index);
    // The handle is made first, because the routine runs at once up to its first wait and may end
    // there. Its generation is then outdated and the handle reports it as not running.
    const RoutineHandle h{index, r.generation};
    resumeRoutine(m, r);
    return h;
}

void Engine::stopRoutine(RoutineHandle h) {
    Impl& m = *impl_;
    RoutineRecord* r = recordOf(m, h.index, h.generation);
    if (!r) return;
    if (r->running) {
        r->stopRequested = true;
    } else {
        finishRoutine(m, *r);
    }
}

void Engine::stopRoutines(Component& owner, std::string_view name, bool all) {
    Impl& m = *impl_;
    auto it = m.routinesByOwner.find(owner.id().index);
    if (it == m.routinesByOwner.end()) return;
    // Copied because finishRoutine removes entries from the original while the loop runs.
    const std::vector<std::uint32_t> ids = it->second;
    for (std::uint32_t i : ids) {
        RoutineRecord* r = m.routines[i].get();
        if (!r->live || !(r->owner == owner.id())) continue;
        // With all set, the name is ignored; otherwise only routines started under exactly this
        // name stop.
        if (!all && r->name != name) continue;
        stopRoutine({r->index, r->generation});
    }
}

bool Engine::routineRunning(RoutineHandle h) const {
    // A routine that was asked to stop counts as ended, even if its code is still on the way to
    // its next wait.
    return recordOf(*impl_, h.index, h.generation) != nullptr && !impl_->routines[h.index]->stopRequested;
}

namespace {

RoutineRecord* waitingRecord(Routine::Handle h) {
    RoutineRecord* r = h.promise().record;
    // Without a record nothing is queued, so the coroutine stays suspended at this wait.
    if (!r) log::error("a routine waited outside the scheduler; start it with startRoutine");
    return r;
}

}  // namespace

void Engine::waitGame(Routine::Handle h, float seconds) {
    RoutineRecord* r = waitingRecord(h);
    if (!r) return;
    const double d = std::max(0.0, static_cast<double>(seconds));
    // The raised serial ties the routine to this wait alone; an entry with an older serial is
    // ignored. The minimum frame makes even a wait of 0 seconds last until the next frame.
    impl_->gameHeap.push({gameTime_ + d, impl_->seq++, r->index, r->generation, ++r->serial, true,
                          frameCount_ + 1});
}

void Engine::waitReal(Routine::Handle h, float seconds) {
    RoutineRecord* r = waitingRecord(h);
    if (!r) return;
    const double d = std::max(0.0, static_cast<double>(seconds));
    // Measured on the real clock, so the wait also runs out while timeScale is 0.
    impl_->realHeap.push({realTime_ + d, impl_->seq++, r->index, r->generation, ++r->serial, true,
                          frameCount_ + 1});
}

void Engine::waitNextFrame(Routine::Handle h) {
    RoutineRecord* r = waitingRecord(h);
    if (!r) return;
    impl_->nextFrameWaits.push_back({r->index, r->generation, ++r->serial, frameCount_ + 1});
}

void Engine::waitEndOfFrame(Routine::Handle h) {
    RoutineRecord* r = waitingRecord(h);
    if (!r) return;
    // Asked during the end-of-frame phase itself: the next frame's end.
    const long frame = phase_ == Phase::EndOfFrame ? frameCount_ + 1 : frameCount_;
    // A wait begun in the update of frame 5 ends with frame 5; one begun while the end-of-frame
    // waits of frame 5 are resumed ends with frame 6.
    impl_->endOfFrameWaits.push_back({r->index, r->generation, ++r->serial, frame});
}

void Engine::waitCondition(Routine::Handle h, std::function<bool()> cond) {
    RoutineRecord* r = waitingRecord(h);
    if (!r) return;
    // The condition is first tested in the next frame, even if it holds already.
    impl_->conditionWaits.push_back({{r->index, r->generation, ++r->serial, frameCount_ + 1}, std::move(cond)});
}

namespace {

void resumeWait(Engine::Impl& m, const RoutineWaitRef& w) {
    RoutineRecord* r = recordOf(m, w.index, w.generation);
    if (!r || r->serial != w.serial) return;
    resumeRoutine(m, *r);
}

void runCall(Engine& e, Engine::Impl& m, const TimerEntry& t, std::vector<TimerEntry>& later) {
    if (t.index >= m.calls.size()) return;
    DelayedCall& c = m.calls[t.index];
    // The slot was released, and perhaps given to another call, after this entry was queued.
    if (!c.live || c.generation != t.generation) return;
    Component* comp = static_cast<Component*>(detail::componentSlots().get(c.owner));
    if (!comp) {
        releaseCall(m, t.index);
        return;
    }
    // Read before the call, because the operation may schedule more calls, which can move the
    // table or reuse this slot.
    const OperationInfo* op = c.op;
    if (c.repeat > 0.0) {
        // The next time counts from the due time and not from now, so late frames add no drift. A
        // call due at 2.0 repeating every 0.5 is next due at 2.5 even if it ran at 2.03. It runs
        // at most once a frame and catches up over the following ones.
        later.push_back({t.due + c.repeat, m.seq++, t.index, c.generation, 0, false, 0});
    } else {
        // Released before it runs, so the operation can schedule itself again and hasCalls no
        // longer counts this one.
        releaseCall(m, t.index);
    }
    op->call(*comp, Value());
}

// Pops every due entry of a heap; entries made while it runs wait for the next frame.
void runHeap(Engine& e, Engine::Impl& m, TimerHeap& heap, double now, long frame) {
    const std::uint64_t seqLimit = m.seq;
    std::vector<TimerEntry> later;
    while (!heap.empty() && heap.top().due <= now) {
        TimerEntry t = heap.top();
        heap.pop();
        // Entries that are due but not yet allowed are set aside and pushed back after the loop;
        // pushing them back at once would keep them on top and the loop would not end.
        if (t.seq >= seqLimit || t.minFrame > frame) {
            later.push_back(t);
            continue;
        }
        if (t.routine) {
            resumeWait(m, {t.index, t.generation, t.serial, 0});
        } else {
            runCall(e, m, t, later);
        }
    }
    for (const TimerEntry& t : later) heap.push(t);
}

}  // namespace

// ---- the frame ----

void Engine::frame(float realDelta) {
    Impl& m = *impl_;

    ++frameCount_;
    // A negative or non-finite delta counts as 0. Real time takes the full value, while game time
    // takes the capped and scaled one: with a cap of 0.1, a stall of 0.5 s moves real time by 0.5
    // and game time by 0.1 at scale 1.
    const float real = std::max(0.f, std::isfinite(realDelta) ? realDelta : 0.f);
    realTime_ += real;
    unscaledDelta_ = std::min(real, maximumDeltaTime);
    const float scale = std::max(0.f, timeScale);
    delta_ = unscaledDelta_ * scale;
    gameTime_ += delta_;

    phase_ = Phase::BeginFrame;
    // This and the later service loops run over a copy, because a service may be added or removed
    // during the call.
    for (EngineService* s : std::vector<EngineService*>(m.services)) s->beginFrame();

    phase_ = Phase::Start;
    runPendingStarts();

    // Fixed steps as many as the scaled time owes; none while time stands still.
    phase_ = Phase::Physics;
    // Time left over stays for later frames: with a step of 0.02 and 0.05 owed, two steps run and
    // 0.01 remains. The 1e-9 below keeps rounding from putting off a step that is just due.
    m.physicsAccumulator += delta_;
    int steps = 0;
    // Limits the steps of one frame. A cap of 0.5 and a step of 0.125 allow 5; at timeScale 2 a
    // full frame owes 8, and the remainder is dropped below so that it does not pile up.
    const int maxSteps = static_cast<int>(std::ceil(maximumDeltaTime / fixedDeltaTime)) + 1;
    while (scale > 0.f && m.physicsAccumulator + 1e-9 >= fixedDeltaTime && steps < maxSteps) {
        m.physicsAccumulator -= fixedDeltaTime;
        ++steps;
        inFixedStep_ = true;
        m.fixedUpdates.run();
        for (EngineService* s : std::vector<EngineService*>(m.services)) s->physicsStep(fixedDeltaTime);
        inFixedStep_ = false;
        // Components enabled during a step get their start before the next step.
        runPendingStarts();
    }
    if (steps == maxSteps) m.physicsAccumulator = 0.0;

    phase_ = Phase::Update;
    runPendingStarts();
    m.updates.run();

    phase_ = Phase::Timers;
    runHeap(*this, m, m.gameHeap, gameTime_, frameCount_);
    runHeap(*this, m, m.realHeap, realTime_, frameCount_);
    {
        std::vector<RoutineWaitRef> due;
        std::vector<RoutineWaitRef> keep;
        // Due waits are separated before any is resumed, because a resumed routine may add new
        // waits to the member list.
        for (const RoutineWaitRef& w : m.nextFrameWaits) (w.minFrame <= frameCount_ ? due : keep).push_back(w);
        m.nextFrameWaits = std::move(keep);
        for (const RoutineWaitRef& w : due) resumeWait(m, w);
    }
    {
        std::vector<ConditionWait> waits;
        // The list is swapped out, since conditions and resumed routines may add waits. A stale
        // wait is dropped without its condition being called, and waits added meanwhile are joined
        // on after the loop.
        waits.swap(m.conditionWaits);
        std::vector<ConditionWait> keep;
        for (ConditionWait& w : waits) {
            RoutineRecord* r = recordOf(m, w.ref.index, w.ref.generation);
            if (!r || r->serial != w.ref.serial) continue;
            if (w.ref.minFrame <= frameCount_ && w.condition()) {
                resumeWait(m, w.ref);
            } else {
                keep.push_back(std::move(w));
            }
        }
        for (ConditionWait& w : m.conditionWaits) keep.push_back(std::move(w));
        m.conditionWaits = std::move(keep);
    }

    phase_ = Phase::LateUpdate;
    m.lateUpdates.run();

    phase_ = Phase::Render;
    for (EngineService* s : std::vector<EngineService*>(m.services)) s->render();

    phase_ = Phase::EndOfFrame;
    {
        std::vector<RoutineWaitRef> due;
        std::vector<RoutineWaitRef> keep;
        for (const RoutineWaitRef& w : m.endOfFrameWaits) (w.minFrame <= frameCount_ ? due : keep).push_back(w);
        m.endOfFrameWaits = std::move(keep);
        for (const RoutineWaitRef& w : due) resumeWait(m, w);
    }

    phase_ = Phase::Destroy;
    // Hooks may queue further destruction, so the loop goes on until both queues are empty. Ids
    // that no longer resolve were freed earlier in the pass and are skipped.
    while (!m.destroyObjects.empty() || !m.destroyComponents.empty()) {
        std::vector<SlotId> comps;
        comps.swap(m.destroyComponents);
        for (SlotId id : comps) {
            if (auto* c = static_cast<Component*>(detail::componentSlots().get(id))) destroyComponentNow(c);
        }
        std::vector<SlotId> objs;
        objs.swap(m.destroyObjects);
        for (SlotId id : objs) {
            if (auto* o = static_cast<SceneObject*>(detail::objectSlots().get(id))) destroyNow(o);
        }
    }
    compactLists();

    phase_ = Phase::Load;
    // Loads are applied after the hooks, waits and destruction of the frame, so none of those
    // phases sees the scene change halfway.
    applyLoads();

    for (EngineService* s : std::vector<EngineService*>(m.services)) s->endFrame();
    phase_ = Phase::Idle;
}

void Engine::runPendingStarts() {
    Engine::Impl& m = *impl_;
    // Starts may enable more components; those start in the same pass.
    for (size_t i = 0; i < m.pendingStart.size(); ++i) {
        Component* c = static_cast<Component*>(detail::componentSlots().get(m.pendingStart[i]));
        // An entry that is gone, already started or inactive is skipped and then dropped with the
        // list; componentEnabled queues the component again when it is next enabled.
        if (!c || c->started_ || !c->isActiveAndEnabled() || c->destroyed_ || !c->object().activeInHierarchy()) continue;
        // Set before the hook, so that a component switched off and on again inside start() joins
        // the lists directly and is not started twice.
        c->started_ = true;
        c->start();
        // Unless start turned it off again.
        if (c->enabledCalled_ && !c->destroyed_) joinHooks(*c);
    }
    m.pendingStart.clear();
}

void Engine::compactLists() {
    Engine::Impl& m = *impl_;
    // Called between phases, when none of the three lists is being run.
    m.updates.compact();
    m.fixedUpdates.compact();
    m.lateUpdates.compact();
}

}  // namespace eng
