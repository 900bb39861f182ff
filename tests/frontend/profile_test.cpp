// The player profile: a fresh install, choosing pictures, the number pad for
// the age, saving, and the main screen's summary.
#include "frontend/player_profile.h"
#include "frontend_fixture.h"
#include "platform/media/screen_keyboard.h"
#include "state/keys.h"

namespace {

// PlayerProfile sits on its own object and reaches the panel and the main screen by path. The main
// texts start as "placeholder", so an empty string found there later was written by the profile
// and not merely left alone. Valid picture indexes are 0 to 3 for avatars and 0 to 2 for flags.
std::string profileJson() {
    return R"({"scene": "MainMenu", "objects": [
        {"name": "Profile", "components": [{"type": "PlayerProfile",
            "Avatars": ["avatar0", "avatar1", "avatar2", "avatar3"], "flagLogo": ["flag0", "flag1", "flag2"],
            "mainAvatar": "Panel/MainAvatar", "profileAvatar": "Panel/ProfileAvatar",
            "DriverProfileName": "Panel/Name", "DriverAge": "Panel/Age",
            "mainScreenNameText": "Main/Name", "mainScreenAgeText": "Main/Age", "mainScreenAvatar": "Main/Avatar",
            "mainLogo": "Panel/MainLogo", "profileLogo": "Panel/ProfileLogo", "mainScreenFlag": "Main/Flag"}]},
        {"name": "Panel", "children": [
            {"name": "MainAvatar", "components": [{"type": "Image"}]},
            {"name": "ProfileAvatar", "components": [{"type": "Image"}]},
            {"name": "MainLogo", "components": [{"type": "Image"}]},
            {"name": "ProfileLogo", "components": [{"type": "Image"}]},
            {"name": "Name", "components": [{"type": "InputField"}]},
            {"name": "Age", "components": [{"type": "InputField"}]}]},
        {"name": "Main", "children": [
            {"name": "Name", "components": [{"type": "Text", "text": "placeholder"}]},
            {"name": "Age", "components": [{"type": "Text", "text": "placeholder"}]},
            {"name": "Avatar", "components": [{"type": "Image"}]},
            {"name": "Flag", "components": [{"type": "Image"}]}]}]})";
}

class Profile : public test::FrontendTest {
protected:
    // The keyboard is static state shared by all tests in the process, so each test begins with
    // none open and with support switched on.
    void SetUp() override {
        FrontendTest::SetUp();
        eng::ScreenKeyboard::reset();
        eng::ScreenKeyboard::setSupported(true);
    }
    // Puts support back on, since one test switches it off and the setting would otherwise reach
    // tests outside this fixture.
    void TearDown() override {
        eng::ScreenKeyboard::reset();
        eng::ScreenKeyboard::setSupported(true);
        FrontendTest::TearDown();
    }

    // Loads the scene and runs one frame, so start-up work due on the first frame is done before
    // anything is checked. A second call in a test acts as a restart: the objects are new, the
    // preferences remain.
    void startMenu() {
        loadScene(profileJson());
        eng::engine().frame(1.f / 60.f);
    }
    std::string sprite(const std::string& path) {
        auto* image = obj(path)->getComponent<eng::Image>();
        return image && image->sprite ? image->sprite->name : "<none>";
    }
    eng::InputField& field(const std::string& name) { return *obj("Panel/" + name)->getComponent<eng::InputField>(); }
    PlayerProfile& profile() { return *obj("Profile")->getComponent<PlayerProfile>(); }
};

