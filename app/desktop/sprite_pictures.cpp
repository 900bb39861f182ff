/*
 * Paints named pictures out of plain ImGui shapes. draw() turns the name into a Kind, wraps the
 * rectangle in a Canvas, reads a variant number from the end of the name and calls the matching
 * painter. Painters place shapes by fractions of the rectangle, and later shapes cover earlier
 * ones, so the order of their calls matters. Nothing is kept between calls: the shapes go into the
 * caller's draw list, and some painters measure text, so a current ImGui font is needed.
 */
#include "app/desktop/sprite_pictures.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace desktop::pictures {
namespace {

using eng::Color;

constexpr float kPi = 3.14159265f;

// The target rectangle and its fade. y grows downward, so lo is the upper left corner, fy = 1 is
// the bottom edge and angles turn clockwise on the screen. The list is borrowed from the caller.
struct Canvas {
    ImDrawList* list;
    ImVec2 lo, hi;
    float alpha;

    float w() const { return hi.x - lo.x; }
    float h() const { return hi.y - lo.y; }
    float side() const { return std::min(w(), h()); }
    ImVec2 centre() const { return ImVec2((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f); }
    // A point at fractions of the rectangle.
    ImVec2 at(float fx, float fy) const { return ImVec2(lo.x + w() * fx, lo.y + h() * fy); }
    // The picture's fade is multiplied into the alpha here, so painters pass only a shape's own
    // alpha: 0.45 on a half-faded canvas gives 0.225. A colour that bypassed col() would not fade
    // with the rest.
    ImU32 col(float r, float g, float b, float a = 1.f) const {
        return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, std::clamp(a * alpha, 0.f, 1.f)));
    }
    ImU32 col(Color c) const { return col(c.r, c.g, c.b, c.a); }
};

// The number at the end of a name ("avatar_2" -> 2); 0 when there is none.
int suffix(std::string_view name) {
    // Only what follows the last underscore counts: "splash_bus_2" gives 2, while "level_lock"
    // gives 0 at its first letter. A name without a number therefore looks the same as variant 0.
    const std::size_t us = name.rfind('_');
    if (us == std::string_view::npos) return 0;
    int n = 0;
    for (char ch : name.substr(us + 1)) {
        if (ch < '0' || ch > '9') return 0;
        n = n * 10 + (ch - '0');
    }
    return n;
}

const std::array<Color, 6> kPalette = {Color(0.86f, 0.3f, 0.25f, 1.f), Color(0.2f, 0.5f, 0.85f, 1.f),
                                       Color(0.25f, 0.65f, 0.35f, 1.f), Color(0.9f, 0.65f, 0.15f, 1.f),
                                       Color(0.55f, 0.35f, 0.75f, 1.f), Color(0.15f, 0.6f, 0.65f, 1.f)};
// Wraps round, so a variant may exceed the table: 7 takes entry 1.
Color palette(int n) { return kPalette[static_cast<std::size_t>(n) % kPalette.size()]; }

