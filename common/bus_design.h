// The twelve buses' bodies as data: length, height, decks, window rows,
// doors, axles, wheels and colour scheme (content/buses/models.json), and the
// shapes each bus is built from, grouped by the material that draws them.
//
// Bus-local frame: +z forward, +x to the bus's right, the origin 0.4 m above
// the ground (where a bus's origin rests in every scene), so the ground is at
// y = kGroundY.
#pragma once

#include "platform/core/math.h"

#include <array>
#include <string>
#include <vector>

namespace bus {

inline constexpr float kGroundY = -0.4f;

// What draws a shape: the paint, the glass, the sticker and the flag are the
// materials the customization screen changes; the fixed parts (tyres, hubs,
// lamps, bumpers, the scheme's trim) carry their own colours.
enum class Slot { Body, Window, Sticker, Flag, Fixed };
inline constexpr int kSlots = 5;
const char* slotName(Slot s);

struct Design {
    std::string name;
    float length = 11.f;      // m
    float width = 2.5f;       // m
    float height = 3.2f;      // m, ground to roof
    int decks = 1;            // 1 or 2
    int windowsPerSide = 6;   // per deck
    int doors = 2;            // on the right side, front first
    int axles = 2;            // 2 or 3 (the third one trails the second)
    float wheelRadius = 0.5f; // m
    float windowHeight = 1.f; // m of glass per deck
    eng::Color paint{1.f};    // the start colour of the body
    eng::Color trim{0.2f, 0.2f, 0.2f, 1.f};  // the scheme's stripe and skirt
    eng::Color roof{0.9f, 0.9f, 0.9f, 1.f};
    bool stripe = true;       // a trim stripe along the belt line
};

// A box of `size` around `center`, or a wheel (a cylinder along x: size.x its width, size.y its diameter).
struct Shape {
    enum class Kind { Box, Wheel };
    Kind kind = Kind::Box;
    eng::Vec3 center{0.f};
    eng::Vec3 size{1.f};
    eng::Color color{1.f};  // multiplied by the material's colour
};

struct Geometry {
    std::array<std::vector<Shape>, kSlots> slots;
    const std::vector<Shape>& of(Slot s) const { return slots[static_cast<size_t>(s)]; }
    std::vector<Shape>& of(Slot s) { return slots[static_cast<size_t>(s)]; }
    // The seat of the driver (the driver models sit here) and the flag's cloth.
    eng::Vec3 driverSeat{0.f};
    eng::Vec3 flagCenter{0.f};
    // The flag's pole: shown and hidden with the flag (drawn with the fixed parts' material).
    std::vector<Shape> pole;
    // Where the front door is (the passengers' door in the mission scenes).
    eng::Vec3 frontDoor{0.f};
    float front = 0.f, rear = 0.f;  // z of the bumpers
};

// The designs in garage order, read once from content/buses/models.json; empty with an error line when the
// file is missing or wrong.
const std::vector<Design>& designs();
// Design n, or nullptr with an error line when there is none.
const Design* design(int n);
// Reads designs from JSON text; false with `err` naming the entry and the field.
bool parseDesigns(const std::string& text, std::vector<Design>& out, std::string& err);

// The shapes of a bus of design `d`.
Geometry build(const Design& d);

}  // namespace bus
