// Static batching: the static meshes under a root become one world-space mesh
// per material, drawn with one call each; moving, non-static and inactive
// objects are left alone, and a batch goes with its root.
#include "platform/core/engine.h"
#include "platform/core/scene_file.h"
#include "platform/media/render.h"

#include <gtest/gtest.h>

namespace {

// Env stands at x 100, so its children's local and world positions differ. A and B share a
// material and C has another, which gives two batches. Moving is not static, Hidden is inactive
// and Elsewhere lies outside the root, so none of them may be merged.
constexpr const char* kScene = R"({"scene": "Batch", "objects": [
  {"name": "Env", "static": true, "position": [100, 0, 0], "children": [
     {"name": "A", "static": true, "position": [0, 0, 0], "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["batch/Red"]}]},
     {"name": "B", "static": true, "position": [10, 0, 0], "scale": [2, 2, 2], "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["batch/Red"]}]},
     {"name": "C", "static": true, "position": [0, 0, 10], "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["batch/Blue"]}]},
     {"name": "Moving", "position": [0, 0, 20], "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["batch/Red"]}]},
     {"name": "Hidden", "static": true, "active": false, "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["batch/Red"]}]}]},
  {"name": "Elsewhere", "components": [{"type": "MeshRenderer", "mesh": "box"}]}]})";

class StaticBatchingTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::engine().reset();
        eng::render::reset();
        std::string err;
        auto def = eng::parseScene(kScene, "Batch", err);
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(eng::engine().loadSceneFromDef(def));
        eng::engine().frame(1.f / 60.f);
    }
    void TearDown() override {
        eng::engine().reset();
        eng::render::reset();
    }
    // Searches only the top-level objects and returns the first with that name, or null.
    static eng::SceneObject* root(const std::string& name) {
        for (eng::SceneObject* r : eng::engine().roots()) {
            if (r->name == name) return r;
        }
        return nullptr;
    }
};

TEST_F(StaticBatchingTest, StaticMeshesMergeIntoOneWorldSpaceMeshPerMaterial) {
    // The scene has six renderers; Hidden is inactive and is not drawn.
    EXPECT_EQ(eng::render::meshDrawCalls(), 5) << "A, B, C, Moving and Elsewhere";
    eng::SceneObject* env = root("Env");
    eng::render::combineStatic(env);
    const auto batches = eng::render::staticBatches();
    ASSERT_EQ(batches.size(), 2u);
    // The order of the batches is not relied on. Were neither of them red, the second would be
    // taken and the renderer count would fail.
    const eng::StaticBatch* red = batches[0]->material->name == "batch/Red" ? batches[0].get() : batches[1].get();
    EXPECT_EQ(red->renderers, 2);
    const auto box = eng::meshes::find("box");
    // Vertices and indices are appended without welding, so two boxes give exactly twice the
    // numbers of one.
    EXPECT_EQ(red->mesh->positions.size(), box->positions.size() * 2);
    EXPECT_EQ(red->mesh->indices.size(), box->indices.size() * 2);
    // World space: A's box around x 100, B's (twice as big) around x 110.
    EXPECT_NEAR(red->mesh->bounds.min.x, 100.f + box->bounds.min.x, 1e-4f);
    // B's centre is 100 + 10 and its scale doubles the box. For a box from -0.5 to 0.5, the merged
    // bounds would run from 99.5 to 111.
    EXPECT_NEAR(red->mesh->bounds.max.x, 110.f + 2.f * box->bounds.max.x, 1e-4f);
    EXPECT_TRUE(eng::render::batchOf(*env->find("A")->getComponent<eng::MeshRenderer>()));
    EXPECT_FALSE(eng::render::batchOf(*env->find("Moving")->getComponent<eng::MeshRenderer>()));
    EXPECT_EQ(eng::render::meshDrawCalls(), 4) << "two batches, Moving and Elsewhere";
    EXPECT_EQ(eng::render::staticBatchRoots(), (std::vector<std::string>{"Env"}));

    // Combining again merges nothing twice.
    eng::render::combineStatic(env);
    EXPECT_EQ(eng::render::staticBatches().size(), 2u);

    // A hidden root hides its batches; a destroyed one takes them away.
    env->setActive(false);
    // Only Elsewhere is left, since Moving is a child of the hidden root too.
    EXPECT_EQ(eng::render::meshDrawCalls(), 1);
    env->setActive(true);
    eng::engine().destroy(env);
    // Destruction takes effect during a frame, so one has to run before the batches are checked.
    eng::engine().frame(1.f / 60.f);
    EXPECT_TRUE(eng::render::staticBatches().empty());
    EXPECT_EQ(eng::render::meshDrawCalls(), 1);
}

}  // namespace