// The number picks the backdrop, skin, hair and clothes together. Backdrop and clothes are two
// palette entries apart, so they never share a colour. With six palette colours and four skins the
// faces repeat after twelve: avatar_2 has backdrop 3, clothes 5, skin 2 and hair 2.
void avatar(const Canvas& c, int n) {
    const ImVec2 m = c.centre();
    const float r = c.side() * 0.48f;
    c.list->AddCircleFilled(m, r, c.col(palette(n + 1)), 40);
    // The shoulders stop at the round frame's lower edge.
    c.list->PushClipRect(ImVec2(m.x - r, m.y - r), ImVec2(m.x + r, m.y + r * 0.92f), true);
    // Shoulders, head, hair, eyes and a smile.
    const Color skin[] = {Color(0.96f, 0.8f, 0.66f, 1.f), Color(0.78f, 0.57f, 0.42f, 1.f),
                          Color(0.55f, 0.38f, 0.26f, 1.f), Color(0.9f, 0.72f, 0.58f, 1.f)};
    const Color hair[] = {Color(0.25f, 0.16f, 0.08f, 1.f), Color(0.1f, 0.08f, 0.07f, 1.f),
                          Color(0.8f, 0.62f, 0.25f, 1.f), Color(0.5f, 0.22f, 0.1f, 1.f)};
    const Color face = skin[n % 4];
    // The shoulders are a circle centred 0.95 r below the middle. Its top is at 0.23 r, and the
    // clip hides all below 0.92 r, so only the upper curve shows.
    c.list->AddCircleFilled(ImVec2(m.x, m.y + r * 0.95f), r * 0.72f, c.col(palette(n + 3)), 40);
    c.list->AddCircleFilled(ImVec2(m.x, m.y - r * 0.08f), r * 0.42f, c.col(face), 32);
    // With y downward, 1.05 to 1.95 pi is the upper arc. Filling it closes it with a straight
    // chord about 0.19 r above the middle, just over the eyes, which makes a cap of hair. It has
    // to follow the head to lie on top of it.
    c.list->PathArcTo(ImVec2(m.x, m.y - r * 0.12f), r * 0.44f, kPi * 1.05f, kPi * 1.95f, 20);
    c.list->PathFillConvex(c.col(hair[n % 4]));
    const float eye = r * 0.06f;
    c.list->AddCircleFilled(ImVec2(m.x - r * 0.15f, m.y - r * 0.1f), eye, c.col(0.1f, 0.1f, 0.12f), 10);
    c.list->AddCircleFilled(ImVec2(m.x + r * 0.15f, m.y - r * 0.1f), eye, c.col(0.1f, 0.1f, 0.12f), 10);
    // Angles between 0 and pi lie below the centre, so this arc curves as a smile.
    c.list->PathArcTo(ImVec2(m.x, m.y + r * 0.02f), r * 0.18f, kPi * 0.15f, kPi * 0.85f, 12);
    c.list->PathStroke(c.col(0.45f, 0.15f, 0.12f), 0, std::max(1.5f, r * 0.05f));
    // Pairs with the push above; without it whatever is drawn into the list next would stay
    // clipped to this face.
    c.list->PopClipRect();
}

void flag(const Canvas& c, int n) {
    static const std::array<std::array<Color, 3>, 4> kFlags = {{
        {Color(0.1f, 0.35f, 0.7f, 1.f), Color(0.95f, 0.95f, 0.95f, 1.f), Color(0.8f, 0.15f, 0.15f, 1.f)},
        {Color(0.1f, 0.5f, 0.25f, 1.f), Color(0.95f, 0.95f, 0.95f, 1.f), Color(0.95f, 0.5f, 0.1f, 1.f)},
        {Color(0.1f, 0.1f, 0.1f, 1.f), Color(0.85f, 0.1f, 0.1f, 1.f), Color(0.95f, 0.8f, 0.1f, 1.f)},
        {Color(0.85f, 0.15f, 0.2f, 1.f), Color(0.95f, 0.95f, 0.95f, 1.f), Color(0.85f, 0.15f, 0.2f, 1.f)},
    }};
    // flag_5 takes colour set 1 with horizontal stripes. There are four sets, an even count, so a
    // set keeps its stripe direction however far n wraps.
    const auto& f = kFlags[static_cast<std::size_t>(n) % kFlags.size()];
    const bool vertical = n % 2 == 0;
    for (int i = 0; i < 3; ++i) {
        // One stripe ends at the fraction where the next begins, so no gap shows between them.
        const float a = static_cast<float>(i) / 3.f, b = static_cast<float>(i + 1) / 3.f;
        const ImVec2 p0 = vertical ? c.at(a, 0.f) : c.at(0.f, a);
        const ImVec2 p1 = vertical ? c.at(b, 1.f) : c.at(1.f, b);
        c.list->AddRectFilled(p0, p1, c.col(f[static_cast<std::size_t>(i)]));
    }
    // The outline comes last, or the stripes would cover its inner half.
    c.list->AddRect(c.lo, c.hi, c.col(0.f, 0.f, 0.f, 0.5f), 0.f, 0, 1.5f);
}

// An even n gives a dark rim on three spokes, an odd n a brown rim on four. The rim's stroke is
// centred on r, so it reaches 0.42 + 0.042 = 0.462 of the shorter side and stays inside the
// rectangle.
void steeringWheel(const Canvas& c, int n) {
    const ImVec2 m = c.centre();
    const float r = c.side() * 0.42f;
    const Color rim = n % 2 ? Color(0.45f, 0.28f, 0.14f, 1.f) : Color(0.12f, 0.12f, 0.14f, 1.f);
    const float thick = r * 0.2f;
    // Spokes first, the rim over them, the hub in the middle with its maker's colour.
    const int spokes = 3 + n % 2;
    // The first spoke points straight down (pi / 2 with y downward); the others follow at equal
    // steps, 120 degrees for three and 90 for four.
    for (int k = 0; k < spokes; ++k) {
        const float a = kPi * 0.5f + 2.f * kPi * static_cast<float>(k) / static_cast<float>(spokes);
        c.list->AddLine(m, ImVec2(m.x + std::cos(a) * r, m.y + std::sin(a) * r), c.col(0.35f, 0.36f, 0.4f), thick * 0.8f);
    }
    c.list->AddCircle(m, r, c.col(rim), 48, thick);
    c.list->AddCircleFilled(m, r * 0.26f, c.col(0.2f, 0.2f, 0.23f), 24);
    c.list->AddCircleFilled(m, r * 0.14f, c.col(palette(n)), 20);
}

