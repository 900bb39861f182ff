// The settings panel: first-run defaults, the stored quality restored at each
// start, the quality buttons, the sound switch, the sliders and the marks of
// the control scheme.
#include "frontend/game_settings.h"
#include "frontend_fixture.h"
#include "platform/media/audio.h"
#include "platform/media/render.h"
#include "state/keys.h"

namespace {

// The panel as a designer builds it: each entry's child 0 is its mark, all marks shown until the panel sets them.
std::string settingsJson() {
    // An entry holds nothing but its mark, so the mark is child 0 for the panel and
    // "Panel/<name>/Mark" for the helpers below. Another child put in front of it would break the
    // first lookup.
    auto entry = [](const std::string& name) {
        return R"({"name": ")" + name + R"(", "children": [{"name": "Mark"}]})";
    };
    // The string fields are object paths that the loader resolves. "Music" is used twice: the root
    // object carries the audio source, while "Panel/Music" is the slider. Both sliders call
    // operations on the Settings object, so dragging one in a test runs the panel's own handler.
    // SoundOn is active and SoundOff inactive here, which the restart check of the sound switch
    // relies on.
    return R"({"scene": "MainMenu", "objects": [
        {"name": "Settings", "components": [{"type": "GameSettingS",
            "Low": "Panel/Low", "Medium": "Panel/Medium", "High": "Panel/High",
            "LeftRight": "Panel/LeftRight", "Tilt": "Panel/Tilt", "Steering": "Panel/Steering",
            "SoundOn": "Panel/SoundOn", "SoundOff": "Panel/SoundOff",
            "volumerslider": "Panel/Volume", "MusicSlider": "Panel/Music", "bgsound": "Music"}]},
        {"name": "Music", "components": [{"type": "AudioSource", "clip": "menu_music", "loop": true}]},
        {"name": "Panel", "children": [)" +
           entry("Low") + "," + entry("Medium") + "," + entry("High") + "," + entry("LeftRight") + "," +
           entry("Tilt") + "," + entry("Steering") + R"(,
            {"name": "SoundOn"}, {"name": "SoundOff", "active": false},
            {"name": "Volume", "components": [{"type": "Slider", "onValueChanged": [
                {"target": "Settings", "component": "GameSettingS", "op": "slidervolume"}]}]},
            {"name": "Music", "components": [{"type": "Slider", "onValueChanged": [
                {"target": "Settings", "component": "GameSettingS", "op": "slidermusic"}]}]}]}]})";
}

class Settings : public test::FrontendTest {
protected:
    // Quality level and listener volume are global and outlive a scene. Level 5 is a result that
    // no test here expects, so a matching level must have been set by the panel. A volume of 1
    // stops a test that switched the sound off from silencing the next one.
    void SetUp() override {
        FrontendTest::SetUp();
        eng::quality::setLevel(5);
        eng::AudioListener::setVolume(1.f);
    }

    // The menu starts (again): the panel's start steps run before its first frame.
    void startMenu() {
        // Loading the scene again rebuilds the objects, while the preferences stay, so a second
        // call within a test acts as a restart with the stored values.
        loadScene(settingsJson());
        eng::engine().frame(1.f / 60.f);
    }

    bool mark(const std::string& entry) { return active("Panel/" + entry + "/Mark"); }
    // Joins the names of the lit marks with "+": Low and High together give "Low+High". Comparing
    // with a single name therefore also proves that the other marks are dark.
    std::string shownQuality() {
        std::string s;
        for (const char* q : {"Low", "Medium", "High"}) {
            if (mark(q)) s += s.empty() ? q : std::string("+") + q;
        }
        return s;
    }
    std::string shownScheme() {
        std::string s;
        for (const char* q : {"LeftRight", "Tilt", "Steering"}) {
            if (mark(q)) s += s.empty() ? q : std::string("+") + q;
        }
        return s;
    }
    eng::Slider& slider(const std::string& name) { return *obj("Panel/" + name)->getComponent<eng::Slider>(); }
    // The source's own volume only; the listener does not enter into it, unlike in heard().
    float bgsound() { return obj("Music")->getComponent<eng::AudioSource>()->volume(); }
    // How loud the background sound reaches the sound output (source volume and listener volume).
    float heard() {
        for (const eng::audio::Voice& v : eng::audio::voices()) {
            if (v.source == "Music") return v.gain;
        }
        // A negative gain means that no voice plays for "Music". A playing but muted voice gives
        // 0, so the two cases cannot be confused.
        return -1.f;
    }
};

