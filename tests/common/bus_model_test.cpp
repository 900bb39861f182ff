// The bus models: twelve designs that differ as buses do, their shapes and
// triangles, the pictures of stickers and flags, and a BusModel in a scene
// showing the saved paint, sticker, flag and driver of its bus.
#include "common/bus_design.h"
#include "common/bus_meshes.h"
#include "common/bus_model.h"
#include "app/core_services.h"
#include "platform/core/engine.h"
#include "platform/core/paths.h"
#include "platform/core/prefs.h"
#include "platform/core/scene_file.h"
#include "platform/media/render.h"
#include "platform/physics/vehicle.h"
#include "state/handover.h"
#include "state/keys.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

using bus::Shape;
using bus::Slot;

// Follows a bus from its design to what a scene shows. The plain tests take designs through
// build() to shapes and through triangulate() to meshes, and look at the generated pictures, all
// without a scene. The BusModelScene tests write the saved choices first, then load a scene and
// read the child objects and materials that BusModel made. That order matters, because the saved
// values have to be there when the scene loads.
TEST(BusDesigns, TwelveBusesThatDifferAsBusesDo) {
    const auto& all = bus::designs();
    ASSERT_EQ(all.size(), 12u);
    // Sets keep one copy of each value, so their sizes count how many different values the twelve
    // designs use.
    std::set<float> lengths, heights;
    std::set<int> decks, doors, axles, windows;
    std::set<std::tuple<float, float, float>> paints;
    for (const bus::Design& d : all) {
        lengths.insert(d.length);
        heights.insert(d.height);
        decks.insert(d.decks);
        doors.insert(d.doors);
        axles.insert(d.axles);
        windows.insert(d.windowsPerSide);
        paints.insert({d.paint.r, d.paint.g, d.paint.b});
    }
    EXPECT_GE(lengths.size(), 6u);
    EXPECT_GE(heights.size(), 6u);
    // Comparing whole sets checks both ways: one and two decks must both occur, and no other
    // number may.
    EXPECT_EQ(decks, (std::set<int>{1, 2}));
    EXPECT_EQ(doors, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(axles, (std::set<int>{2, 3}));
    EXPECT_GE(windows.size(), 5u);
    EXPECT_EQ(paints.size(), 12u) << "every bus has a colour scheme of its own";
}

TEST(BusDesigns, ShapesFollowTheDesign) {
    for (size_t n = 0; n < bus::designs().size(); ++n) {
        const bus::Design& d = bus::designs()[n];
        SCOPED_TRACE(d.name);
        const bus::Geometry g = bus::build(d);
        int wheels = 0, doorGlass = 0, deckGlass = 0;
        // The start value lies far below any bus, so the first fixed shape replaces it.
        float top = -100.f;
        for (const Shape& s : g.of(Slot::Fixed)) {
            if (s.kind == Shape::Kind::Wheel) ++wheels;
            top = std::max(top, s.center.y + s.size.y * 0.5f);
        }
        for (const Shape& s : g.of(Slot::Window)) {
            // A window whose centre lies beyond half the width sits outside the +X side wall, and
            // that marks it as door glass. The glass of a deck is known by its length, over nine
            // tenths of the bus, so one long band is expected for each deck.
            if (s.center.x > d.width * 0.5f) ++doorGlass;
            if (s.size.z > d.length * 0.9f) ++deckGlass;
        }
        // A bus with two axles has 2 * 2 * 2 = 8 wheel shapes, one with three has 12.
        EXPECT_EQ(wheels, d.axles * 2 * 2) << "a tyre and a hub on each side of each axle";
        EXPECT_EQ(doorGlass, d.doors);
        EXPECT_EQ(deckGlass, d.decks);
        EXPECT_NEAR(g.front - g.rear, d.length, 1e-4f);
        // Only a lower bound is checked, so parts on the roof may stand higher than the design's
        // height.
        EXPECT_GE(top, bus::kGroundY + d.height - 0.05f) << "the roof reaches the design's height";
        EXPECT_EQ(g.of(Slot::Sticker).size(), 2u) << "one on each side";
        EXPECT_EQ(g.of(Slot::Flag).size(), 1u);
        for (const Shape& s : g.of(Slot::Fixed)) {
            // Tyres and hubs are both wheel shapes and are told apart by size: a tyre is about two
            // radii high, so the limit of 1.5 radii leaves out the smaller hubs, which do not
            // reach the ground.
            if (s.kind == Shape::Kind::Wheel && s.size.y > d.wheelRadius * 1.5f) {  // the tyres stand on the ground
                EXPECT_NEAR(s.center.y - s.size.y * 0.5f, bus::kGroundY, 1e-4f);
            }
        }
    }
    // Long buses keep the front door where the passengers walk to in the mission scenes.
    EXPECT_NEAR(bus::build(bus::designs()[0]).frontDoor.z, 3.5f, 1e-4f);
}

TEST(BusDesigns, BadDesignFilesSayWhatIsWrong) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"{", "not valid JSON"},
        {R"({"bus": []})", "\"buses\""},
        {R"({"buses": [{"decks": 3}]})", "bus 0: \"decks\""},
        {R"({"buses": [{}, {"length": "long"}]})", "bus 1: \"length\""},
        {R"({"buses": [{"paint": [1, 0]}]})", "\"paint\""},
        {R"({"buses": [{"height": 2.6, "decks": 2, "windowHeight": 1.2}]})", "do not fit"},
    };
    for (const auto& c : cases) {
        std::vector<bus::Design> out;
        std::string err;
        EXPECT_FALSE(bus::parseDesigns(c.text, out, err)) << c.text;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

TEST(BusMeshes, TrianglesFaceOutwards) {
    const bus::Geometry g = bus::build(bus::designs()[4]);
    for (int s = 0; s < bus::kSlots; ++s) {
        for (const Shape& shape : g.slots[static_cast<size_t>(s)]) {
            // Shapes are triangulated one at a time, because "outwards" is judged from the centre
            // of the single shape.
            const bus::MeshData m = bus::triangulate({shape});
            ASSERT_EQ(m.indices.size() % 3, 0u);
            ASSERT_EQ(m.normals.size(), m.positions.size());
            for (size_t i = 0; i < m.indices.size(); i += 3) {
                const eng::Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
                // The cross product of two edges gives the side a triangle faces by the order of
                // its corners. It must point the same way as the line from the shape's centre to
                // the middle of the triangle; swapping two indices would flip its sign. The small
                // negative limit allows for rounding and for triangles with no area.
                const eng::Vec3 n = glm::cross(b - a, c - a);
                const eng::Vec3 out = (a + b + c) / 3.f - shape.center;
                ASSERT_GT(glm::dot(n, out), -1e-6f) << bus::slotName(static_cast<Slot>(s));
            }
        }
    }
    const bus::MeshData box = bus::triangulate({Shape{}});
    // Corners are not shared between faces, as each face needs its own normal: 6 faces of 4
    // corners make 24, and 6 faces of 2 triangles make 36 indices.
    EXPECT_EQ(box.positions.size(), 24u);
    EXPECT_EQ(box.indices.size(), 36u);
}

TEST(BusMeshes, StickersDifferAndFlagsSitSideBySide) {
    // Whole pixel buffers go into the set, so two equal stickers would merge and the count would
    // fall short of kStickers.
    std::set<std::vector<std::uint8_t>> seen;
    for (int k = 0; k < BusModel::kStickers; ++k) {
        const bus::Picture p = bus::stickerPicture(k);
        EXPECT_EQ(p.rgba.size(), static_cast<size_t>(p.width * p.height * 4));
        seen.insert(p.rgba);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(BusModel::kStickers));
    const bus::Picture flags = bus::flagsPicture();
    EXPECT_EQ(flags.width, 64 * BusModel::kFlags);
    // Every column is one colour from top to bottom, so the vertical offset of the flag never shows a cut.
    for (int x = 0; x < flags.width; x += 7) {
        for (int y = 1; y < flags.height; ++y) {
            // Pixels lie row after row with four bytes each, so pixel (x, y) starts at byte (y *
            // width + x) * 4, and the top pixel of the same column at x * 4.
            const size_t a = (static_cast<size_t>(y) * static_cast<size_t>(flags.width) + static_cast<size_t>(x)) * 4;
            ASSERT_EQ(flags.rgba[a], flags.rgba[static_cast<size_t>(x) * 4]);
        }
    }
}

// Gives each test an empty engine and saved values in a folder of its own. The folder is a member,
// so it exists before SetUp opens the prefs in it and is removed only after TearDown has closed
// them.
class BusModelScene : public ::testing::Test {
protected:
    void SetUp() override {
        eng::engine().reset();
        eng::installCoreServices();
        eng::prefs().open(dir_.path());
        handover::resetAll();
        // Materials are shared for the whole run; these tests start from designed ones.
        for (int n = 0; n < 12; ++n) {
            BusModel::bodyMaterial(n)->setColor(bus::designs()[static_cast<size_t>(n)].paint);
            BusModel::stickerMaterial(n)->setMainTexture(eng::asset<eng::Texture>(BusModel::stickerTexture(0)));
        }
    }
    void TearDown() override {
        // The scene goes first, so no component is left when the prefs are closed.
        eng::engine().reset();
        eng::prefs().close();
        handover::resetAll();
    }
    // The one frame after loading lets the components start before a test looks at them. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    void load(const std::string& json) {
        std::string err;
        auto def = eng::parseScene(json, "fixture.json", err);
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(eng::engine().loadSceneFromDef(def)) << eng::engine().lastLoadError();
        eng::engine().frame(1.f / 60.f);
    }
    eng::SceneObject* find(const std::string& path) {
        for (eng::SceneObject* r : eng::engine().roots()) {
            // The slash is part of the compared prefix, so a root named Bus does not match a path
            // that merely begins with those letters. "Bus/Exterior/Body" picks the root Bus and
            // asks it for "Exterior/Body"; a path with no matching root gives null.
            if (path.rfind(r->name + "/", 0) == 0) return r->find(path.substr(r->name.size() + 1));
            if (path == r->name) return r;
        }
        return nullptr;
    }
    test::TempDir dir_{"bus_model"};
};