// Draws a round dial in a square of 2 r about m. value runs from 0 at the lower left, clockwise
// over the top, to 1 at the lower right: a sweep of 270 degrees starting at 135. It is not
// clamped; the callers here pass 0.35 to 0.6.
void gauge(const Canvas& c, ImVec2 m, float r, float value, Color accent) {
    c.list->AddCircleFilled(m, r, c.col(0.05f, 0.06f, 0.08f), 32);
    c.list->AddCircle(m, r, c.col(accent), 32, std::max(1.5f, r * 0.08f));
    // Nine ticks bound eight steps of 33.75 degrees, so both ends of the scale are marked.
    for (int k = 0; k <= 8; ++k) {
        const float a = kPi * 0.75f + kPi * 1.5f * static_cast<float>(k) / 8.f;
        c.list->AddLine(ImVec2(m.x + std::cos(a) * r * 0.75f, m.y + std::sin(a) * r * 0.75f),
                        ImVec2(m.x + std::cos(a) * r * 0.9f, m.y + std::sin(a) * r * 0.9f), c.col(0.85f, 0.85f, 0.85f),
                        1.5f);
    }
    // Uses the same start and sweep as the ticks, and the two must change together. A value of 0.6
    // gives 135 + 162 = 297 degrees, up and a little to the right.
    const float a = kPi * 0.75f + kPi * 1.5f * value;
    c.list->AddLine(m, ImVec2(m.x + std::cos(a) * r * 0.8f, m.y + std::sin(a) * r * 0.8f), c.col(1.f, 0.3f, 0.2f),
                    std::max(2.f, r * 0.07f));
}

void dashboard(const Canvas& c, int n) {
    c.list->AddRectFilled(c.lo, c.hi, c.col(0.14f, 0.15f, 0.18f), c.side() * 0.08f);
    // The dials' centres are 0.44 of the width apart and a diameter is at most 0.4 of it, so they
    // cannot touch. The height limit takes over on wide, low rectangles.
    const float r = std::min(c.w() * 0.2f, c.h() * 0.36f);
    // The left needle depends on the variant: 0.35, 0.45 or 0.55.
    gauge(c, c.at(0.28f, 0.5f), r, 0.35f + 0.1f * static_cast<float>(n % 3), palette(n));
    gauge(c, c.at(0.72f, 0.5f), r, 0.6f, palette(n + 2));
    c.list->AddRectFilled(c.at(0.44f, 0.3f), c.at(0.56f, 0.7f), c.col(0.1f, 0.35f, 0.45f), 3.f);
}

// With shade the whole rectangle is darkened under the padlock; without it only the padlock is
// drawn, over whatever is there.
void padlock(const Canvas& c, bool shade) {
    if (shade) c.list->AddRectFilled(c.lo, c.hi, c.col(0.f, 0.f, 0.f, 0.45f));
    const ImVec2 m = c.centre();
    const float s = c.side() * 0.5f;
    // The shackle is the upper half circle. Its ends lie at m.y - 0.15 s, exactly the top edge of
    // the body, so the two stay joined when either is moved only if both offsets change.
    c.list->PathArcTo(ImVec2(m.x, m.y - s * 0.15f), s * 0.32f, kPi, 2.f * kPi, 16);
    c.list->PathStroke(c.col(0.85f, 0.85f, 0.88f), 0, std::max(2.f, s * 0.12f));
    c.list->AddRectFilled(ImVec2(m.x - s * 0.45f, m.y - s * 0.15f), ImVec2(m.x + s * 0.45f, m.y + s * 0.55f),
                          c.col(0.95f, 0.75f, 0.2f), s * 0.08f);
    c.list->AddCircleFilled(ImVec2(m.x, m.y + s * 0.15f), s * 0.09f, c.col(0.25f, 0.18f, 0.05f), 12);
}

