// The remote "mode" and the menu's mode-button variants, the origin lines of
// the remote configuration, and the ad-consent check with the simulated form.
#include "app/core_services.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/scene_file.h"
#include "platform/system/ads.h"
#include "platform/system/ads_consent.h"
#include "platform/system/main_thread.h"
#include "platform/system/remote_config.h"
#include "platform/ui/ui.h"
#include "services/google_mobile_ads_consent_controller.h"
#include "services/mode_remote_config.h"
#include "services/vantor_remote_script.h"
#include "state/keys.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace remote = eng::remote;

// One mode button: a button with children 0 (label) and 1 (the lock overlay).
std::string modeButton(const std::string& name, bool interactable, bool overlay) {
    // The two flags are independent, so a button can start in a state where they disagree. Label
    // has to stay first, because stateOf reads the overlay as child 1.
    return R"({"name": ")" + name + R"(", "components": [{"type": "Button", "interactable": )" +
           (interactable ? "true" : "false") + R"(}], "children": [{"name": "Label"}, {"name": "Lock", "active": )" +
           (overlay ? "true" : "false") + "}]}";
}

// The menu's remote part. The lot-parking and endless buttons start in two different states, so that a variant
// that must not touch them shows it.
std::string menuJson() {
    // The paths given to ModeRemoteConfig must match the names of the children built below it.
    // Offroad, Flying and LotMaster start open and Endless starts locked; the rows that keep the
    // scene expect exactly this.
    return R"({"scene": "MainMenu", "objects": [
        {"name": "Remote", "components": [{"type": "VantorRemoteScript", "configUrl": "http://config.test/menu.json",
                                           "id": 0}]},
        {"name": "Modes", "components": [{"type": "ModeRemoteConfig", "OffroadMode": "Modes/Offroad",
            "FlyingMode": "Modes/Flying", "LotMasterMode": "Modes/LotMaster", "EndlessMode": "Modes/Endless"}],
         "children": [)" + modeButton("Offroad", true, false) + "," + modeButton("Flying", true, false) + "," +
           modeButton("LotMaster", true, false) + "," + modeButton("Endless", false, true) + "]}]}";
}

class RemoteMenu : public ::testing::Test {
protected:
    // Some tests call TearDown and SetUp themselves to get another fresh install, so both must
    // work repeatedly on one fixture. Raising installs_ gives the next round an empty cache folder
    // and an empty prefs file, and no key or cached mode carries over.
    void SetUp() override {
        eng::engine().reset();
        eng::ads::reset();
        eng::ads::consent::reset();
        remote::reset();
        // A cache folder of its own for each fresh install, also within one test.
        remote::setCacheDir(dir_.file("cache" + std::to_string(++installs_)));
        eng::installCoreServices();
        eng::prefs().open(dir_.file("prefs" + std::to_string(installs_)));
        eng::log::clearMemory();
    }
    void TearDown() override {
        // Workers are waited for first, so that no fetch is still using the transport or the cache
        // folder when the remote state is reset.
        eng::waitForWorkers();
        eng::engine().reset();
        remote::reset();
        eng::prefs().close();
    }

    // The configuration server answers `body` (an in-process stand-in: the HTTP client has its own tests).
    void serverAnswers(const std::string& body) {
        // The body is captured by copy because the transport is called after this function has
        // returned, during a later fetch. The status 200 with `connected` set stands for a normal
        // answer; the address, time limit and size limit are ignored.
        remote::settings().transport = [body](const std::string&, double, std::size_t) {
            remote::HttpAnswer a;
            a.connected = true;
            a.status = 200;
            a.body = body;
            return a;
        };
    }

    void loadMenu() {
        std::string err;
        auto def = eng::parseScene(menuJson(), "menu.json", err);
        ASSERT_TRUE(def) << err;
        ASSERT_TRUE(eng::engine().loadSceneFromDef(def)) << eng::engine().lastLoadError();
        // The scene's start steps run before its first frame.
        eng::engine().frame(1.f / 60.f);
    }

    // Frames until the fetch in flight has been answered.
    void settle() {
        // Both conditions are needed: the fetch may be answered while its origin has not been set
        // yet. The cap of 200 frames turns a fetch that never ends into a failed assertion instead
        // of a hang. That ASSERT leaves only this helper; the calling test goes on.
        for (int i = 0; i < 200 && (remote::pendingFetches() > 0 || !remote::lastOrigin()); ++i) {
            eng::waitForWorkers();
            eng::engine().frame(1.f / 60.f);
        }
        ASSERT_EQ(remote::pendingFetches(), 0);
    }

    // The first menu start fetches; the menu opened again reads the answer.
    void openMenuTwice() {
        loadMenu();
        settle();
        loadMenu();
    }

    // Looks below the root "Modes" only, so the test that builds its objects by hand has to use
    // that name as well. Gives null when the root is absent.
    eng::SceneObject* button(const std::string& name) {
        for (eng::SceneObject* r : eng::engine().roots()) {
            if (r->name == "Modes") return r->find(name);
        }
        return nullptr;
    }

    // "open", "locked", or "mixed" when the button and its overlay disagree.
    std::string stateOf(const std::string& name) {
        // Expects a button with a Button component and at least two children. "mixed" appears in
        // no expected value, so a variant that changed just one of the two parts fails the
        // comparison.
        eng::SceneObject* b = button(name);
        if (!b) return "missing";
        const bool interactable = b->getComponent<eng::Button>()->interactable;
        const bool overlay = b->child(1)->activeSelf();
        if (interactable && !overlay) return "open";
        if (!interactable && overlay) return "locked";
        return "mixed";
    }

    int remoteId() {
        auto* r = VantorRemoteScript::instance.get();
        // The -1 marks a menu without the remote script and cannot be confused with the modes 0 to
        // 3 used by the tests.
        return r ? r->modeId : -1;
    }

    test::TempDir dir_{"remote-menu"};
    int installs_ = 0;
};

struct VariantCase {
    const char* name;
    int mode;
    std::map<std::string, int> keys;
    const char* offroad;
    const char* flying;
    const char* lotMaster;
    const char* endless;
};

TEST_F(RemoteMenu, TheRemoteModeChoosesTheModeButtons) {
    // Rows named B send mode 1 and rows named C send mode 2. Row one opens just the off-road
    // button, since an off-road level of 2 is not enough for flying; a 3 is, as the C row shows.
    // Under mode 2 the lot-parking button is open even without saved levels, and Endless stays
    // locked despite a FlyLevel of 9. Modes 0 and 3 leave the four buttons as the scene has them.
    const VariantCase cases[] = {
        {"B with city 3 and off-road 2", 1, {{"CityLevel", 3}, {"OffroadLevel", 2}}, "open", "locked", "locked", "locked"},
        {"B with every key past 2", 1, {{"CityLevel", 3}, {"OffroadLevel", 3}, {"FlyLevel", 3}, {"ParkingLot", 3}},
         "open", "open", "open", "open"},
        {"B on a fresh install", 1, {}, "locked", "locked", "locked", "locked"},
        {"C on a fresh install", 2, {}, "locked", "locked", "open", "locked"},
        {"C with off-road 3", 2, {{"OffroadLevel", 3}, {"FlyLevel", 9}}, "locked", "open", "open", "locked"},
        {"0 keeps the scene", 0, {{"CityLevel", 3}}, "open", "open", "open", "locked"},
        {"3 keeps the scene", 3, {}, "open", "open", "open", "locked"},
    };
    for (const VariantCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the install of the row before. The keys are written after SetUp, which opens
        // the new prefs, and before the menu starts and reads them.
        TearDown();
        SetUp();
        for (const auto& [k, v] : c.keys) eng::prefs().setInt(k, v);
        serverAnswers("{\"mode\": " + std::to_string(c.mode) + "}");
        // One visit would not do: the answer arrives after the buttons have been set, so the
        // remote mode shows on the second.
        openMenuTwice();
        EXPECT_EQ(remoteId(), c.mode);
        EXPECT_EQ(stateOf("Offroad"), c.offroad);
        EXPECT_EQ(stateOf("Flying"), c.flying);
        EXPECT_EQ(stateOf("LotMaster"), c.lotMaster);
        EXPECT_EQ(stateOf("Endless"), c.endless);
    }
}

TEST_F(RemoteMenu, AFetchThatEndsAfterTheMenuStartedWaitsForTheNextVisit) {
    serverAnswers(R"({"mode": 1})");
    loadMenu();
    EXPECT_FALSE(remote::lastOrigin()) << "the fetch is still on its way at the menu's start";
    settle();
    EXPECT_EQ(remoteId(), 1);
    // The mode is already 1 here, yet the buttons keep their scene state: an arriving answer
    // changes the value and not the menu on screen. No level keys are set, so the next visit locks
    // both.
    EXPECT_EQ(stateOf("Offroad"), "open");
    EXPECT_EQ(stateOf("Flying"), "open");
    loadMenu();
    EXPECT_EQ(stateOf("Offroad"), "locked");
    EXPECT_EQ(stateOf("Flying"), "locked");
}

TEST_F(RemoteMenu, ModeRemoteConfigWithoutTheRemoteScriptDoesNothing) {
    auto* modes = eng::engine().createObject("Modes");
    auto* b = eng::engine().createObject("Offroad");
    b->setParent(modes);
    b->addComponent<eng::Button>();
    // Label is attached before Lock, so that the overlay becomes child 1, where stateOf looks for
    // it.
    eng::engine().createObject("Label")->setParent(b);
    eng::SceneObject* lock = eng::engine().createObject("Lock");
    lock->setParent(b);
    lock->setActive(false);
    auto* c = modes->addComponent<ModeRemoteConfig>();
    // The other three references stay unset. With no VantorRemoteScript in the scene, the start
    // step must leave even the one button it does know untouched.
    c->OffroadMode = b->ref();
    eng::engine().frame(1.f / 60.f);
    EXPECT_EQ(stateOf("Offroad"), "open");
}

TEST_F(RemoteMenu, TheOriginLineNamesWhereTheValuesCameFrom) {
    struct Case {
        const char* name;
        bool connected;
        bool cache;
        const char* line;
        int id;
    };
    // `id` is the mode expected in the script afterwards. The server sends 2 and the cache file
    // holds 1, so the number alone tells which source was used; 0 is what remains with neither.
    const Case cases[] = {
        {"fetched", true, false, "New settings loaded this session; update values accordingly.", 2},
        {"cached", false, true, "No settings loaded this session; using cached values from a previous session.", 1},
        {"defaults", false, false,
         "No settings loaded this session and no local cache file exists; using default values.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.cache) {
            // The folder has to exist before the stream can create a file in it. The file is
            // written before the menu loads, as if an earlier session had left it.
            std::filesystem::create_directories(remote::cacheDir());
            std::ofstream(remote::cacheFile()) << R"({"mode": 1})";
        }
        // Without a connection the remote side is set offline, so the cached and default rows
        // depend on the disk alone and never reach a server.
        if (c.connected) serverAnswers(R"({"mode": 2})");
        else remote::settings().offline = true;
        loadMenu();
        settle();
        EXPECT_EQ(eng::log::count(eng::LogLevel::Info, c.line), 1);
        EXPECT_EQ(remoteId(), c.id);
        EXPECT_EQ(remote::isSignedIn(), c.connected) << "sign-in only with a connection";
    }
}

// Built on RemoteMenu for its SetUp, which also resets the ads and consent state; no menu is
// loaded in these tests.
class Consent : public RemoteMenu {
protected:
    // Settings have to be made before this call, because the check starts within these frames.
    // Five frames give its successive answers time to arrive.
    void startCheck() {
        auto* o = eng::engine().createObject("Consent");
        o->addComponent<GoogleMobileAdsConsentController>();
        for (int i = 0; i < 5; ++i) eng::engine().frame(1.f / 60.f);
    }
    int lines(eng::LogLevel level, const char* needle) { return eng::log::count(level, needle); }
};

TEST_F(Consent, NotRequiredEndsWithAdsAllowedAndNoForm) {
    startCheck();
    ASSERT_TRUE(eng::ads::consent::lastRequest());
    EXPECT_FALSE(eng::ads::consent::lastRequest()->tagForUnderAgeOfConsent);
    EXPECT_FALSE(eng::ads::consent::formShowing());
    // Despite its wording, this line marks the end of the form step, not the need for a form: it
    // is logged here although none was required.
    EXPECT_EQ(lines(eng::LogLevel::Info, "Consent form Required"), 1);
    EXPECT_TRUE(eng::ads::consent::canRequestAds());
}

TEST_F(Consent, ARequiredFormWaitsForThePlayer) {
    eng::ads::consent::settings().required = true;
    startCheck();
    EXPECT_TRUE(eng::ads::consent::formShowing());
    EXPECT_FALSE(eng::ads::consent::canRequestAds());
    // Nothing is logged while the form is open. Accepting it ends the step, and the frame run
    // after acceptForm lets the controller hear of it.
    EXPECT_EQ(lines(eng::LogLevel::Info, "Consent form Required"), 0);
    EXPECT_TRUE(eng::ads::consent::acceptForm());
    eng::engine().frame(1.f / 60.f);
    EXPECT_FALSE(eng::ads::consent::formShowing());
    EXPECT_EQ(lines(eng::LogLevel::Info, "Consent form Required"), 1);
    EXPECT_EQ(eng::ads::consent::consentStatus(), eng::ads::consent::ConsentStatus::Obtained);
    EXPECT_TRUE(eng::ads::consent::canRequestAds());
}

TEST_F(Consent, ErrorsAreLoggedAndEndTheCheck) {
    eng::ads::consent::settings().updateError = "no network";
    startCheck();
    EXPECT_EQ(lines(eng::LogLevel::Error, "no network"), 1);
    // An update error ends the check before the form step, so the line that marks the end of that
    // step is missing.
    EXPECT_EQ(lines(eng::LogLevel::Info, "Consent form Required"), 0);

    // A new SetUp resets the consent settings, so the update error from the first half cannot stop
    // the second before it reaches the form.
    TearDown();
    SetUp();
    eng::ads::consent::settings().required = true;
    eng::ads::consent::settings().formError = "form unavailable";
    startCheck();
    EXPECT_FALSE(eng::ads::consent::formShowing());
    // A form that fails still ends the form step, so this line appears together with the error.
    // What stays out is the later "ads may" line, because the check stops at the error.
    EXPECT_EQ(lines(eng::LogLevel::Info, "Consent form Required"), 1);
    EXPECT_EQ(lines(eng::LogLevel::Error, "form unavailable"), 1);
    EXPECT_EQ(lines(eng::LogLevel::Info, "ads may"), 0);
}

}  // namespace
