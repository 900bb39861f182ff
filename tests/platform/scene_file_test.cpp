// Bad scene files name the file, the object path, the component and the
// field; the running game keeps the scene it had.
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace eng {
namespace {

// A component with one field for each kind of value the tests load: whole number, number, string,
// flag, vector, object reference and list. Scene text fills it through the names given in bind(),
// so a bad value of each kind can be tried without any game component.
class Fields : public Component {
    ENG_COMPONENT(Fields)
public:
    int count = 0;
    float speed = 0;
    std::string label;
    bool flag = false;
    Vec3 offset{0};
    // Written in a scene file as an object's path and looked up during the load; a path that leads
    // nowhere fails the load.
    ObjRef other;
    std::vector<int> prices;
    void Go() {}
    // The names given here are the keys a scene file uses and the ones its error messages repeat.
    // A key that matches none of them, such as "cuont" below, is refused and not skipped.
    static void bind(ClassBuilder<Fields>& b) {
        b.field("count", &Fields::count).field("speed", &Fields::speed).field("label", &Fields::label)
            .field("flag", &Fields::flag).field("offset", &Fields::offset).field("other", &Fields::other)
            .field("prices", &Fields::prices).op("Go", &Fields::Go);
    }
};
// Makes the name usable as a "type" in scene text; an unregistered name is refused as an unknown
// component type.
ENG_REGISTER(Fields)

class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts without a scene, so what a test finds afterwards was loaded by that test.
        engine().reset();
        log::clearMemory();
    }
    void TearDown() override { engine().reset(); }
};

TEST_F(SceneFileTest, EachKindOfBadFileGivesItsMessageAndTheOldSceneStays) {
    std::string err;
    // Loaded first to be the running game's scene; each bad file below has to leave it in place.
    auto good = parseScene(R"({"scene": "Good", "objects": [{"name": "Keep", "components": [{"type": "Fields", "count": 3}]}]})",
                           "good.json", err);
    ASSERT_TRUE(good) << err;
    ASSERT_TRUE(engine().loadSceneFromDef(good));

    // Messages are matched as substrings, so several give only their distinctive part. Paths join
    // object names with a slash, and an object made from a template without a name of its own goes
    // by the template's name, as in "A/T". The first text contains a line break before its error,
    // hence the 2 after the file name.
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
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "children": [{"name": "C", "colour": 1}]}]}]})",
         "bad.json: object \"A/B/C\": unknown key \"colour\""},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "children": [7]}]}]})",
         "bad.json: A/B: an object entry must be a JSON object"},
        {R"({"objects": [7]})", "bad.json: objects: an object entry must be a JSON object"},
        {R"({"templates": [{"name": "T"}], "objects": [{"name": "A", "children": [{"template": "T", "tag": 3}]}]})",
         "bad.json: object \"A/T\": \"tag\" must be a string"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "template": 3}]}]})",
         "bad.json: object \"A/B\": \"template\" must be a template name"},
    };
    for (const auto& c : cases) {
        std::string why;
        auto def = parseScene(c.json, "bad.json", why);
        // A bad file can be refused at either of two stages. If parseScene() returns null its
        // message is already in `why`; otherwise the load must fail, and the message is taken from
        // the engine.
        if (def) {
            EXPECT_FALSE(engine().loadSceneFromDef(def)) << c.json;
            why = engine().lastLoadError();
        }
        EXPECT_NE(why.find(c.message), std::string::npos) << "got: " << why << "\nwanted: " << c.message;
        EXPECT_EQ(engine().activeSceneName(), "Good") << c.json;
        // Stops the test at the first loss of the old scene, since the remaining cases could no
        // longer show that it stays.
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
    // The fields hold converted values by now, so each is compared in its C++ type and not as
    // JSON.
    Fields* f = engine().find("F")->getComponent<Fields>();
    EXPECT_EQ(f->count, 4);
    EXPECT_FLOAT_EQ(f->speed, 2.5f);
    EXPECT_EQ(f->label, "hi");
    EXPECT_TRUE(f->flag);
    EXPECT_EQ(f->offset, Vec3(1, 2, 3));
    // The path "T" has become a reference to the very object in the scene, not to a copy of it.
    EXPECT_EQ(f->other.get(), engine().find("T"));
    EXPECT_EQ(f->prices, (std::vector<int>{100, 200}));
    SceneObject* t = engine().find("T");
    EXPECT_EQ(t->tag, "Finish");
    EXPECT_EQ(t->layer, 2);
    EXPECT_TRUE(t->isStatic);
    // Compared with a tolerance, because the angle may not come back exactly as written.
    EXPECT_NEAR(t->transform.eulerAngles().y, 90.f, 1e-3f);
    // Reading goes the other way: a reference turns back into its path and a list into text.
    EXPECT_EQ(f->classInfo().field("other")->get(f).asString(), "T");
    EXPECT_EQ(f->classInfo().field("prices")->get(f).describe(), "[100, 200]");
}