// Ten corners, 36 degrees apart from straight up, alternate between the full radius and 0.45 of
// it, which gives five points.
void star(const Canvas& c, ImVec2 m, float r, ImU32 colour) {
    std::array<ImVec2, 10> p{};
    for (int k = 0; k < 10; ++k) {
        const float a = -kPi * 0.5f + kPi * static_cast<float>(k) / 5.f;
        const float rr = k % 2 ? r * 0.45f : r;
        p[static_cast<std::size_t>(k)] = ImVec2(m.x + std::cos(a) * rr, m.y + std::sin(a) * rr);
    }
    // A star is not convex, so it is filled as a fan of triangles round its centre; the modulo
    // joins the last corner to the first.
    for (int k = 0; k < 10; ++k) {
        c.list->AddTriangleFilled(m, p[static_cast<std::size_t>(k)], p[static_cast<std::size_t>((k + 1) % 10)], colour);
    }
}

// The lid overlaps the box a little (0.4 to 0.42) so that no seam shows, and the ribbon goes over
// both.
void gift(const Canvas& c) {
    const ImU32 box = c.col(0.85f, 0.2f, 0.25f), ribbon = c.col(0.98f, 0.82f, 0.2f);
    c.list->AddRectFilled(c.at(0.2f, 0.4f), c.at(0.8f, 0.9f), box, 4.f);
    c.list->AddRectFilled(c.at(0.15f, 0.3f), c.at(0.85f, 0.42f), box, 4.f);
    c.list->AddRectFilled(c.at(0.45f, 0.3f), c.at(0.55f, 0.9f), ribbon);
    c.list->AddCircle(c.at(0.4f, 0.22f), c.side() * 0.09f, ribbon, 16, 3.f);
    c.list->AddCircle(c.at(0.6f, 0.22f), c.side() * 0.09f, ribbon, 16, 3.f);
}

void promo(const Canvas& c, std::string_view name) {
    // A poster for one of our other games: a sky, a road with a vehicle's silhouette, and its title.
    const bool farm = name.find("farm") != std::string_view::npos;
    // The farm is tested first in each choice below, so a name with both words gets the farm
    // poster; a name with neither gets the truck.
    const bool taxi = name.find("taxi") != std::string_view::npos;
    const Color top = farm ? Color(0.45f, 0.7f, 0.9f, 1.f) : taxi ? Color(0.15f, 0.12f, 0.3f, 1.f)
                                                                  : Color(0.9f, 0.5f, 0.25f, 1.f);
    const Color ground = farm ? Color(0.3f, 0.6f, 0.25f, 1.f) : Color(0.25f, 0.25f, 0.28f, 1.f);
    // The corner colours go upper left, upper right, lower right, lower left, so equal pairs make
    // a gradient from top to bottom. The sky ends at 0.62, where the ground begins.
    c.list->AddRectFilledMultiColor(c.lo, c.at(1.f, 0.62f), c.col(top), c.col(top), c.col(0.95f, 0.85f, 0.6f),
                                    c.col(0.95f, 0.85f, 0.6f));
    c.list->AddRectFilled(c.at(0.f, 0.62f), c.hi, c.col(ground));
    const Color body = farm ? Color(0.2f, 0.6f, 0.2f, 1.f) : taxi ? Color(0.98f, 0.8f, 0.1f, 1.f)
                                                                  : Color(0.85f, 0.15f, 0.15f, 1.f);
    c.list->AddRectFilled(c.at(0.2f, 0.42f), c.at(0.72f, 0.66f), c.col(body), 4.f);
    // The cab overlaps the load from 0.56 to 0.72 in the same colour, so the two read as one
    // silhouette.
    c.list->AddRectFilled(c.at(0.56f, 0.3f), c.at(0.8f, 0.66f), c.col(body), 4.f);
    c.list->AddRectFilled(c.at(0.6f, 0.35f), c.at(0.76f, 0.47f), c.col(0.2f, 0.3f, 0.4f), 2.f);
    const float wr = c.side() * 0.09f;
    for (float fx : {0.32f, 0.68f}) c.list->AddCircleFilled(c.at(fx, 0.68f), wr, c.col(0.08f, 0.08f, 0.08f), 16);
    const char* title = farm ? "Tractor Farm" : taxi ? "Taxi City" : "Truck Sim";
    c.list->AddRectFilled(c.at(0.f, 0.78f), c.hi, c.col(0.f, 0.f, 0.f, 0.55f));
    // AddText places text by its upper left corner, so half the measured size is taken off to
    // centre it. 0.89 is the middle of the title bar from 0.78 to 1.
    const ImVec2 size = ImGui::CalcTextSize(title);
    const ImVec2 bar = c.at(0.5f, 0.89f);
    c.list->AddText(ImVec2(bar.x - size.x * 0.5f, bar.y - size.y * 0.5f), c.col(1.f, 1.f, 1.f), title);
}