TEST_F(Settings, FreshInstallWritesTheFirstRunDefaults) {
    startMenu();
    eng::PreferenceStore& p = eng::prefs();
    EXPECT_EQ(p.getInt(keys::kMobileController), 1);
    EXPECT_EQ(p.getInt(keys::kQuality), 1);
    EXPECT_EQ(p.getInt(keys::kSettingsCheckFirstTime), 1);
    // The stored quality is an index, not the engine's level: index 1 is Medium and gives level 2.
    EXPECT_EQ(eng::quality::level(), 2);
    EXPECT_FLOAT_EQ(p.getFloat(keys::kVolume), 0.3f);
    EXPECT_EQ(p.getInt(keys::kFirstTimeSlider), 1);
    EXPECT_FLOAT_EQ(slider("Volume").value(), 0.3f);
    EXPECT_FLOAT_EQ(bgsound(), 0.3f);
    EXPECT_EQ(shownQuality(), "Medium");
    EXPECT_EQ(shownScheme(), "Steering");
    // Restoring the slider is not the player moving it.
    EXPECT_FALSE(p.hasKey(keys::kVolumeSet));
    // After loading, the static instance must be the component of the present scene, because other
    // tests call the panel through it.
    EXPECT_EQ(GameSettingS::instance.get(), obj("Settings")->getComponent<GameSettingS>());
}