// A scene file is parsed once; later loads share the definition until the
// file's size or modification time changes.
TEST_F(SceneFileTest, AFileIsParsedOnceUntilItChangesOrGoes) {
    namespace fs = std::filesystem;
    // The process id gives each running test process a folder of its own, so parallel runs do not
    // change each other's files.
    const fs::path dir = fs::temp_directory_path() / ("scene_cache_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "Cached.json").string();
    // Written a while ago: a file changed in the last moments is not cached, since its time may not show a
    // second change in the same tick.
    auto write = [&](const std::string& text, int secondsAgo = 60) {
        { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; }
        // The stream is a temporary that is closed by the end of its statement. Setting the time
        // before that would let the final write replace it with the current time.
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
    };
    write(R"({"scene": "Cached", "objects": [{"name": "One"}]})");
    std::string err;
    auto first = readSceneFile(file, err);
    ASSERT_TRUE(first) << err;
    // Comparing pointers shows that nothing was parsed again; equal contents would not.
    EXPECT_EQ(readSceneFile(file, err), first) << "the second read is the cached definition";
    ASSERT_TRUE(engine().loadSceneNow(file)) << engine().lastLoadError();
    // The same file is loaded twice on purpose. A single root afterwards shows that the second
    // load replaced the objects of the first and did not add to them.
    ASSERT_TRUE(engine().loadSceneNow(file)) << engine().lastLoadError();
    EXPECT_EQ(engine().sceneRoots().size(), 1u);
    EXPECT_NE(engine().find("One"), nullptr) << "a cached scene still builds fresh objects";

    write(R"({"scene": "Cached", "objects": [{"name": "Two"}, {"name": "Three"}]})");  // another size
    auto second = readSceneFile(file, err);
    ASSERT_TRUE(second) << err;
    // `first` still holds the old definition, so a new one cannot get the same address by chance.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->objects.front().name, "Two");

    // "Two" and "Ow2" have the same length, so only the modification time, 30 seconds ago instead
    // of 60, gives this edit away.
    write(R"({"scene": "Cached", "objects": [{"name": "Ow2"}, {"name": "Three"}]})", 30);  // same size, later time
    auto third = readSceneFile(file, err);
    ASSERT_TRUE(third) << err;
    EXPECT_EQ(third->objects.front().name, "Ow2");

    // Just written: read each time until it has settled.
    write(R"({"scene": "Cached", "objects": [{"name": "Ow3"}, {"name": "Three"}]})", 0);
    auto fresh = readSceneFile(file, err);
    ASSERT_TRUE(fresh) << err;
    // A file with a time this recent is parsed on each read, so two reads give two definitions.
    EXPECT_NE(readSceneFile(file, err), fresh);
    // Same size again and written right after the previous version. This is the case that a cache
    // keyed on size and time could miss if both writes got the same time stamp.
    write(R"({"scene": "Cached", "objects": [{"name": "Ow4"}, {"name": "Three"}]})", 0);
    EXPECT_EQ(readSceneFile(file, err)->objects.front().name, "Ow4");

    write(R"({"scene": "Cached", "objects": [{"name": "Broken",}]})");
    // The earlier definition of this path must not be returned in place of the error.
    EXPECT_FALSE(readSceneFile(file, err)) << "a broken edit is reported, not hidden by the cache";
    EXPECT_NE(err.find("not valid JSON"), std::string::npos) << err;

    fs::remove(file);
    // A file that is gone gives an error too, although definitions were read from this path
    // before.
    EXPECT_FALSE(readSceneFile(file, err));
    EXPECT_NE(err.find("cannot read the scene file"), std::string::npos) << err;
    fs::remove_all(dir);
}

// Templates shared between scene files: a scene names the files it takes templates from; those may take theirs from
// further files. A missing file, a cycle, a name that leaves the scene's folder and a file that copies too much are
// refused, naming the file.
TEST_F(SceneFileTest, TemplatesComeFromTheFilesASceneNames) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("scene_templates_" + std::to_string(::getpid()));
    // Template files go into a subfolder to show that names are resolved from the folder of the
    // file that contains them.
    fs::create_directories(dir / "shared");
    auto write = [&](const std::string& name, const std::string& text, int secondsAgo = 60) {
        const fs::path f = dir / name;
        { std::ofstream(f, std::ios::binary | std::ios::trunc) << text; }
        fs::last_write_time(f, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
        return f.string();
    };
    // "Wheels" is written without a folder or extension and means shared/Wheels.json, next to this
    // file. The Wheel template used here is not defined in this file.
    write("shared/Buses.json", R"({"templateFiles": ["Wheels"], "templates": [
        {"name": "Bus", "components": [{"type": "Fields", "count": 12}], "children": [{"template": "Wheel"}]}]})");
    write("shared/Wheels.json",
          R"({"templates": [{"name": "Wheel", "components": [{"type": "Fields", "count": 4}]}]})");
    // Names only the bus file; the wheels have to arrive through it.
    const std::string scene = write("Scene.json", R"({"templateFiles": ["shared/Buses"], "objects": [
        {"template": "Bus", "name": "Bus0"}, {"template": "Bus", "name": "Bus1"}]})");

    std::string err;
    auto def = readSceneFile(scene, err);
    ASSERT_TRUE(def) << err;
    ASSERT_EQ(def->roots.size(), 2u);
    // Objects lie in one flat list. Roots and children are indices into it, so following a child
    // means another lookup in the same list.
    for (int root : def->roots) {
        const ObjectDef& bus = def->objects[static_cast<size_t>(root)];
        ASSERT_EQ(bus.components.size(), 1u);
        EXPECT_EQ(bus.components[0].fields[0].second.describe(), "12");
        ASSERT_EQ(bus.children.size(), 1u) << "the bus template's own template (from the next file) came along";
        EXPECT_EQ(def->objects[static_cast<size_t>(bus.children[0])].components[0].fields[0].second.describe(), "4");
    }
    ASSERT_TRUE(engine().loadSceneNow(scene)) << engine().lastLoadError();
    EXPECT_NE(engine().find("Bus1"), nullptr);
    EXPECT_EQ(readSceneFile(scene, err), def) << "unchanged files: the cached definition";
    // Only the digit changes, from 4 to 6, so the size stays the same and the later time is what
    // shows the edit.
    write("shared/Wheels.json", R"({"templates": [{"name": "Wheel", "components": [{"type": "Fields", "count": 6}]}]})",
          30);
    auto edited = readSceneFile(scene, err);
    ASSERT_TRUE(edited) << err;
    EXPECT_NE(edited, def) << "an edit of a template file is seen though the scene file is unchanged";
    // Follows the first bus to its only child, the wheel, and reads that component's first field.
    EXPECT_EQ(edited->objects[static_cast<size_t>(edited->objects[static_cast<size_t>(edited->roots[0])].children[0])]
                  .components[0]
                  .fields[0]
                  .second.describe(),
              "6");

    // A scene's own template of a shared name replaces the shared one.
    auto own = parseScene(R"({"templateFiles": ["shared/Wheels"], "templates": [{"name": "Wheel"}],
        "objects": [{"template": "Wheel"}]})",
                          (dir / "Own.json").string(), err);
    // Own.json is not written to disk; the path tells parseScene() which folder to resolve
    // template files from. The scene's Wheel has no components while the shared one has one, so an
    // empty list shows which of them was used.
    ASSERT_TRUE(own) << err;
    EXPECT_TRUE(own->objects[static_cast<size_t>(own->roots[0])].components.empty());

    // A and B name each other, so following the names without a check would not end.
    write("shared/A.json", R"({"templateFiles": ["B"], "templates": []})");
    write("shared/B.json", R"({"templateFiles": ["A"], "templates": []})");
    write("shared/Objects.json", R"({"objects": []})");
    const std::string longLabel = std::string(50000, 'x');
    write("shared/Long.json",
          R"({"templates": [{"name": "L", "components": [{"type": "Fields", "label": ")" + longLabel + R"("}]}]})");
    std::string manyCopies = R"({"templateFiles": ["shared/Long"], "objects": [)";
    // Each entry is a few bytes of text but brings in the whole 50,000-character label: 200 *
    // 50,000 is 10 million characters.
    for (int i = 0; i < 200; ++i) manyCopies += std::string(i ? ", " : "") + R"({"template": "L"})";
    manyCopies += "]}";
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // Each text is parsed under the path Bad.json, which is not written to disk. The scene that
    // names itself therefore has to be recognised by its path before any attempt to read the file;
    // otherwise the message would be about a file that cannot be read.
    const Case cases[] = {
        {"a missing file", R"({"templateFiles": ["shared/Nowhere"]})", "cannot read the template file"},
        {"two files naming each other", R"({"templateFiles": ["shared/A"]})", "take templates from each other"},
        {"a scene naming itself", R"({"templateFiles": ["Bad"]})", "take templates from each other"},
        {"a name leaving the folder", R"({"templateFiles": ["../Scene"]})", "must be a name of letters"},
        {"an absolute name", R"({"templateFiles": ["/etc/passwd"]})", "must be a name of letters"},
        {"not a list", R"({"templateFiles": "shared/Buses"})", "must be a list of file names"},
        {"a template file with objects", R"({"templateFiles": ["shared/Objects"]})", "holds only"},
        {"copies of a long shared string past the cap", manyCopies, "MB of definitions"},
    };
    // The cap applies to the whole process, so it is kept here and put back below. The checks in
    // between are EXPECT and not ASSERT, so a failed one does not return before the cap is
    // restored.
    const std::size_t cap = sceneByteCap();
    setSceneByteCapForTests(4u << 20);  // 200 copies of 50 KB make 10 MB
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = (dir / "Bad.json").string();
        EXPECT_FALSE(parseScene(c.text, file, err));
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(err.find(dir.string()), std::string::npos) << "the error names the file: " << err;
    }
    // Two copies make about 100 KB, far below the lowered cap: sharing a long string is allowed,
    // and only the total is limited.
    std::string fewCopies = R"({"templateFiles": ["shared/Long"], "objects": [{"template": "L"}, {"template": "L"}]})";
    EXPECT_TRUE(parseScene(fewCopies, (dir / "Few.json").string(), err)) << err;
    setSceneByteCapForTests(cap);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace eng

