// The flying bus's flight and its camera, on the drone-flight package: the
// take-off is over 15 s after the flying bus appears; every physics step
// runs the flight's steps in the package's order.
#pragma once

#include "platform/physics/drone_flight.h"

class DroneMovement : public eng::DroneFlight {
    ENG_COMPONENT(DroneMovement)
public:
    static constexpr float kTakeOffSeconds = 15.f;

    void awake() override;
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
