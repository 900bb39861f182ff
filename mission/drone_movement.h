// The flying bus's flight and its camera, on the drone-flight package: the
// take-off is over 15 s after the flying bus appears; every physics step
// runs the flight's steps in the package's order.
#pragma once

#include "platform/physics/drone_flight.h"

class DroneMovement : public eng::DroneFlight {
    ENG_COMPONENT(DroneMovement)
public:
    static constexpr float kTakeOffSeconds = 15.f;
    // The flying bus while one is active and enabled: the driver bot asks every physics step, and a search of
    // the whole city for it would cost more than the rest of the step.
    inline static eng::Ref<DroneMovement> Flying;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void fixedUpdate() override;
    void update() override;
    void TakeOffComplete();

    static void bind(eng::ClassBuilder<DroneMovement>& b);
};

class DroneCamera : public eng::DroneFlightCamera {
    ENG_COMPONENT(DroneCamera)
public:
    void awake() override;
    void fixedUpdate() override;
    void update() override;

    static void bind(eng::ClassBuilder<DroneCamera>& b);
};
