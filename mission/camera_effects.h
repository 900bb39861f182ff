// Camera and picture effects placed on scene objects: memory-aware cull
// distances, the steady shake of a camera, billboards, the steering wheel
// held level, particle bursts that tidy themselves away, a highlighted
// sprite running along a drawn path, scrolling textures and the player's
// position handed to a line's material.
#pragma once

#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"

#include <vector>

// Per-layer cull distances of the camera on its object: layer 7 (poles and
// other small roadside things) by the device's memory.
class CameraCulling : public eng::Component {
    ENG_COMPONENT(CameraCulling)
public:
    int poles_high = 300;  // m, on devices with more than 2048 MB
    int poles_low = 120;   // m, on the others
    static constexpr int kPolesLayer = 7;
    static constexpr int kMemoryLimitMB = 2048;
    void start() override;
    static void bind(eng::ClassBuilder<CameraCulling>& b);
};

// Shakes its object a little in every frame.
class ShakeOurCamera : public eng::Component {
    ENG_COMPONENT(ShakeOurCamera)
public:
    static constexpr float kDuration = 0.05f;   // seconds per shake
    static constexpr float kMagnitude = 0.04f;  // m
    void update() override;
    static void bind(eng::ClassBuilder<ShakeOurCamera>& b) { (void)b; }

private:
    eng::Routine Shake(float duration, float magnitude);
};

// Holds the steering wheel's world rotation at (0, 0, 90) degrees.
class SteerWheel : public eng::Component {
    ENG_COMPONENT(SteerWheel)
public:
    void update() override;
    static void bind(eng::ClassBuilder<SteerWheel>& b) { (void)b; }
};

// Faces a camera: once, or in every frame.
class LookAtCamera : public eng::Component {
    ENG_COMPONENT(LookAtCamera)
public:
    eng::Ref<eng::Camera> lookAtCamera;  // the main camera when not set
    bool lookOnlyOnAwake = false;
    void start() override;
    void update() override;
    static void bind(eng::ClassBuilder<LookAtCamera>& b);

private:
    void face();
};

// A particle burst: plays when shown and, after its duration, leaves its parent and hides.
class AutoDisabler : public eng::Component {
    ENG_COMPONENT(AutoDisabler)
public:
    void onEnable() override;
    void DisableAfterPlay();
    static void bind(eng::ClassBuilder<AutoDisabler>& b);

private:
    eng::Ref<eng::ParticleSystem> particles_;
};

// Runs a highlight along the sprites of its children, one step every `AnimationDuration` real seconds.
class DrawPathAnimation : public eng::Component {
    ENG_COMPONENT(DrawPathAnimation)
public:
    float AnimationDuration = 0.1f;
    eng::Color Highlight{1.f, 0.f, 0.f, 1.f};
    void start() override;
    void update() override;
    void setAnimationDuration(float seconds) { AnimationDuration = seconds; }
    void setHighlightColor(eng::Color c) { Highlight = c; }
    int highlighted() const { return index_; }
    static void bind(eng::ClassBuilder<DrawPathAnimation>& b);

private:
    std::vector<eng::Ref<eng::SpriteRenderer>> sprites_;
    int index_ = 0;
    double last_ = 0.0;
};

// Scrolls the main texture of one of its renderer's materials.
class UVscroll : public eng::Component {
    ENG_COMPONENT(UVscroll)
public:
    int materialId = 0;
    float scrollSpeedX = 0.5f;
    float scrollSpeedY = 0.5f;
    void update() override;
    static void bind(eng::ClassBuilder<UVscroll>& b);
};

// Hands the main camera's position to its renderer's shared material as "_PlayerPosition".
class LineRendererShader : public eng::Component {
    ENG_COMPONENT(LineRendererShader)
public:
    void start() override;
    void update() override;
    static void bind(eng::ClassBuilder<LineRendererShader>& b) { (void)b; }

private:
    eng::Ref<eng::Renderer> renderer_;
    eng::ObjRef camera_;
};
