// What the desktop renderer decides before it draws: the opaque things front
// to back in runs of one surface (what lies behind is then rejected by depth
// before it is shaded), and the square of the world the sun's shadow map
// covers (what the camera sees near enough, where something casts a shadow).
#include "app/desktop/gl_renderer.h"
#include "app/desktop/scene_view.h"
#include "platform/media/mesh.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using eng::Vec3;

desktop::Drawable box(Vec3 at, Vec3 size, std::string texture, bool translucent = false) {
    desktop::Drawable b;
    b.mesh = eng::meshes::find("box");
    b.model = glm::scale(glm::translate(eng::Mat4(1.f), at), size);
    b.texture = std::move(texture);
    b.translucent = translucent;
    b.castShadows = !translucent;
    b.bounds = b.mesh->bounds.transformed(b.model);
    return b;
}

// A camera at `eye` looking along +z (the world's forward), 60 degrees high, for a 16:9 window.
desktop::View viewFrom(Vec3 eye, float farPlane = 1000.f) {
    desktop::View v;
    v.eye = eye;
    v.forward = eng::kForward;
    v.view = glm::lookAtLH(eye, eye + eng::kForward, eng::kUp);
    v.projection = glm::perspectiveLH_NO(glm::radians(60.f), 16.f / 9.f, 0.3f, farPlane);
    v.fromCamera = true;
    return v;
}

TEST(DesktopDrawOrder, OpaqueThingsRunBySurfaceNearestFirst) {
    // Houses and trees mixed along the road ahead, a marker among them.
    const std::vector<desktop::Drawable> boxes = {
        box({0, 0, 80}, Vec3(4), "building"), box({0, 0, 10}, Vec3(1), "bark"), box({0, 0, 20}, Vec3(4), "building"),
        box({0, 0, 5}, Vec3(2), "", true),    box({0, 0, 40}, Vec3(1), "bark"), box({0, 0, 30}, Vec3(4), "building"),
    };
    std::vector<std::size_t> order;
    const auto runs = desktop::frontToBack(boxes, Vec3(0.f), order);
    ASSERT_EQ(order.size(), 5u) << "the see-through marker is drawn later, with the others of its kind";
    ASSERT_EQ(runs.size(), 2u) << "one instanced draw per surface";
    // The trees' run first: its nearest member (10 m) is nearer than the nearest house (20 m).
    const std::vector<std::vector<std::size_t>> expected = {{1, 4}, {2, 5, 0}};
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::vector<std::size_t> got(order.begin() + static_cast<std::ptrdiff_t>(runs[r].begin),
                                           order.begin() + static_cast<std::ptrdiff_t>(runs[r].end));
        EXPECT_EQ(got, expected[r]) << "run " << r;
    }
    // A thing the eye stands inside (a long road under the bus) is nearest of all.
    std::vector<desktop::Drawable> withRoad = boxes;
    withRoad.push_back(box({0, 0, 200}, Vec3(8, 0.1f, 500), "asphalt"));
    const auto roadRuns = desktop::frontToBack(withRoad, Vec3(0.f), order);
    EXPECT_EQ(order[roadRuns.front().begin], withRoad.size() - 1);
}

TEST(DesktopDrawOrder, TheShadowMapCoversWhatTheCameraSeesWhereSomethingCastsAShadow) {
    desktop::Sun sun;
    sun.direction = glm::normalize(Vec3(0.4f, -1.f, 0.6f));
    // Where a world point falls in the shadow map (clip space -1..1 across it).
    auto inMap = [](const desktop::ShadowFit& f, Vec3 p) {
        const eng::Vec4 c = f.lightSpace * eng::Vec4(p, 1.f);
        return std::abs(c.x / c.w) < 1.f && std::abs(c.y / c.w) < 1.f && std::abs(c.z / c.w) < 1.f;
    };
    // The ground point a caster's top throws its shadow on.
    auto shadowOf = [&](Vec3 top) { return top + sun.direction * (top.y / -sun.direction.y); };

    // A street: houses from beside the eye to far beyond the shadows' reach. The map is at most as wide as it
    // ever was (nothing behind the eye is in it), holds the near houses and the shadows they throw, and leaves
    // out the far ones (not drawn into it).
    std::vector<desktop::Drawable> street;
    for (int i = 0; i < 40; ++i)
        street.push_back(box({i % 2 ? 12.f : -12.f, 5.f, 10.f * static_cast<float>(i)}, {6, 10, 8}, ""));
    const desktop::ShadowFit wide = desktop::fitShadow(viewFrom({0, 2, 0}), sun, street);
    ASSERT_TRUE(wide.any);
    EXPECT_LE(wide.reach, 70.f);
    EXPECT_GE(wide.reach, 40.f);
    for (const Vec3 p : {Vec3(12, 10, 10), Vec3(-12, 0, 40), shadowOf(Vec3(12, 10, 10)), shadowOf(Vec3(-12, 10, 60))}) {
        EXPECT_TRUE(inMap(wide, p)) << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_FALSE(desktop::inView(wide.lightSpace, street.back().bounds)) << "a house 390 m ahead casts nothing seen";

    // A bus on show a few metres in front of the camera: the map shrinks around it, so its shadow is sharp,
    // and still holds the bus and its shadow.
    const std::vector<desktop::Drawable> showroom = {box({0, 1.5f, 8}, {2.5f, 3, 10}, "")};
    const desktop::ShadowFit close = desktop::fitShadow(viewFrom({0, 2, -4}), sun, showroom);
    ASSERT_TRUE(close.any);
    EXPECT_LE(close.reach, 16.f);
    for (const Vec3 p : {Vec3(1.25f, 3, 3), Vec3(-1.25f, 0, 13), shadowOf(Vec3(1.25f, 3, 13))}) {
        EXPECT_TRUE(inMap(close, p)) << p.x << " " << p.y << " " << p.z;
    }

    // Nothing that casts a shadow in view: no shadow pass at all.
    const std::vector<desktop::Drawable> markers = {box({0, 1, 10}, Vec3(3), "", true)};
    EXPECT_FALSE(desktop::fitShadow(viewFrom({0, 2, 0}), sun, markers).any);
    const std::vector<desktop::Drawable> behind = {box({0, 1, -200}, Vec3(3), "")};
    EXPECT_FALSE(desktop::fitShadow(viewFrom({0, 2, 0}), sun, behind).any);
}

}  // namespace
