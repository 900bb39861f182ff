// Meshes by name: the built-in shapes, models defined in code, their bounds
// (what culling uses) and faces that point outwards.
#include "platform/core/log.h"
#include "platform/media/mesh.h"
#include "platform/media/texture_library.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>

using namespace eng;

namespace {

// Goes through each named mesh and checks that its vertex arrays match in length and that its
// triangles wind the way their normals point.
TEST(MeshTest, BuiltInShapesFaceOutwardsAndKnowTheirBounds) {
    for (const std::string& n : meshes::names()) {
        SCOPED_TRACE(n);
        const auto m = meshes::find(n);
        ASSERT_NE(m, nullptr);
        ASSERT_GT(m->triangleCount(), 0);
        ASSERT_EQ(m->normals.size(), m->positions.size());
        ASSERT_EQ(m->uvs.size(), m->positions.size());
        ASSERT_EQ(m->colors.size(), m->positions.size());
        ASSERT_FALSE(m->bounds.empty);
        int against = 0;
        for (size_t t = 0; t < m->indices.size(); t += 3) {
            const Vec3 a = m->positions[m->indices[t]], b = m->positions[m->indices[t + 1]],
                       c = m->positions[m->indices[t + 2]];
            EXPECT_TRUE(m->bounds.contains(a));
            // For corners in counter-clockwise order, as seen from the front, the cross product
            // points towards the viewer. Its dot product with the stored normal must then be
            // positive.
            const Vec3 face = glm::cross(b - a, c - a);
            // A triangle with almost no area has no usable direction, so it is left out of the
            // count.
            if (glm::length(face) < 1e-8f) continue;
            // The winding and the stored normal agree: what faces the camera is what is lit.
            if (glm::dot(face, m->normals[m->indices[t]]) <= 0.f) ++against;
        }
        EXPECT_EQ(against, 0);
    }
    // Convex shapes: every face points away from the middle (the winding is what the renderer keeps).
    for (const char* convex : {"box", "cylinder", "sphere"}) {
        const auto m = meshes::find(convex);
        const Vec3 middle = m->bounds.center();
        int inward = 0;
        for (size_t t = 0; t < m->indices.size(); t += 3) {
            const Vec3 a = m->positions[m->indices[t]], b = m->positions[m->indices[t + 1]],
                       c = m->positions[m->indices[t + 2]];
            const Vec3 face = glm::cross(b - a, c - a);
            if (glm::length(face) < 1e-8f) continue;
            // The vector from the middle of the bounds to the middle of the triangle points
            // outwards on a convex shape, so a face that turns away from it is inside out.
            if (glm::dot(face, (a + b + c) / 3.f - middle) <= 0.f) ++inward;
        }
        EXPECT_EQ(inward, 0) << convex;
    }
    const auto box = meshes::find("box");
    EXPECT_EQ(box->bounds.min, Vec3(-0.5f));
    EXPECT_EQ(box->bounds.max, Vec3(0.5f));
    const auto car = meshes::find("car");
    EXPECT_NEAR(car->bounds.min.y, 0.f, 0.03f) << "a car stands on the ground";
    EXPECT_NEAR(car->bounds.size().z, 4.4f, 0.2f);
}

TEST(MeshTest, BoundsCarriedThroughATransform) {
    Bounds b;
    // Bounds that hold no point stay empty through a transform and do not become a box around the
    // origin.
    EXPECT_TRUE(b.transformed(Mat4(1.f)).empty);
    b.encapsulate(Vec3(-1.f, 0.f, -2.f));
    b.encapsulate(Vec3(1.f, 3.f, 2.f));
    // Turned a quarter round y and moved: x and z swap their reach.
    const Mat4 m = glm::translate(Mat4(1.f), Vec3(10.f, 0.f, 0.f)) *
                   glm::rotate(Mat4(1.f), glm::radians(90.f), Vec3(0.f, 1.f, 0.f));
    // The box measures 2 by 3 by 4 before the turn and 4 by 3 by 2 after it. Its middle moves from
    // x 0 to x 10, and the height is untouched.
    const Bounds t = b.transformed(m);
    EXPECT_NEAR(t.size().x, 4.f, 1e-4f);
    EXPECT_NEAR(t.size().z, 2.f, 1e-4f);
    EXPECT_NEAR(t.center().x, 10.f, 1e-4f);
    EXPECT_NEAR(t.size().y, 3.f, 1e-4f);
}

TEST(MeshTest, ModelsDefinedInCodeAreBuiltOnFirstUse) {
    int builds = 0;
    // The builder captures a local counter by reference, so the mesh has to be built while this
    // test runs. The second find returns the same mesh without calling it again.
    ASSERT_TRUE(meshes::define("test_bus", [&builds](Mesh& m) {
        ++builds;
        MeshBuilder b(m);
        b.box({0.f, 1.6f, 0.f}, {2.5f, 3.2f, 11.f});
        b.wheel({1.1f, 0.5f, 3.f}, 0.5f, 0.3f);
    }));
    EXPECT_EQ(builds, 0);
    const auto m = meshes::find("test_bus");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(meshes::find("test_bus"), m);
    EXPECT_EQ(builds, 1);
    // The body is 2.5 wide around x 0 and so reaches 1.25. The wheel, 0.3 wide around 1.1, ends at
    // 1.25 as well and must not push the bounds further out.
    EXPECT_NEAR(m->bounds.max.x, 1.25f + 0.f, 1e-4f);
    // The body spans y from 0 to 3.2, and a wheel of radius 0.5 centred at 0.5 also touches 0.
    EXPECT_NEAR(m->bounds.min.y, 0.f, 1e-4f);
    EXPECT_FALSE(meshes::define("", [](Mesh&) {}));
    // Cleared so that the count below covers this one lookup.
    log::clearMemory();
    EXPECT_EQ(meshes::find("no_such_mesh"), nullptr);
    EXPECT_EQ(log::count(LogLevel::Warning, "no_such_mesh"), 1) << "a missing mesh is named in the log";
}

TEST(MeshTest, GeneratedTexturesHaveTheirPixels) {
    for (const std::string& n : textures::names()) {
        const textures::Image* im = textures::find(n);
        ASSERT_NE(im, nullptr) << n;
        // Four bytes per pixel, with no padding between rows.
        EXPECT_EQ(im->rgba.size(), static_cast<size_t>(im->width * im->height * 4)) << n;
    }
    EXPECT_TRUE(textures::defined(meshes::find("road")->texture)) << "the road carries its markings";
    EXPECT_EQ(textures::find("no_such_texture"), nullptr);
}

}  // namespace