TEST_F(Profile, AFreshInstallShowsNoNameNoAgeAndTheFirstPictures) {
    startMenu();
    EXPECT_EQ(field("Name").text(), "");
    EXPECT_EQ(field("Age").text(), "");
    // Empty rather than "placeholder": the profile must overwrite the scene's text even when
    // nothing is stored.
    EXPECT_EQ(text("Main/Name"), "");
    EXPECT_EQ(text("Main/Age"), "");
    // With no stored index the pictures fall back to index 0, in the panel and on the main screen
    // alike.
    for (const char* p : {"Panel/MainAvatar", "Panel/ProfileAvatar", "Main/Avatar"}) EXPECT_EQ(sprite(p), "avatar0") << p;
    for (const char* p : {"Panel/MainLogo", "Panel/ProfileLogo", "Main/Flag"}) EXPECT_EQ(sprite(p), "flag0") << p;
    EXPECT_EQ(field("Age").contentType(), eng::ContentType::IntegerNumber);
}

TEST_F(Profile, APictureIsStoredAtOnceButTheMainScreenFollowsOnlyOnSaveOrTheNextVisit) {
    startMenu();
    // Typed but never saved; the restart further down shows that the name is lost while the
    // pictures are kept.
    ASSERT_TRUE(field("Name").submit("Ann"));
    profile().AvatarImageChange(3);
    profile().FlagImageChange(2);
    EXPECT_EQ(sprite("Panel/MainAvatar"), "avatar3");
    EXPECT_EQ(sprite("Panel/ProfileAvatar"), "avatar3");
    EXPECT_EQ(sprite("Panel/ProfileLogo"), "flag2");
    // Still the old picture, although the new index is already in the preferences: the main screen
    // is not refreshed by the choice itself.
    EXPECT_EQ(sprite("Main/Avatar"), "avatar0");
    EXPECT_EQ(sprite("Main/Flag"), "flag0");
    EXPECT_EQ(eng::prefs().getInt(keys::kPlayerImage), 3);
    EXPECT_EQ(eng::prefs().getInt(keys::kLogoImage), 2);

    // Quit without saving: the pictures stay, the typed name is lost.
    startMenu();
    // The restart reads the stored indexes 3 and 2, and now the main screen shows them too.
    EXPECT_EQ(sprite("Main/Avatar"), "avatar3");
    EXPECT_EQ(sprite("Panel/ProfileAvatar"), "avatar3");
    EXPECT_EQ(sprite("Main/Flag"), "flag2");
    EXPECT_EQ(field("Name").text(), "");
}

TEST_F(Profile, TheAgeIsTypedOnTheNumberPadAndSavingStoresAndShowsBoth) {
    startMenu();
    ASSERT_TRUE(field("Name").submit("Ann"));
    // Submitting the age field is what opens the number pad, and the pad starts with the text just
    // entered.
    ASSERT_TRUE(field("Age").submit("2"));
    // The handle is kept in a local so that the test can still type into the pad after it has been
    // closed.
    auto pad = profile().keyboardHandle();
    ASSERT_TRUE(pad);
    EXPECT_EQ(pad->layout(), eng::KeyboardLayout::NumberPad);
    EXPECT_TRUE(pad->active());
    EXPECT_EQ(pad->text(), "2");
    // Typing replaces the pad's text, so "2" gives way to the new entry instead of becoming "231".
    // Of "31 years" only the digits may reach the field.
    pad->type("31 years");
    // The pad's text is copied to the field during a frame, so the field is only checked after one
    // has run.
    eng::engine().frame(1.f / 60.f);
    EXPECT_EQ(field("Age").text(), "31");
    // Closed before "99" is typed; the frame that follows would copy that text if the profile
    // still followed the pad.
    pad->done();
    pad->type("99");
    eng::engine().frame(1.f / 60.f);
    EXPECT_EQ(field("Age").text(), "31") << "a closed pad no longer writes the field";

    profile().AvatarImageChange(1);
    // One call stores name and age and brings the main screen up to date, including the avatar
    // chosen just before.
    profile().SaveProfile();
    EXPECT_EQ(eng::prefs().getString(keys::kDriverName), "Ann");
    EXPECT_EQ(eng::prefs().getString(keys::kDriverAge), "31");
    EXPECT_FALSE(eng::prefs().hasUnsavedWrites()) << "a save is flushed at once";
    EXPECT_EQ(text("Main/Name"), "Ann");
    EXPECT_EQ(text("Main/Age"), "31");
    EXPECT_EQ(sprite("Main/Avatar"), "avatar1");

    // A restart shows that the values come back from the preferences and not from the old objects.
    startMenu();
    EXPECT_EQ(field("Name").text(), "Ann");
    EXPECT_EQ(field("Age").text(), "31");
    EXPECT_EQ(text("Main/Name"), "Ann");
}