void cashCard(const Canvas& c) {
    // A dark pill with a gold coin at its left end; the amount is the text over it.
    c.list->AddRectFilled(c.lo, c.hi, c.col(0.07f, 0.09f, 0.13f, 0.85f), c.h() * 0.5f);
    const float r = c.h() * 0.36f;
    // Half the height in from the left is also the centre of the pill's rounded end, so the coin
    // sits concentric in it, with a margin of 0.14 of the height.
    const ImVec2 coin(c.lo.x + c.h() * 0.5f, c.lo.y + c.h() * 0.5f);
    c.list->AddCircleFilled(coin, r, c.col(0.98f, 0.78f, 0.18f), 24);
    c.list->AddCircle(coin, r * 0.78f, c.col(0.8f, 0.55f, 0.08f), 24, std::max(1.f, r * 0.1f));
    const ImVec2 size = ImGui::CalcTextSize("$");
    c.list->AddText(ImVec2(coin.x - size.x * 0.5f, coin.y - size.y * 0.5f), c.col(0.45f, 0.3f, 0.02f), "$");
}

// The dark rounded face of a level button.
void tile(const Canvas& c) {
    // Small tiles keep a corner radius of 4: a side of 50 would give only 3. The Frame picture
    // uses the same formula, so its outline follows this face.
    c.list->AddRectFilled(c.lo, c.hi, c.col(0.1f, 0.15f, 0.24f, 0.92f), std::max(4.f, c.side() * 0.06f));
}

void cityThumb(const Canvas& c) {
    // A street running away between houses, under a sky.
    c.list->AddRectFilledMultiColor(c.lo, c.at(1.f, 0.5f), c.col(0.35f, 0.55f, 0.85f), c.col(0.35f, 0.55f, 0.85f),
                                    c.col(0.7f, 0.8f, 0.92f), c.col(0.7f, 0.8f, 0.92f));
    c.list->AddRectFilled(c.at(0.f, 0.5f), c.hi, c.col(0.36f, 0.55f, 0.3f));
    // The road narrows from 0.8 of the width at the bottom to 0.12 at the horizon. The corners go
    // round the shape in order; swapping two would cross its edges.
    c.list->AddQuadFilled(c.at(0.44f, 0.5f), c.at(0.56f, 0.5f), c.at(0.9f, 1.f), c.at(0.1f, 1.f), c.col(0.3f, 0.3f, 0.33f));
    c.list->AddQuadFilled(c.at(0.497f, 0.55f), c.at(0.503f, 0.55f), c.at(0.51f, 0.7f), c.at(0.49f, 0.7f), c.col(1.f, 1.f, 1.f));
    c.list->AddQuadFilled(c.at(0.488f, 0.78f), c.at(0.512f, 0.78f), c.at(0.52f, 0.95f), c.at(0.48f, 0.95f), c.col(1.f, 1.f, 1.f));
    const Color houses[] = {Color(0.85f, 0.6f, 0.45f, 1.f), Color(0.7f, 0.72f, 0.78f, 1.f), Color(0.9f, 0.82f, 0.6f, 1.f)};
    for (int k = 0; k < 3; ++k) {
        // The middle house starts lower than its neighbours, at 0.28 against 0.2.
        const float x = 0.04f + 0.12f * static_cast<float>(k), top = 0.2f + 0.08f * static_cast<float>(k % 2);
        c.list->AddRectFilled(c.at(x, top), c.at(x + 0.11f, 0.55f), c.col(houses[k]));
        // The right-hand row mirrors the left about the middle: for k = 0 the left house spans
        // 0.04 to 0.15 and this one 0.85 to 0.96. A slightly lower roof and the reversed colour
        // order keep it from looking like a copy.
        c.list->AddRectFilled(c.at(0.96f - x - 0.11f, top + 0.05f), c.at(0.96f - x, 0.55f), c.col(houses[2 - k]));
    }
}

