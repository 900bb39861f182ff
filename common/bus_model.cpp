/*
 * Builds a bus as child objects under its owner and dresses them with meshes and materials that
 * are looked up by name. awake settles the bus index, defines that bus's meshes, then creates or
 * reuses each part, and applySaved lays the stored paint, sticker and flag over the design's look.
 * The Drivers and Flag components are attached last because they need references to parts made
 * just before. The materials are shared per bus, so a colour set through bodyMaterial shows on
 * each object that uses the same bus's body.
 */
#include "common/bus_model.h"

#include "common/bus_design.h"
#include "common/bus_meshes.h"
#include "common/drivers.h"
#include "common/flag.h"
#include "platform/core/engine.h"
#include "platform/core/list.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/physics/vehicle.h"
#include "state/handover.h"
#include "state/keys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using eng::Color;

// Marks a shared material whose design colours have been put on it, so that a colour changed later (in the
// customization screen, by the saved paint) is never put back by another scene's bus models.
constexpr const char* kDesigned = "_BusDesigned";
// Passed with every flag offset set here, at first set-up and in applySaved, so that changing the
// flag moves the strip sideways only.
constexpr float kFlagOffsetY = -0.27f;

// Runs init only while the material lacks the mark, then sets the mark. The second request for
// "BusBody2" therefore returns it with whatever colour it has by then.
std::shared_ptr<eng::Material> designed(const std::string& name, const std::function<void(eng::Material&)>& init) {
    auto m = eng::asset<eng::Material>(name);
    if (m->getFloat(kDesigned) != 1.f) {
        init(*m);
        m->setFloat(kDesigned, 1.f);
    }
    return m;
}

// A child that already exists is returned untouched, so a part placed in the scene keeps its own
// transform and layer. Only a new child gets the parent's layer and the default placement.
eng::SceneObject* childNamed(eng::SceneObject& parent, const std::string& name) {
    if (eng::SceneObject* c = parent.find(name)) return c;
    eng::SceneObject* c = eng::engine().createObject(name);
    c->setParent(&parent, false);
    c->layer = parent.layer;
    c->transform.setLocalPosition(eng::Vec3(0.f));
    c->transform.setLocalRotation(eng::Quat(1.f, 0.f, 0.f, 0.f));
    c->transform.setLocalScale(eng::Vec3(1.f));
    return c;
}

// Reuses a renderer that is already there, so drawing an object again replaces its mesh and
// material instead of adding a second renderer.
void drawWith(eng::SceneObject& o, const std::string& mesh, std::shared_ptr<eng::Material> material) {
    auto* r = o.getComponent<eng::MeshRenderer>();
    if (!r) r = o.addComponent<eng::MeshRenderer>();
    r->mesh = mesh;
    r->setSharedMaterial(std::move(material));
}

}  // namespace

// meshName(2, "body") gives "bus2_body". The slot words must match the names that
// bus::defineMeshes registers.
std::string BusModel::meshName(int n, const char* slot) { return "bus" + std::to_string(n) + "_" + slot; }
std::string BusModel::driverMesh(int k) { return "bus_driver_" + std::to_string(k); }
std::string BusModel::stickerTexture(int k) { return "bus_sticker_" + std::to_string(k); }

// For an index without a design the colour is left alone, but the material is still marked, so the
// design is not looked up again later.
std::shared_ptr<eng::Material> BusModel::bodyMaterial(int n) {
    return designed("BusBody" + std::to_string(n), [n](eng::Material& m) {
        if (const bus::Design* d = bus::design(n)) m.setColor(d->paint);
    });
}

std::shared_ptr<eng::Material> BusModel::windowMaterial(int n) {
    return designed("BusWindow" + std::to_string(n), [](eng::Material& m) {
        m.setColor(Color(0.1f, 0.16f, 0.22f, 1.f));
        m.setFloat("_Glossiness", 0.9f);
    });
}

std::shared_ptr<eng::Material> BusModel::stickerMaterial(int n) {
    return designed("BusSticker" + std::to_string(n), [](eng::Material& m) {
        m.setColor(Color(1.f));
        m.setMainTexture(eng::asset<eng::Texture>(stickerTexture(0)));
    });
}

// With six flags the horizontal scale is 1/6, about 0.167, so raising the offset by that much
// moves on by one flag.
std::shared_ptr<eng::Material> BusModel::flagMaterial(int n) {
    return designed("BusFlag" + std::to_string(n), [](eng::Material& m) {
        m.setColor(Color(1.f));
        m.setMainTexture(eng::asset<eng::Texture>(kFlagsTexture));
        // One flag of the strip shows at a time; the horizontal offset picks it.
        m.setMainTextureScale({1.f / static_cast<float>(kFlags), 1.f});
        m.setMainTextureOffset({0.f, kFlagOffsetY});
    });
}

