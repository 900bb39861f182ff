/*
 * Keeps a table from texture name to generator and paints each picture the first time it is asked
 * for. find() runs the generator on an empty Image, checks the byte count and caches the result,
 * so later calls return the same pointer. The built-in generators size the Image first and then
 * write it pixel by pixel through set(), with grain() supplying noise that is the same on every
 * run.
 */
#include "platform/media/texture_library.h"

#include "platform/core/log.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace eng::textures {

// Sizes below 1 are raised to 1, and the old pixels are replaced by opaque white.
void Image::resize(int w, int h) {
    width = std::max(w, 1);
    height = std::max(h, 1);
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
}

void Image::set(int x, int y, float r, float g, float b, float a) {
    // Pixels outside the picture are dropped, so a generator may draw past the edges.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t* p = rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    const float c[4] = {r, g, b, a};
    // Clamping comes first so that the value fits a byte; 0.5 becomes 127.5 and rounds to 128.
    for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(std::lround(std::clamp(c[k], 0.f, 1.f) * 255.f));
}

namespace {

// Repeatable grain for surfaces.
float grain(int x, int y, unsigned seed) {
    // Unsigned arithmetic wraps on overflow, which the mixing relies on. The low 16 bits are then
    // scaled to 0 to 1.
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>(h & 0xffffu) / 65535.f;
}

// Asphalt across a 10 m road (u) and 12 m of its length (v): white edge lines and a dashed centre line.
void roadAsphalt(Image& im) {
    im.resize(128, 256);
    for (int y = 0; y < im.height; ++y) {
        for (int x = 0; x < im.width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(im.width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(im.height);
            float g = 0.26f + 0.06f * grain(x, y, 1);
            float r = g, gr = g, b = g + 0.01f;
            // At 128 pixels across, the edge lines cover columns 5 to 7 and 120 to 122.
            const bool edge = (u > 0.04f && u < 0.065f) || (u > 0.935f && u < 0.96f);
            // The dash fills columns 62 to 65 in the upper half of the picture, so each repeat
            // shows 6 m of line and 6 m of gap.
            const bool centre = std::fabs(u - 0.5f) < 0.0125f && v < 0.5f;
            if (edge || centre) r = gr = b = 0.92f - 0.05f * grain(x, y, 2);
            im.set(x, y, r, gr, b);
        }
    }
}

// A gravel track for the country roads.
void dirtRoad(Image& im) {
    im.resize(128, 128);
    for (int y = 0; y < im.height; ++y) {
        for (int x = 0; x < im.width; ++x) {
            const float n = grain(x, y, 3);
            im.set(x, y, 0.45f + 0.12f * n, 0.37f + 0.1f * n, 0.26f + 0.08f * n);
        }
    }
}

// Grass, tiled under everything.
void grass(Image& im) {
    im.resize(128, 128);
    for (int y = 0; y < im.height; ++y) {
        for (int x = 0; x < im.width; ++x) {
            // Integer division gives each 8 by 8 block one value of m, which lays broad patches
            // under the per-pixel noise.
            const float n = grain(x, y, 4), m = grain(x / 8, y / 8, 5);
            im.set(x, y, 0.28f + 0.08f * n + 0.04f * m, 0.45f + 0.1f * n + 0.05f * m, 0.22f + 0.05f * n);
        }
    }
}

// A house front: rows of windows on plaster, one storey (3 m) per repeat.
void building(Image& im) {
    im.resize(64, 64);
    for (int y = 0; y < im.height; ++y) {
        for (int x = 0; x < im.width; ++x) {
            // Each 32-pixel cell has a window over pixels 9 to 23 both ways, so the picture holds
            // two by two windows.
            const bool window = (x % 32) > 8 && (x % 32) < 24 && (y % 32) > 8 && (y % 32) < 24;
            const float n = grain(x, y, 6);
            if (window) im.set(x, y, 0.25f, 0.35f, 0.45f);
            else im.set(x, y, 0.80f + 0.05f * n, 0.78f + 0.05f * n, 0.72f + 0.05f * n);
        }
    }
}

void checker(Image& im) {
    im.resize(64, 64);
    for (int y = 0; y < im.height; ++y) {
        for (int x = 0; x < im.width; ++x) {
            const float c = ((x / 8 + y / 8) % 2) ? 0.9f : 0.2f;
            im.set(x, y, c, c, c);
        }
    }
}

struct Entry {
    Generate generate;
    std::unique_ptr<Image> image;
};

// Built on first call. The transparent comparison lets find() look up a string_view without making
// a string.
std::map<std::string, Entry, std::less<>>& table() {
    static std::map<std::string, Entry, std::less<>> t = [] {
        std::map<std::string, Entry, std::less<>> m;
        m["road_asphalt"].generate = roadAsphalt;
        m["dirt_road"].generate = dirtRoad;
        m["grass"].generate = grass;
        m["building"].generate = building;
        m["checker"].generate = checker;
        return m;
    }();
    return t;
}

}  // namespace

bool define(const std::string& name, Generate generate) {
    if (name.empty() || !generate) {
        log::error("textures: a texture needs a name and a way to make it");
        return false;
    }
    // Redefining a name drops its cached picture, so a pointer find() gave out for it earlier is
    // no longer valid. Pictures of other names stay where they are.
    table()[name] = {std::move(generate), nullptr};
    return true;
}

const Image* find(std::string_view name) {
    auto& t = table();
    const auto it = t.find(name);
    if (it == t.end()) return nullptr;
    if (!it->second.image) {
        auto im = std::make_unique<Image>();
        it->second.generate(*im);
        // A generator can fill rgba itself, so the size is checked here. A mismatch is replaced by
        // one white pixel and cached, so the error is not logged again on each lookup.
        if (im->rgba.size() != static_cast<size_t>(im->width) * static_cast<size_t>(im->height) * 4) {
            log::error("textures: \"" + it->first + "\" made a picture of the wrong size");
            im->resize(1, 1);
        }
        it->second.image = std::move(im);
    }
    return it->second.image.get();
}

// Only looks the name up; no picture is made.
bool defined(std::string_view name) { return table().find(name) != table().end(); }

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& [name, e] : table()) out.push_back(name);
    return out;
}

}  // namespace eng::textures
