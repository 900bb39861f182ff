/*
 * Holds small effects that work independently of one another, each on the object it is placed on.
 * Those that need a camera, renderer or particle system skip their work when it is missing. Their
 * clocks differ: DrawPathAnimation steps by real time since startup, while Shake and UVscroll go
 * by the engine's frame and game time.
 */
#include "mission/camera_effects.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"

#include <algorithm>

ENG_REGISTER(CameraCulling)
ENG_REGISTER(ShakeOurCamera)
ENG_REGISTER(SteerWheel)
ENG_REGISTER(LookAtCamera)
ENG_REGISTER(AutoDisabler)
ENG_REGISTER(DrawPathAnimation)
ENG_REGISTER(UVscroll)
ENG_REGISTER(LineRendererShader)

// ---- cull distances ----

void CameraCulling::bind(eng::ClassBuilder<CameraCulling>& b) {
    b.field("poles_high", &CameraCulling::poles_high).field("poles_low", &CameraCulling::poles_low);
}

void CameraCulling::start() {
    auto* camera = object().getComponent<eng::Camera>();
    if (!camera) return;
    const int memory = eng::device::memoryMB();
    std::array<float, 32> distances{};
    // The comparison is strict, so a device reporting exactly 2048 MB gets poles_low. The other 31
    // layers keep the 0 they were initialised with.
    distances[kPolesLayer] = static_cast<float>(memory > kMemoryLimitMB ? poles_high : poles_low);
    camera->layerCullDistances = distances;
}

// ---- shake ----

void ShakeOurCamera::update() { startRoutine(Shake(kDuration, kMagnitude), "Shake"); }

eng::Routine ShakeOurCamera::Shake(float duration, float magnitude) {
    const eng::Vec3 saved = transform().localPosition();
    float elapsed = 0.f;
    while (elapsed < duration) {
        // x and y are replaced, not added to the saved ones: with magnitude 0.04 each lands
        // between -0.04 and 0.04 in the parent's space. Only z keeps its saved value, so the
        // distance along that axis does not shake.
        transform().setLocalPosition(eng::Vec3(eng::random::range(-1.f, 1.f) * magnitude,
                                              eng::random::range(-1.f, 1.f) * magnitude, saved.z));
        elapsed += eng::time::deltaTime();
        co_await eng::NextFrame{};
    }
    transform().setLocalPosition(saved);
}

// ---- steering wheel, billboards ----

void SteerWheel::update() { transform().setEulerAngles(eng::Vec3(0.f, 0.f, 90.f)); }

void LookAtCamera::bind(eng::ClassBuilder<LookAtCamera>& b) {
    b.field("lookAtCamera", &LookAtCamera::lookAtCamera).field("lookOnlyOnAwake", &LookAtCamera::lookOnlyOnAwake);
}

void LookAtCamera::face() {
    // The main camera is looked up only while the reference is empty and is then kept; if none is
    // found, the next call tries again.
    if (!lookAtCamera) lookAtCamera = eng::Ref<eng::Camera>(eng::Camera::main());
    if (eng::Camera* c = lookAtCamera.get()) transform().lookAt(c->transform().position());
}

void LookAtCamera::start() {
    if (lookOnlyOnAwake) face();
}

void LookAtCamera::update() {
    if (!lookOnlyOnAwake) face();
}

// ---- particle bursts ----

void AutoDisabler::bind(eng::ClassBuilder<AutoDisabler>& b) {
    b.op("DisableAfterPlay", &AutoDisabler::DisableAfterPlay);
}

// Runs on every enable, so an object shown again plays its burst again; the particle system is
// looked up only the first time.
void AutoDisabler::onEnable() {
    if (!particles_) particles_ = eng::Ref<eng::ParticleSystem>(object().getComponent<eng::ParticleSystem>());
    eng::ParticleSystem* p = particles_.get();
    if (!p) return;
    p->play();
    invoke(&AutoDisabler::DisableAfterPlay, p->duration);
}

void AutoDisabler::DisableAfterPlay() {
    // Once detached, the object no longer goes on and off with its old parent. Nothing here
    // attaches it again, so code that reuses the burst has to set the parent itself.
    object().setParent(nullptr);
    object().setActive(false);
}

// ---- highlight along a drawn path ----

void DrawPathAnimation::bind(eng::ClassBuilder<DrawPathAnimation>& b) {
    b.field("AnimationDuration", &DrawPathAnimation::AnimationDuration)
        .field("Highlight", &DrawPathAnimation::Highlight)
        .op("setAnimationDuration", &DrawPathAnimation::setAnimationDuration);
}

void DrawPathAnimation::start() {
    sprites_.clear();
    for (eng::SceneObject* c : object().children()) {
        // Children without a sprite are left out, so index_ counts sprites and not children: if
        // the second of three children has none, index 1 is the third child.
        if (auto* s = c->getComponentInChildren<eng::SpriteRenderer>(true)) sprites_.emplace_back(s);
    }
    last_ = eng::time::realtimeSinceStartup();
}

void DrawPathAnimation::update() {
    if (sprites_.empty()) {
        eng::log::info("returning");
        return;
    }
    const double now = eng::time::realtimeSinceStartup();
    if (now - last_ <= static_cast<double>(AnimationDuration)) return;
    // Restarting from now, not from last_ plus the duration, means a slow frame is not caught up:
    // after 0.35 s at a duration of 0.1 the highlight still moves one step.
    last_ = now;
    // The index moves before it is used, so with 3 sprites the highlight runs 1, 2, 0, 1.
    index_ = index_ + 1 < static_cast<int>(sprites_.size()) ? index_ + 1 : 0;
    // Resets every sprite to white, not just the previous one, so a tint of their own is lost at
    // the first step.
    for (const auto& s : sprites_) {
        if (s) s->color = eng::Color(1.f);
    }
    if (eng::SpriteRenderer* s = sprites_[static_cast<size_t>(index_)].get()) s->color = Highlight;
}

// ---- scrolling textures, line materials ----

void UVscroll::bind(eng::ClassBuilder<UVscroll>& b) {
    b.field("materialId", &UVscroll::materialId)
        .field("scrollSpeedX", &UVscroll::scrollSpeedX)
        .field("scrollSpeedY", &UVscroll::scrollSpeedY);
}

void UVscroll::update() {
    auto* r = object().getComponent<eng::Renderer>();
    if (!r || materialId < 0) return;
    const auto& materials = r->materials();
    if (static_cast<size_t>(materialId) >= materials.size()) return;
    const float t = static_cast<float>(eng::time::time());
    // The offset comes from the total time and is not accumulated. At 10 s a speed of 0.5 gives 5,
    // so changing the speed to 0.6 at that moment makes the texture jump to 6.
    materials[static_cast<size_t>(materialId)]->setMainTextureOffset(eng::Vec2(t * scrollSpeedX, t * scrollSpeedY));
}

void LineRendererShader::start() {
    renderer_ = eng::Ref<eng::Renderer>(object().getComponent<eng::Renderer>());
    // Looked up once: if no object has the tag at start, update does nothing from then on.
    if (eng::SceneObject* cam = eng::engine().findWithTag("MainCamera")) camera_ = cam->ref();
}

void LineRendererShader::update() {
    eng::Renderer* r = renderer_.get();
    eng::SceneObject* cam = camera_.get();
    if (!r || !cam) return;
    // This is the shared material, so other renderers using the same one see the position too.
    const std::shared_ptr<eng::Material> m = r->sharedMaterial();
    if (!m) return;
    const eng::Vec3 p = cam->transform.position();
    m->setVector("_PlayerPosition", eng::Vec4(p, 0.f));
}