TEST_F(Settings, EachStartAppliesTheStoredQuality) {
    struct Case {
        int stored, level;
        const char* mark;
        int rewritten;
    };
    // Stored 0, 1 and 2 give levels 1, 2 and 4. Other values fall to High and are corrected in the
    // store: 7 gives level 4 and is rewritten as 2, and so is -1.
    const Case cases[] = {{0, 1, "Low", 0}, {1, 2, "Medium", 1}, {2, 4, "High", 2}, {7, 4, "High", 2},
                          {-1, 4, "High", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        // With the first-run flag already set, the start keeps the stored quality instead of
        // writing the default 1 over it.
        eng::prefs().setInt(keys::kSettingsCheckFirstTime, 1);
        eng::prefs().setInt(keys::kQuality, c.stored);
        startMenu();
        EXPECT_EQ(eng::quality::level(), c.level);
        EXPECT_EQ(shownQuality(), c.mark);
        EXPECT_EQ(eng::prefs().getInt(keys::kQuality), c.rewritten);
    }
}

TEST_F(Settings, TheQualityButtonsApplyTheirLevelAndARestartAppliesTheStoredOne) {
    startMenu();
    struct Case {
        int i, level;
        const char* mark;
    };
    // A fresh start already shows Medium at level 2, so Medium comes last. In this order each
    // press has to change the level and the mark to pass.
    for (const Case& c : {Case{0, 0, "Low"}, Case{2, 4, "High"}, Case{1, 2, "Medium"}}) {
        SCOPED_TRACE(c.i);
        // Calls the operation by its name with a wrapped value, the way a scene's button event
        // does, so the registration of the operation is tested too.
        eng::callOperation(*obj("Settings")->getComponent<GameSettingS>(), "GraphicsSetting", eng::Value(c.i));
        EXPECT_EQ(eng::quality::level(), c.level);
        EXPECT_EQ(shownQuality(), c.mark);
        EXPECT_EQ(eng::prefs().getInt(keys::kQuality), c.i);
    }
    // Out of range: nothing changes.
    for (int i : {3, -1}) GameSettingS::instance->GraphicsSetting(i);
    // The values are still those of the last accepted press, index 1 with level 2.
    EXPECT_EQ(eng::quality::level(), 2);
    EXPECT_EQ(eng::prefs().getInt(keys::kQuality), 1);

    // Button and start agree on Medium (2) and High (4) but not on Low: the press gives level 0,
    // the restart gives 1. The mark is Low in both cases.
    GameSettingS::instance->GraphicsSetting(0);
    EXPECT_EQ(eng::quality::level(), 0);
    startMenu();
    EXPECT_EQ(eng::quality::level(), 1) << "a stored low comes back one level higher";
    EXPECT_EQ(shownQuality(), "Low");
}

TEST_F(Settings, TheControlSchemeMarkFollowsTheStoredScheme) {
    // Values other than 0 and 1 show Tilt. Unlike the quality, an unknown scheme is not corrected:
    // 5 shows Tilt and is still 5 in the store afterwards.
    const std::pair<int, const char*> cases[] = {{0, "LeftRight"}, {1, "Steering"}, {2, "Tilt"}, {5, "Tilt"}};
    for (const auto& [scheme, shown] : cases) {
        SCOPED_TRACE(scheme);
        eng::prefs().setInt(keys::kSettingsCheckFirstTime, 1);
        eng::prefs().setInt(keys::kMobileController, scheme);
        startMenu();
        EXPECT_EQ(shownScheme(), shown);
        EXPECT_EQ(eng::prefs().getInt(keys::kMobileController), scheme);
    }
}

TEST_F(Settings, TheSoundSwitchSetsTheListenerAndIgnoresOtherValues) {
    startMenu();
    GameSettingS& s = *GameSettingS::instance;
    // The argument is reversed from what one might expect: 1 switches the sound off and 0 switches
    // it on. The same number goes into the store.
    s.SoundOnOff(1);
    EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 0.f);
    EXPECT_EQ(eng::prefs().getInt(keys::kSound), 1);
    EXPECT_FALSE(active("Panel/SoundOn"));
    EXPECT_TRUE(active("Panel/SoundOff"));
    s.SoundOnOff(2);
    EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 0.f);
    EXPECT_EQ(eng::prefs().getInt(keys::kSound), 1);
    EXPECT_FLOAT_EQ(heard(), 0.f) << "switched off, nothing reaches the output";
    s.SoundOnOff(0);
    EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 1.f);
    // The source kept its first-run volume while muted, so the output returns to 0.3 * 1 = 0.3.
    EXPECT_FLOAT_EQ(heard(), 0.3f);
    EXPECT_EQ(eng::prefs().getInt(keys::kSound), 0);
    EXPECT_TRUE(active("Panel/SoundOn"));
    EXPECT_FALSE(active("Panel/SoundOff"));

    // The switch is not re-applied at start: neither half changes.
    s.SoundOnOff(1);
    // The reloaded scene brings both icons back as they were authored, although the last switch
    // stored 1.
    startMenu();
    EXPECT_TRUE(active("Panel/SoundOn"));
    EXPECT_FALSE(active("Panel/SoundOff"));
}

TEST_F(Settings, TheLastSliderMovedSetsTheBackgroundSoundAndOnlyTheVolumeIsRestored) {
    startMenu();
    ASSERT_TRUE(slider("Volume").drag(0.8f));
    EXPECT_FLOAT_EQ(eng::prefs().getFloat(keys::kVolume), 0.8f);
    EXPECT_FLOAT_EQ(bgsound(), 0.8f);
    EXPECT_FLOAT_EQ(heard(), 0.8f);
    EXPECT_EQ(eng::prefs().getInt(keys::kVolumeSet), 1);
    // Both sliders drive the same audio source, so this drag replaces the 0.8 of the volume slider
    // with 0.2.
    ASSERT_TRUE(slider("Music").drag(0.2f));
    EXPECT_FLOAT_EQ(eng::prefs().getFloat(keys::kMusic), 0.2f);
    EXPECT_FLOAT_EQ(bgsound(), 0.2f);
    EXPECT_EQ(eng::prefs().getInt(keys::kMusicSet), 1);

    startMenu();
    EXPECT_FLOAT_EQ(slider("Volume").value(), 0.8f);
    // The restart takes the stored volume, 0.8, and not the 0.2 that was set last.
    EXPECT_FLOAT_EQ(bgsound(), 0.8f);
    EXPECT_FLOAT_EQ(slider("Music").value(), 0.f) << "the music slider is not restored";
}

}  // namespace
