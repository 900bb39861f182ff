// Bad scene files name the file, the object path, the component and the
// field; the running game keeps the scene it had.
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene_file.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

class Fields : public Component {
    ENG_COMPONENT(Fields)
public:
    int count = 0;
    float speed = 0;
    std::string label;
    bool flag = false;
    Vec3 offset{0};
    ObjRef other;
    std::vector<int> prices;
    void Go() {}
    static void bind(ClassBuilder<Fields>& b) {
        b.field("count", &Fields::count).field("speed", &Fields::speed).field("label", &Fields::label)
            .field("flag", &Fields::flag).field("offset", &Fields::offset).field("other", &Fields::other)
            .field("prices", &Fields::prices).op("Go", &Fields::Go);
    }
};
ENG_REGISTER(Fields)

class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        log::clearMemory();
    }
    void TearDown() override { engine().reset(); }
};

TEST_F(SceneFileTest, EachKindOfBadFileGivesItsMessageAndTheOldSceneStays) {
    std::string err;
    auto good = parseScene(R"({"scene": "Good", "objects": [{"name": "Keep", "components": [{"type": "Fields", "count": 3}]}]})",
                           "good.json", err);
    ASSERT_TRUE(good) << err;
    ASSERT_TRUE(engine().loadSceneFromDef(good));

    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {"{\"objects\": [\n{\"name\": \"A\",,}]}", "bad.json:2: not valid JSON"},
        {R"({"objects": [{"name": "A", "colour": 1}]})", "bad.json: object \"A\": unknown key \"colour\""},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
         "bad.json: object \"A/B\": unknown component type \"Nope\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Fields", "cuont": 1}]}]})",
         "bad.json: object \"A\", component Fields: unknown field \"cuont\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Fields", "count": "three"}]}]})",
         "bad.json: object \"A\", component Fields, field count: expected a number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Fields", "count": 1.5}]}]})",
         "field count: expected a whole number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Fields", "other": "Missing/Path"}]}]})",
         "bad.json: object \"A\", component Fields, field other: no object \"Missing/Path\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Fields", "prices": [1, "x"]}]}]})",
         "field prices: entry 1: expected a number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Fields", "offset": [1, 2]}]}]})",
         "field offset: expected 3 numbers"},
        {R"({"objects": [{"name": "A", "layer": 40}]})", "\"layer\" must be 0 to 31"},
        {R"({"objects": [{"template": "Ghost"}]})", "unknown template \"Ghost\""},
        {R"([1, 2])", "bad.json: a scene file must be a JSON object"},
    };
    for (const auto& c : cases) {
        std::string why;
        auto def = parseScene(c.json, "bad.json", why);
        if (def) {
            EXPECT_FALSE(engine().loadSceneFromDef(def)) << c.json;
            why = engine().lastLoadError();
        }
        EXPECT_NE(why.find(c.message), std::string::npos) << "got: " << why << "\nwanted: " << c.message;
        EXPECT_EQ(engine().activeSceneName(), "Good") << c.json;
        ASSERT_NE(engine().find("Keep"), nullptr) << c.json;
    }
}

TEST_F(SceneFileTest, FieldsOfEveryKindLoadAndReadBack) {
    std::string err;
    auto def = parseScene(R"({"objects": [
        {"name": "T", "tag": "Finish", "layer": 2, "static": true, "rotation": [0, 90, 0], "scale": [2, 2, 2]},
        {"name": "F", "components": [{"type": "Fields", "count": 4, "speed": 2.5, "label": "hi", "flag": true,
                                       "offset": [1, 2, 3], "other": "T", "prices": [100, 200]}]}]})",
                          "ok.json", err);
    ASSERT_TRUE(def) << err;
    ASSERT_TRUE(engine().loadSceneFromDef(def)) << engine().lastLoadError();
    Fields* f = engine().find("F")->getComponent<Fields>();
    EXPECT_EQ(f->count, 4);
    EXPECT_FLOAT_EQ(f->speed, 2.5f);
    EXPECT_EQ(f->label, "hi");
    EXPECT_TRUE(f->flag);
    EXPECT_EQ(f->offset, Vec3(1, 2, 3));
    EXPECT_EQ(f->other.get(), engine().find("T"));
    EXPECT_EQ(f->prices, (std::vector<int>{100, 200}));
    SceneObject* t = engine().find("T");
    EXPECT_EQ(t->tag, "Finish");
    EXPECT_EQ(t->layer, 2);
    EXPECT_TRUE(t->isStatic);
    EXPECT_NEAR(t->transform.eulerAngles().y, 90.f, 1e-3f);
    EXPECT_EQ(f->classInfo().field("other")->get(f).asString(), "T");
    EXPECT_EQ(f->classInfo().field("prices")->get(f).describe(), "[100, 200]");
}

}  // namespace
}  // namespace eng

// ---- limits on hostile files ----

namespace {

std::string nested(int depth) {
    std::string s = R"({"objects": [)";
    std::string close;
    for (int i = 0; i < depth; ++i) {
        s += R"({"name": "n", "children": [)";
        close += "]}";
    }
    return s + close + "]}";
}

// Each template holds two copies of the one before: 2^n objects from a file of a few hundred bytes.
std::string doubling(int templates) {
    std::string s = R"({"templates": [{"name": "T0"})";
    for (int i = 1; i < templates; ++i) {
        s += R"(, {"name": "T)" + std::to_string(i) + R"(", "children": [{"template": "T)" + std::to_string(i - 1) +
             R"("}, {"template": "T)" + std::to_string(i - 1) + R"("}]})";
    }
    return s + R"(], "objects": [{"template": "T)" + std::to_string(templates - 1) + R"("}]})";
}

}  // namespace

TEST(SceneFileLimits, DeepNestingAndRunawayTemplatesAreRefusedNamingTheFile) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"10,000 levels deep", nested(10000), "nested more than"},
        {"templates that double 40 times", doubling(40), "more than 100000 objects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string err;
        EXPECT_FALSE(eng::parseScene(c.text, "hostile.json", err));
        EXPECT_EQ(err.rfind("hostile.json", 0), 0u) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    std::string err;
    EXPECT_TRUE(eng::parseScene(nested(40), "deep.json", err)) << "a deep but sane scene still loads: " << err;
    EXPECT_TRUE(eng::parseScene(doubling(12), "wide.json", err)) << err;
}