TEST_F(BusModelScene, BuildsTheChosenBusWithItsSharedMaterials) {
    // The first bus names no number and takes this one, while the other names 7 in the scene and
    // must not be affected by it.
    handover::CheckTruck = 4;
    load(R"({"scene": "S", "objects": [{"name": "Bus", "components": [{"type": "BusModel"}]},
                                        {"name": "Other", "components": [{"type": "BusModel", "bus": 7}]}]})");
    EXPECT_EQ(find("Bus")->getComponent<BusModel>()->builtFor, 4);
    auto* body = find("Bus/Exterior/Body")->getComponent<eng::MeshRenderer>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mesh, "bus4_body");
    // Pointers are compared here: the renderer must use the shared material itself, since a copy
    // would miss later changes of paint.
    EXPECT_EQ(body->sharedMaterial(), BusModel::bodyMaterial(4));
    EXPECT_EQ(find("Other/Exterior/Flag")->getComponent<eng::MeshRenderer>()->sharedMaterial()->name, "BusFlag7");
    EXPECT_EQ(find("Other/Exterior/Sticker")->getComponent<eng::MeshRenderer>()->sharedMaterial()->name, "BusSticker7");
    EXPECT_EQ(BusModel::bodyMaterial(4)->color(), bus::designs()[4].paint) << "never painted: the design's colour";
}

