/*
 * Drives the flying bus and its camera by calling the flight package's steps in a set order:
 * forces in fixedUpdate, tricks, animation, sound and input in update. An enabled DroneMovement
 * publishes itself in the shared Flying reference, which onDisable takes back.
 */
#include "mission/drone_movement.h"

ENG_REGISTER(DroneMovement)
ENG_REGISTER(DroneCamera)

void DroneMovement::bind(eng::ClassBuilder<DroneMovement>& b) {
    b.base<eng::DroneFlight>().op("TakeOffComplete", &DroneMovement::TakeOffComplete);
}

void DroneMovement::awake() { flightAwake(); }

void DroneMovement::onEnable() {
    eng::DroneFlight::onEnable();
    Flying = eng::Ref<DroneMovement>(this);
}

void DroneMovement::onDisable() {
    // Cleared only while it still names this one, so another flying bus enabled in the meantime
    // keeps its entry.
    if (Flying == this) Flying.reset();
    eng::DroneFlight::onDisable();
}

void DroneMovement::start() { invoke(&DroneMovement::TakeOffComplete, kTakeOffSeconds); }

void DroneMovement::TakeOffComplete() { takeOffComplete = true; }

void DroneMovement::fixedUpdate() {
    velocityStep();
    speedClampStep();
    inputSettingsStep();
    // With the override set, the three steps above still run but the five below are skipped.
    if (flightRecorderOverride) return;
    verticalStep();
    lateralStep();
    rotationStep();
    forwardStep();
    hoverStep();
}

void DroneMovement::update() {
    trickRotationStep();
    animationStep();
    soundStep();
    cameraRelativeInputStep();
}

void DroneCamera::bind(eng::ClassBuilder<DroneCamera>& b) { b.base<eng::DroneFlightCamera>(); }

void DroneCamera::awake() { cameraAwake(); }

void DroneCamera::fixedUpdate() {
    if (firstPerson) {
        firstPersonStep();
    } else {
        thirdPersonStep();
    }
    scrollStep();
}

void DroneCamera::update() { droneSelectionStep(); }
