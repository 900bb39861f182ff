#include "common/bus_design.h"
#include "platform/core/file_open.h"

#include "platform/core/log.h"
#include "platform/core/paths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace bus {
namespace {

using eng::Color;
using eng::Vec3;
using json = nlohmann::json;

constexpr Color kTyre{0.07f, 0.07f, 0.07f, 1.f};
constexpr Color kHub{0.72f, 0.73f, 0.76f, 1.f};
constexpr Color kBumper{0.16f, 0.16f, 0.17f, 1.f};
constexpr Color kHeadlight{1.f, 0.97f, 0.82f, 1.f};
constexpr Color kTailLight{0.8f, 0.05f, 0.05f, 1.f};
constexpr Color kSign{1.f, 0.62f, 0.08f, 1.f};
constexpr Color kDoorFrame{0.12f, 0.12f, 0.13f, 1.f};
constexpr Color kPole{0.6f, 0.6f, 0.62f, 1.f};

bool readColor(const json& j, Color& out) {
    if (!j.is_array() || j.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        if (!j[i].is_number()) return false;
        out[static_cast<int>(i)] = j[i].get<float>();
    }
    return true;
}

void add(Geometry& g, Slot s, Vec3 center, Vec3 size, Color c = Color(1.f)) {
    g.of(s).push_back({Shape::Kind::Box, center, size, c});
}

void wheel(Geometry& g, Vec3 center, float width, float radius) {
    g.of(Slot::Fixed).push_back({Shape::Kind::Wheel, center, {width, 2.f * radius, 2.f * radius}, kTyre});
    g.of(Slot::Fixed).push_back(
        {Shape::Kind::Wheel, center + Vec3(center.x > 0.f ? 0.02f : -0.02f, 0.f, 0.f), {width, radius, radius}, kHub});
}

}  // namespace

const char* slotName(Slot s) {
    switch (s) {
        case Slot::Body: return "body";
        case Slot::Window: return "window";
        case Slot::Sticker: return "sticker";
        case Slot::Flag: return "flag";
        case Slot::Fixed: return "fixed";
    }
    return "?";
}

bool parseDesigns(const std::string& text, std::vector<Design>& out, std::string& err) {
    // The parser stops at a NUL byte as at the end of its input; JSON never holds one.
    if (text.find('\0') != std::string::npos) {
        err = "bytes after the end of the JSON document";
        return false;
    }
    json j;
    try {
        j = json::parse(text);
    } catch (const json::parse_error& e) {
        err = std::string("not valid JSON (") + e.what() + ")";
        return false;
    }
    if (!j.is_object() || !j.contains("buses") || !j["buses"].is_array()) {
        err = "needs a list \"buses\"";
        return false;
    }
    std::vector<Design> list;
    for (size_t i = 0; i < j["buses"].size(); ++i) {
        const json& b = j["buses"][i];
        const std::string at = "bus " + std::to_string(i);
        if (!b.is_object()) {
            err = at + ": must be an object";
            return false;
        }
        Design d;
        const auto number = [&](const char* key, float& v, float lo, float hi) {
            if (!b.contains(key)) return true;
            if (!b[key].is_number() || b[key].get<float>() < lo || b[key].get<float>() > hi) {
                err = at + ": \"" + key + "\" must be a number from " + std::to_string(lo) + " to " + std::to_string(hi);
                return false;
            }
            v = b[key].get<float>();
            return true;
        };
        const auto whole = [&](const char* key, int& v, int lo, int hi) {
            if (!b.contains(key)) return true;
            if (!b[key].is_number_integer() || b[key].get<int>() < lo || b[key].get<int>() > hi) {
                err = at + ": \"" + key + "\" must be a whole number from " + std::to_string(lo) + " to " +
                      std::to_string(hi);
                return false;
            }
            v = b[key].get<int>();
            return true;
        };
        const auto colour = [&](const char* key, Color& c) {
            if (!b.contains(key)) return true;
            if (!readColor(b[key], c)) {
                err = at + ": \"" + key + "\" must be four numbers";
                return false;
            }
            return true;
        };
        if (b.contains("name") && b["name"].is_string()) d.name = b["name"].get<std::string>();
        if (!number("length", d.length, 6.f, 15.f) || !number("width", d.width, 2.f, 2.6f) ||
            !number("height", d.height, 2.5f, 4.5f) || !whole("decks", d.decks, 1, 2) ||
            !whole("windowsPerSide", d.windowsPerSide, 2, 12) || !whole("doors", d.doors, 1, 3) ||
            !whole("axles", d.axles, 2, 3) || !number("wheelRadius", d.wheelRadius, 0.35f, 0.7f) ||
            !number("windowHeight", d.windowHeight, 0.6f, 1.5f) || !colour("paint", d.paint) ||
            !colour("trim", d.trim) || !colour("roof", d.roof)) {
            return false;
        }
        if (b.contains("stripe")) {
            if (!b["stripe"].is_boolean()) {
                err = at + ": \"stripe\" must be true or false";
                return false;
            }
            d.stripe = b["stripe"].get<bool>();
        }
        // Two decks of glass, the bands between them and the body below must fit under the roof.
        const float glass = static_cast<float>(d.decks) * d.windowHeight + 0.35f * static_cast<float>(d.decks - 1);
        if (glass + 0.3f + d.wheelRadius * 0.75f + 0.6f > d.height) {
            err = at + ": the windows do not fit under a roof " + std::to_string(d.height) + " m high";
            return false;
        }
        list.push_back(std::move(d));
    }
    out = std::move(list);
    return true;
}