// ---- limits on hostile files ----

namespace {

// Opens `depth` objects inside each other and collects the matching closings. Depth 1 gives
// {"objects": [{"name": "n", "children": []}]}, and the final "]}" closes the outer list and
// object.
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
        // Each template refers twice to the previous one. With three templates, T2 expands to
        // itself, two T1 and four T0: 7 objects, or 2^3 - 1.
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
    // Forty templates would expand to about 10^12 objects, so the refusal must come while counting
    // and not after building them.
    const Case cases[] = {
        {"10,000 levels deep", nested(10000), "nested more than"},
        {"templates that double 40 times", doubling(40), "more than 100000 objects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string err;
        EXPECT_FALSE(eng::parseScene(c.text, "hostile.json", err));
        // rfind() with position 0 can match only at the start, so this checks that the message
        // begins with the file name.
        EXPECT_EQ(err.rfind("hostile.json", 0), 0u) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    std::string err;
    EXPECT_TRUE(eng::parseScene(nested(40), "deep.json", err)) << "a deep but sane scene still loads: " << err;
    // Twelve templates make 4,095 objects, well under the limit of 100,000. Together with the 40
    // levels above, this keeps the limits from being set so low that reasonable scenes fail.
    EXPECT_TRUE(eng::parseScene(doubling(12), "wide.json", err)) << err;
}

namespace {

// A small file whose templates copy a long string (or a long list) into many objects: `levels` levels of
// templates, each holding `fanOut` copies of the one below, the lowest a component with `field`.
std::string copyingScene(const std::string& field, int levels, int fanOut) {
    // `field` is inserted as raw JSON and must hold both the key and its value. The lowest
    // template ends up copied fanOut^(levels - 1) times: 5 levels of 9 give 9^4 = 6,561 copies, 3
    // levels give 81.
    std::string s = R"({"templates": [{"name": "T0", "components": [{"type": "Fields", )" + field + "}]}";
    for (int i = 1; i < levels; ++i) {
        s += R"(, {"name": "T)" + std::to_string(i) + R"(", "children": [)";
        for (int k = 0; k < fanOut; ++k) {
            s += std::string(k ? ", " : "") + R"({"template": "T)" + std::to_string(i - 1) + R"("})";
        }
        // Closes this template's children and the template itself; the list of templates is closed
        // in the return below.
        s += "]}";
    }
    return s + R"(], "objects": [{"template": "T)" + std::to_string(levels - 1) + R"("}]})";
}

}  // namespace

// The bytes a load makes are what is capped, not only the objects: a 60 KB file whose templates copy a 50 KB
// string 9^4 times would make 330 MB.
TEST(SceneFileLimits, TemplatesCopyingLongStringsOrListsAreRefusedBeforeTheyExhaustMemory) {
    const std::string longLabel = "\"label\": \"" + std::string(50000, 'x') + "\"";
    std::string longList = "\"prices\": [";
    // About 10 KB of text for 5,000 numbers; 6,561 copies would hold almost 33 million of them.
    for (int i = 0; i < 5000; ++i) longList += std::string(i ? "," : "") + "1";
    longList += "]";
    struct Case {
        const char* what;
        std::string text;
        bool loads;
    };
    // Five levels make 1 + 9 + 81 + 729 + 6,561 = 7,381 objects, below the limit of 100,000, so
    // the object count cannot be what refuses them. The last case makes about 4 MB of labels and
    // has to load under the normal cap.
    const Case cases[] = {
        {"a 50 KB string copied 6,561 times", copyingScene(longLabel, 5, 9), false},
        {"a 5,000-number list copied 6,561 times", copyingScene(longList, 5, 9), false},
        {"the same string copied 81 times", copyingScene(longLabel, 3, 9), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Confirms that the input itself is small, so a refusal is due to what the templates
        // expand to and not to the length of the text.
        EXPECT_LT(c.text.size(), 70000u);
        std::string err;
        const bool loaded = eng::parseScene(c.text, "copies.json", err) != nullptr;
        EXPECT_EQ(loaded, c.loads) << err;
        if (!c.loads) {
            EXPECT_EQ(err.rfind("copies.json", 0), 0u) << err;
            EXPECT_NE(err.find("MB of definitions"), std::string::npos) << err;
        }
    }
}

// Every scene the game ships loads with an eighth of the cap: the cap is far from what real scenes make.
TEST(SceneFileLimits, TheShippedScenesLoadWellInsideTheCap) {
    // Kept to be restored after the loop, since later tests in this process use the same cap.
    const std::size_t cap = eng::sceneByteCap();
    eng::setSceneByteCapForTests(cap / 8);
    for (const auto& e : std::filesystem::directory_iterator(std::string(BUSGAME_CONTENT_DIR) + "/scenes")) {
        SCOPED_TRACE(e.path().string());
        std::string err;
        // A definition cached earlier would be returned without being measured against the lowered
        // cap, so each file is parsed afresh.
        eng::clearSceneCache();
        // Each entry of the folder is read as a scene, so any other kind of file placed there
        // makes this test fail.
        EXPECT_TRUE(eng::readSceneFile(e.path().string(), err)) << err;
    }
    eng::setSceneByteCapForTests(cap);
    // Leaves no definitions from this test in the cache for later ones.
    eng::clearSceneCache();
}
