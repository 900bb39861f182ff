// The registry builds a type's entry the first time it is asked for, not at start-up; what asks must not see a
// difference.
#include "platform/core/log.h"
#include "platform/core/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

using namespace eng;

// Checks that a component type looks the same whichever way it is first reached: by name through
// Registry::find, through its own staticClass(), or in the list from Registry::all. Small
// component types, announced at file level, supply a field, an operation and a base to look up.
// Entries are compared by address, so a type built twice would show up as two different entries.
class LateBuilt : public Component {
    ENG_COMPONENT(LateBuilt)
public:
    float speed = 1.f;
    void Go() {}
    static void bind(ClassBuilder<LateBuilt>& b) { b.field("speed", &LateBuilt::speed).op("Go", &LateBuilt::Go); }
};
ENG_REGISTER(LateBuilt)

class LateBuiltChild : public LateBuilt {
    ENG_COMPONENT(LateBuiltChild)
public:
    int count = 0;
    static void bind(ClassBuilder<LateBuiltChild>& b) {
        b.base<LateBuilt>();
        b.field("count", &LateBuiltChild::count);
    }
};
ENG_REGISTER(LateBuiltChild)

class OtherAsked : public Component {
    ENG_COMPONENT(OtherAsked)
};
ENG_REGISTER(OtherAsked)

// Claims a name that a registered type was announced under.
class NameThief : public Component {
public:
    static const ClassInfo& staticClass() {
        // define is called directly, under the name OtherAsked is registered with and without
        // ENG_REGISTER. The static reference makes it run on the first call only, so the clash is
        // reported at that call.
        static const ClassInfo& info = Registry::define<NameThief>("OtherAsked");
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClass(); }
};

TEST(Registry, AnnouncedTypesAreFoundByNameWithTheirFieldsOperationsAndBase) {
    const ClassInfo* child = Registry::find("LateBuiltChild");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child, &LateBuiltChild::staticClass());
    EXPECT_NE(child->field("count"), nullptr);
    EXPECT_NE(child->field("speed"), nullptr) << "through its base, built on the way";
    EXPECT_NE(child->operation("Go"), nullptr);
    EXPECT_TRUE(child->isA("LateBuilt"));
    EXPECT_EQ(Registry::find("LateBuilt"), &LateBuilt::staticClass());
    ASSERT_TRUE(child->create);
    EXPECT_NE(dynamic_cast<LateBuiltChild*>(child->create().get()), nullptr);
    EXPECT_EQ(Registry::find("NoSuchType"), nullptr);

    const std::vector<const ClassInfo*> all = Registry::all();
    for (const char* name : {"LateBuilt", "LateBuiltChild", "OtherAsked"}) {
        EXPECT_NE(std::find_if(all.begin(), all.end(), [&](const ClassInfo* c) { return c->name == name; }), all.end())
            << name;
    }
}

TEST(Registry, TheTypeAnnouncedUnderANameKeepsItWhenAnotherIsBuiltUnderItFirst) {
    // Taken before the thief is built and compared as a difference, so matching errors already in
    // the log do not matter.
    const int clashes = log::count(LogLevel::Error, "two component types are registered as \"OtherAsked\"");
    const ClassInfo& thief = NameThief::staticClass();
    EXPECT_EQ(log::count(LogLevel::Error, "two component types are registered as \"OtherAsked\""), clashes + 1);
    EXPECT_EQ(Registry::find("OtherAsked"), &OtherAsked::staticClass());
    EXPECT_NE(Registry::find("OtherAsked"), &thief);
}

TEST(Registry, TypesAskedForFromSeveralThreadsAtOnceAreBuiltOnce) {
    std::vector<const ClassInfo*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] {
            // Even indices go through staticClass() and odd ones by name, so both ways in run side
            // by side. Each thread writes only its own element of a vector that is already full
            // size, so no lock is needed.
            seen[i] = i % 2 ? Registry::find("LateBuiltChild") : &LateBuiltChild::staticClass();
        });
    }
    for (std::thread& t : threads) t.join();
    for (const ClassInfo* c : seen) EXPECT_EQ(c, &LateBuiltChild::staticClass());
}

}  // namespace