TEST_F(Profile, SavingAnEmptyNameStoresTheEmptyString) {
    // An earlier name is stored first, so the empty one has something to overwrite.
    eng::prefs().setString(keys::kDriverName, "Old");
    startMenu();
    ASSERT_TRUE(field("Name").submit(""));
    profile().SaveProfile();
    // An unset key could also read as an empty string; this check shows that the key was kept with
    // an empty value and not removed.
    EXPECT_TRUE(eng::prefs().hasKey(keys::kDriverName));
    EXPECT_EQ(eng::prefs().getString(keys::kDriverName), "");
    EXPECT_EQ(text("Main/Name"), "");
}

// Characters that turn the direction of text would make the name (and what is drawn after it) read otherwise
// than it was typed: a saved name, and a name stored by an older run, keep the letters only.
TEST_F(Profile, DirectionControlsAndControlCharactersAreStrippedFromTheName) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {"Ann\u202Egpj.exe", "Anngpj.exe"},      // right-to-left override
        {"\u2067Bo\u2069b", "Bob"},              // isolates
        {"\u200FZo\u200E\u202Ae\u202C", "Zoe"},  // marks and embeddings
        {"Al\u061Ci", "Ali"},                    // Arabic letter mark
        {"Tab\tNew\nline\x7f", "TabNewline"},
        {"Zoë 李 \u05D0", "Zoë 李 \u05D0"},  // letters of any script stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // cleanName is static and needs no scene, so the table runs before the menu is started.
        EXPECT_EQ(PlayerProfile::cleanName(c.typed), c.kept);
    }
    startMenu();
    // The same rule on the way in: saving must store the cleaned name as well as show it.
    ASSERT_TRUE(field("Name").submit("Ann\u202Egpj.exe"));
    profile().SaveProfile();
    EXPECT_EQ(eng::prefs().getString(keys::kDriverName), "Anngpj.exe");
    EXPECT_EQ(text("Main/Name"), "Anngpj.exe");

    // And on the way out: the raw name is written straight to the preferences, past SaveProfile(),
    // so the cleaning must also happen when the menu loads it.
    eng::prefs().setString(keys::kDriverName, "\u202EOld");
    startMenu();
    EXPECT_EQ(field("Name").text(), "Old");
    EXPECT_EQ(text("Main/Name"), "Old");
}

TEST_F(Profile, WithoutAnOnScreenKeyboardTheTypedAgeStands) {
    // Switched off before the menu starts, so the profile never sees a supported keyboard in this
    // test.
    eng::ScreenKeyboard::setSupported(false);
    startMenu();
    ASSERT_TRUE(field("Age").submit("44"));
    EXPECT_FALSE(profile().keyboardHandle());
    // With no pad to copy from, this frame must leave the typed age as it is.
    eng::engine().frame(1.f / 60.f);
    EXPECT_EQ(field("Age").text(), "44");
}

TEST_F(Profile, AStoredPictureOutsideTheListIsSkippedWithAnErrorLine) {
    // The list holds four avatars, so 9 lies past the last index, 3.
    eng::prefs().setInt(keys::kPlayerImage, 9);
    startMenu();
    // The image stays empty; a bad index does not fall back to the first picture as an unset one
    // does.
    EXPECT_EQ(sprite("Main/Avatar"), "<none>");
    // Only a lower bound, as several images use the same index and the number of error lines is
    // not fixed here.
    EXPECT_GE(eng::log::count(eng::LogLevel::Error, "PlayerProfile.Avatars"), 1);
}

}  // namespace