void offroadThumb(const Canvas& c) {
    // A dirt track winding between green hills and a rock, under a sky.
    c.list->AddRectFilledMultiColor(c.lo, c.at(1.f, 0.5f), c.col(0.4f, 0.6f, 0.88f), c.col(0.4f, 0.6f, 0.88f),
                                    c.col(0.78f, 0.86f, 0.95f), c.col(0.78f, 0.86f, 0.95f));
    c.list->AddCircleFilled(c.at(0.22f, 0.62f), c.w() * 0.34f, c.col(0.3f, 0.5f, 0.24f), 32);
    c.list->AddCircleFilled(c.at(0.8f, 0.66f), c.w() * 0.38f, c.col(0.36f, 0.56f, 0.27f), 32);
    // The meadow follows the hill circles and hides their lower parts, which leaves only the
    // rounded tops above 0.6.
    c.list->AddRectFilled(c.at(0.f, 0.6f), c.hi, c.col(0.42f, 0.6f, 0.3f));
    // The track leaves the horizon 0.08 wide and reaches the lower left 0.27 wide, which gives the
    // sense of distance.
    c.list->AddQuadFilled(c.at(0.47f, 0.6f), c.at(0.55f, 0.6f), c.at(0.35f, 1.f), c.at(0.08f, 1.f),
                          c.col(0.6f, 0.45f, 0.28f));
    c.list->AddTriangleFilled(c.at(0.68f, 0.78f), c.at(0.78f, 0.6f), c.at(0.9f, 0.8f), c.col(0.5f, 0.48f, 0.45f));
}

void parkingThumb(const Canvas& c) {
    // Bays seen from above, one of them marked as the goal.
    c.list->AddRectFilled(c.lo, c.hi, c.col(0.28f, 0.29f, 0.32f));
    // Five lines at 0.1, 0.3 up to 0.9 bound four bays in each row. The green goal (0.52 to 0.68)
    // lies in the third bay of the lower row, and the cars fill the first and fourth of the upper
    // one; all of them have to move if this spacing changes.
    for (int k = 0; k <= 4; ++k) {
        const float x = 0.1f + 0.2f * static_cast<float>(k);
        c.list->AddLine(c.at(x, 0.15f), c.at(x, 0.5f), c.col(0.95f, 0.95f, 0.95f), 2.f);
        c.list->AddLine(c.at(x, 0.6f), c.at(x, 0.95f), c.col(0.95f, 0.95f, 0.95f), 2.f);
    }
    c.list->AddRectFilled(c.at(0.52f, 0.62f), c.at(0.68f, 0.93f), c.col(0.2f, 0.75f, 0.35f, 0.6f));
    c.list->AddRectFilled(c.at(0.13f, 0.2f), c.at(0.27f, 0.45f), c.col(0.85f, 0.2f, 0.2f));
    c.list->AddRectFilled(c.at(0.73f, 0.2f), c.at(0.87f, 0.45f), c.col(0.2f, 0.4f, 0.85f));
}

void busSide(const Canvas& c, int n) {
    // A city bus from the side on a strip of road, in one of the garage's liveries.
    const Color body = n % 2 ? Color(0.85f, 0.15f, 0.15f, 1.f) : Color(0.95f, 0.95f, 0.93f, 1.f);
    const Color stripe = n % 2 ? Color(0.98f, 0.85f, 0.2f, 1.f) : Color(0.1f, 0.35f, 0.85f, 1.f);
    c.list->AddRectFilled(c.at(0.f, 0.84f), c.at(1.f, 0.9f), c.col(0.25f, 0.25f, 0.28f, 0.8f));
    c.list->AddRectFilled(c.at(0.05f, 0.2f), c.at(0.95f, 0.8f), c.col(body), c.side() * 0.06f);
    c.list->AddRectFilled(c.at(0.05f, 0.62f), c.at(0.95f, 0.68f), c.col(stripe));
    for (int k = 0; k < 6; ++k) {
        // The sixth window ends at 0.75 + 0.1 = 0.85, clear of the dark panel that starts at 0.88.
        const float x = 0.1f + 0.13f * static_cast<float>(k);
        c.list->AddRectFilled(c.at(x, 0.28f), c.at(x + 0.1f, 0.52f), c.col(0.12f, 0.18f, 0.26f), 3.f);
    }
    c.list->AddRectFilled(c.at(0.88f, 0.28f), c.at(0.94f, 0.78f), c.col(0.12f, 0.18f, 0.26f), 3.f);
    for (float fx : {0.24f, 0.76f}) {
        // The wheels are centred on the body's lower edge and sized by height alone, so a wider
        // picture keeps them round and no larger.
        c.list->AddCircleFilled(c.at(fx, 0.8f), c.h() * 0.11f, c.col(0.08f, 0.08f, 0.08f), 20);
        c.list->AddCircleFilled(c.at(fx, 0.8f), c.h() * 0.05f, c.col(0.7f, 0.7f, 0.72f), 12);
    }
}

