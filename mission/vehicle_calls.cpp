#include "mission/vehicle_calls.h"

#include "platform/log.h"
#include "platform/object.h"
#include "platform/registry.h"
#include "platform/vehicle.h"

namespace vehicle {
namespace {

// The vehicle package is reached through its registered names, so that the
// mission code does not depend on the package's headers.
eng::Component* component(eng::SceneObject& o, const char* type) { return o.getComponent(type); }

void setField(eng::Component* c, const char* field, const eng::Value& v) {
    if (!c) return;
    const eng::FieldInfo* f = c->classInfo().field(field);
    if (!f) {
        eng::log::error(c->typeName() + " has no field " + field);
        return;
    }
    struct NoRefs : eng::FieldContext {
        eng::SceneObject* resolveObject(const std::string& p, std::string& e) override {
            e = "no references here: " + p;
            return nullptr;
        }
        eng::ObjectTemplate resolveTemplate(const std::string& n, std::string& e) override {
            e = "no templates here: " + n;
            return {};
        }
    } ctx;
    std::string err;
    if (!f->set(c, v, ctx, err)) eng::log::error(c->typeName() + "." + field + ": " + err);
}

}  // namespace

void stopEngine(eng::SceneObject& bus) {
    if (eng::Component* car = component(bus, "CarController")) {
        eng::callOperation(*car, "StopEngine");
        setField(car, "throttleInput", eng::Value(0));
    }
}

void startEngine(eng::SceneObject& bus) {
    if (eng::Component* car = component(bus, "CarController")) eng::callOperation(*car, "StartEngine");
}

void setDrag(eng::SceneObject& bus, float drag) { setField(component(bus, "Rigidbody"), "drag", eng::Value(drag)); }

void teleported(eng::SceneObject& bus) {
    if (eng::Component* body = component(bus, "Rigidbody")) eng::callOperation(*body, "Stop");
}

void setChaseCamera(eng::SceneObject& camera, float distance, float height) {
    eng::Component* cam = component(camera, "ChaseCamera");
    setField(cam, "distance", eng::Value(distance));
    setField(cam, "height", eng::Value(height));
}

void setAutomaticGear(bool on) { eng::VehiclePackage::automaticGear = on; }

// The store numbers the schemes 0 buttons, 1 steering wheel, other tilt; the package 0, 2, 1.
void setMobileController(int stored) { eng::VehiclePackage::setMobileController(stored == 0 ? 0 : stored == 1 ? 2 : 1); }

}  // namespace vehicle