// One material serves the fixed parts, the flag pole and the driver figures of every bus, so
// recolouring it would change them all.
std::shared_ptr<eng::Material> BusModel::fixedMaterial() {
    return designed("BusFixed", [](eng::Material& m) { m.setColor(Color(1.f)); });
}

void BusModel::applySaved(int n) {
    eng::PreferenceStore& prefs = eng::prefs();
    const std::string paint = keys::key(keys::kBodyColor, n);
    // A bus never painted keeps its design's colour rather than the black of a missing key.
    if (prefs.hasKey(paint)) bodyMaterial(n)->setColor(eng::loadColor(paint));
    // A stored number outside 0 to 5 leaves the current sticker picture in place.
    const int sticker = prefs.getInt(keys::key(keys::kStickerTexture, n));
    if (sticker >= 0 && sticker < kStickers) stickerMaterial(n)->setMainTexture(eng::asset<eng::Texture>(stickerTexture(sticker)));
    // The preference holds the horizontal offset itself, not a flag number, so it goes onto the
    // material without conversion.
    flagMaterial(n)->setMainTextureOffset({prefs.getFloat(keys::key(keys::kFlag, n)), kFlagOffsetY});
}

// A negative index is replaced by the chosen bus. When there is no design for the index, nothing
// is created and builtFor keeps its value.
void BusModel::awake() {
    const int n = bus < 0 ? handover::CheckTruck : bus;
    const bus::Design* d = bus::design(n);
    if (!d) return;
    builtFor = n;
    bus::defineMeshes(n, *d);

    eng::SceneObject& self = object();
    eng::SceneObject* exterior = childNamed(self, "Exterior");
    drawWith(*childNamed(*exterior, "Body"), meshName(n, "body"), bodyMaterial(n));
    drawWith(*childNamed(*exterior, "Windows"), meshName(n, "window"), windowMaterial(n));
    drawWith(*childNamed(*exterior, "Fixed"), meshName(n, "fixed"), fixedMaterial());
    eng::SceneObject* sticker = childNamed(*exterior, "Sticker");
    drawWith(*sticker, meshName(n, "sticker"), stickerMaterial(n));
    eng::SceneObject* flag = childNamed(*exterior, "Flag");
    drawWith(*flag, meshName(n, "flag"), flagMaterial(n));
    drawWith(*childNamed(*flag, "Pole"), meshName(n, "pole"), fixedMaterial());

    const bus::Geometry g = bus::build(*d);
    eng::SceneObject* drivers = childNamed(self, "Drivers");
    std::vector<eng::ObjRef> figures;
    for (int k = 0; k < kDrivers; ++k) {
        // Looked up before childNamed creates the figure, because only a new figure is moved to
        // the seat and hidden. One that was already there keeps its place and active state.
        const bool made = !drivers->find("Driver" + std::to_string(k));
        eng::SceneObject* fig = childNamed(*drivers, "Driver" + std::to_string(k));
        if (made) {
            fig->transform.setLocalPosition(g.driverSeat);
            fig->setActive(false);
        }
        drawWith(*fig, driverMesh(k), fixedMaterial());
        figures.push_back(fig->ref());
    }

    applySaved(n);

    // What the player bought shows, and only that: the chosen driver, and the sticker and flag once bought.
    if (!self.getComponent<Drivers>()) {
        // Components already on the object keep their own references. The figures were collected
        // in rising k, so the position in Driver is the driver's number.
        auto* c = self.addComponent<Drivers>();
        c->Driver = figures;
        c->Sticker = sticker->ref();
    }
    if (!self.getComponent<Flag>()) {
        auto* c = self.addComponent<Flag>();
        c->Flags = flag->ref();
        c->Sticker = sticker->ref();
    }
}

// Each channel is clamped to 0..1, scaled by 255 and rounded: 0.5 becomes 127.5, then 128, written
// as "80". The eight characters hold "#", six digits and the terminating zero. The result is empty
// until a model has been built.
std::string BusModel::paint() const {
    if (builtFor < 0) return "";
    const Color c = bodyMaterial(builtFor)->color();
    char hex[8];
    const auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return hex;
}

// Serves as the setter that the bound property is given; a write changes nothing and only leaves a
// warning in the log.
void BusModel::refusePaint(std::string) {
    eng::log::warning("BusModel on \"" + object().path() + "\": paint is read only; the customization screen paints");
}

void BusModel::bind(eng::ClassBuilder<BusModel>& b) {
    b.field("bus", &BusModel::bus)
        .field("builtFor", &BusModel::builtFor)
        .property("paint", &BusModel::paint, &BusModel::refusePaint);
}

ENG_REGISTER(BusModel)