void backdrop(const Canvas& c) {
    c.list->AddRectFilledMultiColor(c.lo, c.hi, c.col(0.1f, 0.2f, 0.38f), c.col(0.1f, 0.2f, 0.38f),
                                    c.col(0.03f, 0.05f, 0.1f), c.col(0.03f, 0.05f, 0.1f));
}

// What a name can be drawn as. None and Empty differ: None is an unknown name, for which draw()
// returns false, while Empty is a known name that deliberately paints nothing and still returns
// true.
enum class Kind {
    None,
    Avatar,
    Flag,
    Steering,
    Dashboard,
    Lock,
    Highlight,
    Owned,
    Stars,
    Gift,
    Promo,
    Backdrop,
    Cash,
    Swatch,
    Shade,
    Tile,
    CityThumb,
    OffroadThumb,
    ParkingTile,
    Frame,
    Empty,
    Bus,
    Open
};

// The first match wins, so exact names have to stand before the substring tests that would also
// catch them. The comparison is case sensitive.
Kind kindOf(std::string_view name) {
    if (name.starts_with("avatar_")) return Kind::Avatar;
    if (name.starts_with("flag_")) return Kind::Flag;
    if (name.starts_with("steering_")) return Kind::Steering;
    if (name.starts_with("dashboard_")) return Kind::Dashboard;
    if (name == "garage_owned") return Kind::Owned;
    // "level_unlocked" contains "lock", so below the substring test it would get a padlock.
    if (name == "level_unlocked") return Kind::Open;
    if (name == "level_lock") return Kind::Shade;  // its padlock is a picture of its own
    if (name.find("lock") != std::string_view::npos) return Kind::Lock;
    // Tested after "lock", so a name holding both words becomes a padlock.
    if (name.find("highlight") != std::string_view::npos || name == "level_next_marker") return Kind::Highlight;
    if (name == "level_frame") return Kind::Frame;
    if (name.starts_with("splash_bus_")) return Kind::Bus;
    if (name == "level_button" || name == "panel") return Kind::Tile;
    if (name == "level_thumbnail") return Kind::CityThumb;
    if (name == "offroad_thumbnail") return Kind::OffroadThumb;
    // A parking button's picture is its own face: its thumbnail comes after the lock in the button and would
    // cover it.
    if (name == "parking_level_button") return Kind::ParkingTile;
    // Reports the picture as handled, so draw() returns true although nothing is painted.
    if (name == "parking_thumbnail") return Kind::Empty;
    if (name == "level_stars") return Kind::Stars;
    if (name == "reward_gift") return Kind::Gift;
    if (name.starts_with("promo_")) return Kind::Promo;
    if (name.find("background") != std::string_view::npos) return Kind::Backdrop;
    if (name == "cash_card") return Kind::Cash;
    if (name == "swatch") return Kind::Swatch;
    return Kind::None;
}

}  // namespace