TEST_F(BusModelScene, ShowsTheSavedPaintStickerFlagAndDriver) {
    const struct {
        const char* what;
        int stickerBought, flagBought;
    } cases[] = {{"nothing bought", 0, 0}, {"a sticker bought", 1, 0}, {"a flag bought", 0, 1}, {"both", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases run in one test, so the values of the case before are wiped first.
        eng::prefs().deleteAll();
        // Paint, sticker and flag keys end in the number of the bus and must match "bus": 2 in the
        // scene. The driver and the two purchases have one key for all buses.
        eng::saveColor("BodyColor2", eng::Color(0.1f, 0.2f, 0.3f, 1.f));
        eng::prefs().setInt("StickerTexture2", 3);
        eng::prefs().setFloat("Flag2", 0.5f);
        eng::prefs().setInt(keys::kCharacter, 2);
        eng::prefs().setInt(keys::kStickerPurchase, c.stickerBought);
        eng::prefs().setInt(keys::kFlagPurchase, c.flagBought);
        load(R"({"scene": "S", "objects": [{"name": "Bus", "components": [{"type": "BusModel", "bus": 2}]}]})");
        // Paint, sticker picture and flag offset are applied in all four cases; the purchases only
        // decide whether the sticker and flag objects are active.
        EXPECT_EQ(BusModel::bodyMaterial(2)->color(), eng::Color(0.1f, 0.2f, 0.3f, 1.f));
        EXPECT_EQ(BusModel::stickerMaterial(2)->mainTexture()->name, "bus_sticker_3");
        EXPECT_FLOAT_EQ(BusModel::flagMaterial(2)->mainTextureOffset().x, 0.5f);
        EXPECT_EQ(find("Bus/Exterior/Sticker")->activeSelf(), c.stickerBought == 1);
        EXPECT_EQ(find("Bus/Exterior/Flag")->activeSelf(), c.flagBought == 1);
        for (int k = 0; k < BusModel::kDrivers; ++k) {
            EXPECT_EQ(find("Bus/Drivers/Driver" + std::to_string(k))->activeSelf(), k == 2) << k;
        }
    }
}

TEST_F(BusModelScene, ASceneMayNameThePartsItRefersTo) {
    load(R"({"scene": "S", "objects": [{"name": "Bus", "components": [{"type": "BusModel", "bus": 1}],
               "children": [{"name": "Exterior", "children": [{"name": "Flag", "position": [0, 5, 0]}]}]}]})");
    // A second Flag beside the scene's own would make six children. The height of 5 must survive
    // too, so the model fills in a part it finds without moving it.
    EXPECT_EQ(find("Bus")->find("Exterior")->childCount(), 5) << "the scene's own Flag is used, not a second one";
    EXPECT_NEAR(find("Bus/Exterior/Flag")->transform.localPosition().y, 5.f, 1e-6f);
}

TEST_F(BusModelScene, ABusWithNoDesignIsAnErrorAndNoModel) {
    // Designs are numbered 0 to 11, so 40 has none. The scene itself still loads; only the model
    // stays unbuilt, with builtFor at -1 and no children.
    load(R"({"scene": "S", "objects": [{"name": "Bus", "components": [{"type": "BusModel", "bus": 40}]}]})");
    EXPECT_EQ(find("Bus")->getComponent<BusModel>()->builtFor, -1);
    EXPECT_EQ(find("Bus")->childCount(), 0);
}

}  // namespace