const std::vector<Design>& designs() {
    static const std::vector<Design> loaded = [] {
        std::vector<Design> d;
        const std::string file = eng::paths::contentDir() + "/buses/models.json";
        std::string problem;
        const std::optional<std::string> text = eng::files::readAll(file, eng::files::Kind::Settings, problem);
        if (!text) {
            eng::log::error("buses: cannot read " + problem);
            return d;
        }
        std::string err;
        if (!parseDesigns(*text, d, err)) eng::log::error("buses: " + file + ": " + err);
        return d;
    }();
    return loaded;
}

const Design* design(int n) {
    const auto& all = designs();
    if (n < 0 || static_cast<size_t>(n) >= all.size()) {
        eng::log::error("buses: no bus model " + std::to_string(n) + " (there are " + std::to_string(all.size()) + ")");
        return nullptr;
    }
    return &all[static_cast<size_t>(n)];
}

Geometry build(const Design& d) {
    Geometry g;
    const float w = d.width;
    const float half = w * 0.5f;
    // The front door stays where the passengers walk to in every scene (3.5 m ahead of the origin) on buses long
    // enough; a short bus moves its front back so that its rear stays over the rear wheels.
    const float front = std::min(5.2f, d.length - 3.6f);
    const float rear = front - d.length;
    const float mid = (front + rear) * 0.5f;
    const float bottom = kGroundY + d.wheelRadius * 0.75f;
    const float top = kGroundY + d.height;
    g.front = front;
    g.rear = rear;

    // Decks of glass from the top down.
    struct Band {
        float lo, hi;
    };
    std::vector<Band> glass;
    float hi = top - 0.3f;
    for (int k = 0; k < d.decks; ++k) {
        glass.push_back({hi - d.windowHeight, hi});
        hi = hi - d.windowHeight - 0.35f;
    }
    const Band lower = glass.back();

    // Paint: below the glass, between the decks and above the top deck.
    add(g, Slot::Body, {0.f, (bottom + lower.lo) * 0.5f, mid}, {w, lower.lo - bottom, d.length});
    for (size_t k = 0; k + 1 < glass.size(); ++k) {
        add(g, Slot::Body, {0.f, (glass[k + 1].hi + glass[k].lo) * 0.5f, mid}, {w, glass[k].lo - glass[k + 1].hi, d.length});
    }
    const float roofBand = top - 0.06f;
    add(g, Slot::Body, {0.f, (glass.front().hi + roofBand) * 0.5f, mid}, {w, roofBand - glass.front().hi, d.length});

    // Glass along each deck, cut into panes by pillars of paint; the windscreen and the rear window.
    const float paneFrom = rear + 0.35f;
    const float paneTo = front - 2.4f;
    const float pane = (paneTo - paneFrom) / static_cast<float>(d.windowsPerSide);
    for (const Band& b : glass) {
        const float h = b.hi - b.lo;
        const float y = (b.lo + b.hi) * 0.5f;
        add(g, Slot::Window, {0.f, y, mid}, {w + 0.02f, h, d.length - 0.2f});
        for (int i = 0; i <= d.windowsPerSide; ++i) {
            add(g, Slot::Body, {0.f, y, paneFrom + pane * static_cast<float>(i)}, {w + 0.05f, h, 0.14f});
        }
        add(g, Slot::Body, {0.f, y, rear + 0.1f}, {w + 0.05f, h, 0.2f});
        add(g, Slot::Window, {0.f, y, rear - 0.02f}, {w - 0.5f, h * 0.75f, 0.04f});
    }
    // A single-decker's windscreen reaches down towards the bumper; a double-decker's front shows each deck.
    const float screenLo = d.decks == 1 ? lower.lo - 0.45f : lower.lo;
    add(g, Slot::Window, {0.f, (screenLo + lower.hi) * 0.5f, front + 0.01f}, {w - 0.16f, lower.hi - screenLo, 0.04f});
    for (size_t k = 0; k + 1 < glass.size(); ++k) {
        add(g, Slot::Window, {0.f, (glass[k].lo + glass[k].hi) * 0.5f, front + 0.01f},
            {w - 0.16f, glass[k].hi - glass[k].lo, 0.04f});
    }

    // Roof, and the air conditioning on single-deckers.
    add(g, Slot::Fixed, {0.f, top - 0.03f, mid}, {w - 0.08f, 0.06f, d.length - 0.1f}, d.roof);
    if (d.decks == 1) add(g, Slot::Fixed, {0.f, top + 0.12f, mid - 0.5f}, {1.5f, 0.25f, 2.6f}, d.roof);

    // The scheme: skirt, belt stripe, bumpers, lamps and the destination sign.
    add(g, Slot::Fixed, {0.f, bottom + 0.12f, mid}, {w + 0.03f, 0.24f, d.length + 0.02f}, d.trim);
    if (d.stripe) add(g, Slot::Fixed, {0.f, lower.lo - 0.12f, mid}, {w + 0.04f, 0.14f, d.length + 0.02f}, d.trim);
    add(g, Slot::Fixed, {0.f, bottom + 0.15f, front + 0.08f}, {w, 0.3f, 0.16f}, kBumper);
    add(g, Slot::Fixed, {0.f, bottom + 0.15f, rear - 0.08f}, {w, 0.3f, 0.16f}, kBumper);
    for (float side : {-1.f, 1.f}) {
        add(g, Slot::Fixed, {side * (half - 0.35f), bottom + 0.48f, front + 0.03f}, {0.38f, 0.18f, 0.05f}, kHeadlight);
        add(g, Slot::Fixed, {side * (half - 0.25f), bottom + 0.55f, rear - 0.03f}, {0.2f, 0.35f, 0.05f}, kTailLight);
    }
    add(g, Slot::Fixed, {0.f, glass.front().hi + 0.13f, front + 0.03f}, {w - 0.7f, 0.2f, 0.04f}, kSign);

    // Wheels: the front axle under the driver, the rear one (or pair) well back.
    // Behind the front door, as on a real bus: the door sits in the front overhang.
    const float frontAxle = front - (d.length >= 10.f ? 2.75f : 2.5f);
    const float rearAxle = rear + (d.length >= 11.f ? 2.9f : 2.0f);
    std::vector<float> axles = {frontAxle, rearAxle};
    if (d.axles == 3) axles.push_back(rearAxle - 1.25f);
    for (float z : axles) {
        for (float side : {-1.f, 1.f}) wheel(g, {side * (half - 0.1f), kGroundY + d.wheelRadius, z}, 0.32f, d.wheelRadius);
    }

    // Doors on the right: glass in a dark frame, from the floor to the top of the lower windows.
    std::vector<float> doors = {front - 1.7f};
    if (d.doors >= 2) doors.push_back(rearAxle + (d.axles == 3 ? 1.1f : 1.9f));
    if (d.doors >= 3) doors.push_back((doors[0] + doors[1]) * 0.5f);
    for (float z : doors) {
        const float lo = bottom + 0.05f;
        add(g, Slot::Fixed, {half + 0.03f, (lo + lower.hi) * 0.5f, z}, {0.03f, lower.hi - lo + 0.08f, 1.22f}, kDoorFrame);
        add(g, Slot::Window, {half + 0.05f, (lo + lower.hi) * 0.5f + 0.02f, z}, {0.03f, lower.hi - lo - 0.04f, 1.05f});
    }
    g.frontDoor = {half, bottom, doors.front()};

    // The sticker: a panel on each side of the lower body, between the axles.
    const float panelLo = bottom + 0.3f;
    const float panelHi = lower.lo - (d.stripe ? 0.25f : 0.1f);
    const float panelZ = (frontAxle - 1.f + rearAxle + 1.f) * 0.5f - 0.6f;
    const float panelLength = std::min(3.6f, (frontAxle - rearAxle) * 0.5f);
    for (float side : {-1.f, 1.f}) {
        add(g, Slot::Sticker, {side * (half + 0.035f), (panelLo + panelHi) * 0.5f, panelZ},
            {0.02f, std::max(0.3f, panelHi - panelLo), panelLength});
    }

    // The flag on a short pole at the front right of the roof.
    const Vec3 pole{half - 0.2f, top + 0.55f, front - 0.45f};
    g.pole.push_back({Shape::Kind::Box, pole, {0.05f, 1.1f, 0.05f}, kPole});
    g.flagCenter = {pole.x, top + 0.85f, front - 0.85f};
    add(g, Slot::Flag, g.flagCenter, {0.02f, 0.45f, 0.75f});

    g.driverSeat = {-half + 0.65f, bottom + 0.55f, front - 1.1f};
    return g;
}

}  // namespace bus