// Returns false, with nothing drawn, for an unknown name or a rectangle without width or height.
// The tint's alpha fades every picture, but its red, green and blue are used only by the highlight
// and the swatch.
bool draw(ImDrawList* list, eng::Vec2 lo, eng::Vec2 hi, std::string_view name, Color tint, float alpha) {
    const Kind kind = kindOf(name);
    if (kind == Kind::None || hi.x <= lo.x || hi.y <= lo.y) return false;
    // Both fades are combined once: alpha 0.5 with a tint alpha of 0.8 gives 0.4.
    const Canvas c{list, ImVec2(lo.x, lo.y), ImVec2(hi.x, hi.y), alpha * tint.a};
    const int n = suffix(name);
    switch (kind) {
        case Kind::Avatar: avatar(c, n); break;
        case Kind::Flag: flag(c, n); break;
        case Kind::Steering: steeringWheel(c, n); break;
        case Kind::Dashboard: dashboard(c, n); break;
        // A lock whose name contains "icon" leaves out the dark sheet and draws the padlock alone.
        case Kind::Lock: padlock(c, name.find("icon") == std::string_view::npos); break;
        case Kind::Highlight:
            // The tint is pulled towards yellow: white becomes (1, 1, 0.3), and green never falls
            // below 0.15 for a tint within 0 to 1.
            list->AddRect(c.lo, c.hi, c.col(tint.r, tint.g * 0.85f + 0.15f, tint.b * 0.3f), 4.f, 0,
                          std::max(2.f, c.side() * 0.05f));
            break;
        case Kind::Owned: {
            const float s = c.side();
            list->AddCircleFilled(c.centre(), s * 0.45f, c.col(0.15f, 0.6f, 0.3f), 24);
            const ImVec2 m = c.centre();
            // The tick is two strokes that share the point (-0.05 s, 0.18 s) from the centre; both
            // have to use it or the tick breaks apart.
            list->AddLine(ImVec2(m.x - s * 0.22f, m.y), ImVec2(m.x - s * 0.05f, m.y + s * 0.18f), c.col(1.f, 1.f, 1.f),
                          std::max(2.f, s * 0.1f));
            list->AddLine(ImVec2(m.x - s * 0.05f, m.y + s * 0.18f), ImVec2(m.x + s * 0.25f, m.y - s * 0.2f),
                          c.col(1.f, 1.f, 1.f), std::max(2.f, s * 0.1f));
            break;
        }
        case Kind::Stars:
            for (int k = 0; k < 3; ++k) {
                // The centres are 0.3 of the width apart and a star is at most 0.28 wide, so
                // neighbours stay separate; on low rectangles the height limits the radius.
                star(c, c.at(0.2f + 0.3f * static_cast<float>(k), 0.5f), std::min(c.w() * 0.14f, c.h() * 0.42f),
                     c.col(0.98f, 0.8f, 0.15f));
            }
            break;
        case Kind::Gift: gift(c); break;
        case Kind::Promo: promo(c, name); break;
        case Kind::Backdrop: backdrop(c); break;
        case Kind::Cash: cashCard(c); break;
        case Kind::Shade: list->AddRectFilled(c.lo, c.hi, c.col(0.f, 0.f, 0.f, 0.55f), 6.f); break;
        case Kind::Tile:
            tile(c);
            break;
        case Kind::CityThumb: cityThumb(c); break;
        case Kind::OffroadThumb: offroadThumb(c); break;
        case Kind::Open: {
            // An unlocked level: ready to play (a tick would read as done).
            const float s = c.side();
            const ImVec2 m = c.centre();
            list->AddCircleFilled(m, s * 0.45f, c.col(0.16f, 0.45f, 0.8f), 24);
            list->AddTriangleFilled(ImVec2(m.x - s * 0.13f, m.y - s * 0.2f), ImVec2(m.x - s * 0.13f, m.y + s * 0.2f),
                                    ImVec2(m.x + s * 0.22f, m.y), c.col(1.f, 1.f, 1.f));
            break;
        }
        case Kind::ParkingTile: {
            tile(c);
            const float inset = c.side() * 0.07f;
            // The bays are painted on a smaller canvas so that the tile shows as a border: a
            // shorter side of 100 gives 7 on each edge. c.alpha already includes the tint, so it
            // is passed on as it is.
            parkingThumb(Canvas{list, ImVec2(c.lo.x + inset, c.lo.y + inset), ImVec2(c.hi.x - inset, c.hi.y - inset),
                                c.alpha});
            break;
        }
        case Kind::Frame:
            list->AddRect(c.lo, c.hi, c.col(0.75f, 0.8f, 0.9f, 0.5f), std::max(4.f, c.side() * 0.06f), 0, 2.f);
            break;
        case Kind::Empty: break;
        case Kind::Bus: busSide(c, n); break;
        case Kind::Swatch:
            // A paint sample shows its paint as it is, in a light frame.
            list->AddRectFilled(c.lo, c.hi, c.col(tint.r, tint.g, tint.b), c.side() * 0.12f);
            // The frame repeats the fill's corner radius, so that its line follows the paint's
            // edge.
            list->AddRect(c.lo, c.hi, c.col(0.9f, 0.9f, 0.92f, 0.8f), c.side() * 0.12f, 0, 2.f);
            break;
        // None has already returned above; the case only completes the switch.
        case Kind::None: return false;
    }
    return true;
}

}  // namespace desktop::pictures
