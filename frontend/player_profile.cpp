/*
 * Keeps the driver's name, age, avatar and flag in the preference store and mirrors them in the
 * profile panel and on the main screen. On creation everything is filled from the store. Avatar
 * and flag choices are stored as soon as they are made, while name and age stay in their input
 * fields until SaveProfile writes them and brings the main screen up to date. Ending an edit of
 * the age opens a number pad, whose text update copies into the age field each frame while the pad
 * is active.
 */
#include "frontend/player_profile.h"

#include "platform/core/callback.h"
#include "platform/core/list.h"
#include "platform/core/prefs.h"
#include "services/admob_ad_manager.h"
#include "state/keys.h"
#include "platform/ui/scene_refs.h"

using eng::setText;

namespace {

// An empty image reference or a null sprite pointer leaves the current picture in place, so
// callers can pass a failed lookup straight on.
void show(const eng::Ref<eng::Image>& image, const std::shared_ptr<eng::Sprite>* sprite) {
    if (image && sprite) image->sprite = *sprite;
}

}  // namespace

// Works on UTF-8 bytes, dropping whole unwanted sequences and copying the rest unchanged. The
// bytes 41 E2 80 AE 42 come out as "AB".
std::string PlayerProfile::cleanName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        // Without the cast, a platform with signed char would give a negative value here, and the
        // comparison with 0xe2 would never match.
        const auto c = static_cast<unsigned char>(name[i]);
        // C0 controls and DEL.
        if (c < 0x20 || c == 0x7f) {
            ++i;
            continue;
        }
        // U+200E/U+200F (marks), U+202A-U+202E (embeddings and overrides), U+2066-U+2069 (isolates): E2 80 8E-8F,
        // E2 80 AA-AE, E2 81 A6-A9; U+061C (Arabic letter mark): D8 9C.
        if (c == 0xe2 && i + 2 < name.size()) {
            const auto b1 = static_cast<unsigned char>(name[i + 1]), b2 = static_cast<unsigned char>(name[i + 2]);
            if ((b1 == 0x80 && (b2 == 0x8e || b2 == 0x8f || (b2 >= 0xaa && b2 <= 0xae))) ||
                (b1 == 0x81 && b2 >= 0xa6 && b2 <= 0xa9)) {
                // All three bytes go together, since dropping the first alone would leave two
                // stray continuation bytes in the name.
                i += 3;
                continue;
            }
        }
        if (c == 0xd8 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) == 0x9c) {
            i += 2;
            continue;
        }
        out += name[i++];
    }
    return out;
}

void PlayerProfile::awake() {
    if (DriverAge) {
        endEditListener_ = DriverAge->onEndEdit.addListener(
            eng::whileAlive(this, [](PlayerProfile& p, const std::string& text) { p.ShowKeyboard(text); }));
        DriverAge->setContentType(eng::ContentType::IntegerNumber);
    }
    eng::PreferenceStore& store = eng::prefs();
    const auto* avatar = eng::at(Avatars, store.getInt(keys::kPlayerImage), "PlayerProfile.Avatars");
    show(mainAvatar, avatar);
    show(profileAvatar, avatar);
    show(mainScreenAvatar, avatar);
    const std::string name = cleanName(store.getString(keys::kDriverName));
    const std::string age = store.getString(keys::kDriverAge);
    // Fills the fields without notifying their listeners, because this is stored data and not an
    // edit by the player.
    if (DriverProfileName) DriverProfileName->setTextWithoutNotify(name);
    if (DriverAge) DriverAge->setTextWithoutNotify(age);
    setText(mainScreenNameText, name);
    setText(mainScreenAgeText, age);
    const auto* flag = eng::at(flagLogo, store.getInt(keys::kLogoImage), "PlayerProfile.flagLogo");
    show(mainLogo, flag);
    show(profileLogo, flag);
    show(mainScreenFlag, flag);
}

void PlayerProfile::onDestroy() {
    // The field is a separate component, so its event must let go of this one; a listener id of
    // zero means none was added.
    if (DriverAge && endEditListener_) DriverAge->onEndEdit.removeListener(endEditListener_);
    // The pad belongs to the panel: it does not stay open over the next scene.
    if (keyboard) keyboard->cancel();
    keyboard.reset();
}

void PlayerProfile::update() {
    // Once the pad is no longer active the field keeps the last text copied, and that field, not
    // the pad, is what SaveProfile reads.
    if (keyboard && keyboard->active() && DriverAge) DriverAge->setTextWithoutNotify(keyboard->text());
}

// The stored index is the only record of the choice: SaveProfile reads it back to update the main
// screen.
void PlayerProfile::AvatarImageChange(int num) {
    const auto* avatar = eng::at(Avatars, num, "PlayerProfile.Avatars");
    show(mainAvatar, avatar);
    show(profileAvatar, avatar);
    eng::prefs().setInt(keys::kPlayerImage, num);
}

void PlayerProfile::FlagImageChange(int num) {
    const auto* flag = eng::at(flagLogo, num, "PlayerProfile.flagLogo");
    show(mainLogo, flag);
    show(profileLogo, flag);
    eng::prefs().setInt(keys::kLogoImage, num);
}

void PlayerProfile::ShowKeyboard(const std::string& ageInput) {
    keyboard = eng::ScreenKeyboard::open("", eng::KeyboardLayout::NumberPad);
    // No pad could be opened, so the age stays as typed in the field.
    if (!keyboard) return;
    keyboard->setActive(true);
    keyboard->setText(ageInput);
}

// An unset input field is saved as an empty string, replacing the stored value.
void PlayerProfile::SaveProfile() {
    eng::PreferenceStore& store = eng::prefs();
    store.setString(keys::kDriverName, cleanName(DriverProfileName ? DriverProfileName->text() : std::string()));
    // Puts the cleaned name back in the field, so the player sees exactly what was stored.
    if (DriverProfileName) DriverProfileName->setTextWithoutNotify(store.getString(keys::kDriverName));
    store.setString(keys::kDriverAge, DriverAge ? DriverAge->text() : std::string());
    store.flush();
    setText(mainScreenNameText, store.getString(keys::kDriverName));
    show(mainScreenAvatar, eng::at(Avatars, store.getInt(keys::kPlayerImage), "PlayerProfile.Avatars"));
    show(mainScreenFlag, eng::at(flagLogo, store.getInt(keys::kLogoImage), "PlayerProfile.flagLogo"));
    setText(mainScreenAgeText, store.getString(keys::kDriverAge));
    // Comes after the flush, so the profile is already saved when the ad is requested; without an
    // ad manager the request is skipped.
    if (AdmobAdManager* ads = AdmobAdManager::instance.get()) ads->ShowAdmobInterstitialAd();
}

void PlayerProfile::bind(eng::ClassBuilder<PlayerProfile>& b) {
    b.field("Avatars", &PlayerProfile::Avatars)
        .field("mainAvatar", &PlayerProfile::mainAvatar)
        .field("profileAvatar", &PlayerProfile::profileAvatar)
        .field("DriverProfileName", &PlayerProfile::DriverProfileName)
        .field("DriverAge", &PlayerProfile::DriverAge)
        .field("mainScreenNameText", &PlayerProfile::mainScreenNameText)
        .field("mainScreenAgeText", &PlayerProfile::mainScreenAgeText)
        .field("mainScreenAvatar", &PlayerProfile::mainScreenAvatar)
        .field("flagLogo", &PlayerProfile::flagLogo)
        .field("mainLogo", &PlayerProfile::mainLogo)
        .field("profileLogo", &PlayerProfile::profileLogo)
        .field("mainScreenFlag", &PlayerProfile::mainScreenFlag)
        .op("AvatarImageChange", &PlayerProfile::AvatarImageChange)
        .op("FlagImageChange", &PlayerProfile::FlagImageChange)
        .op("SaveProfile", &PlayerProfile::SaveProfile)
        .op("ShowKeyboard", &PlayerProfile::ShowKeyboard);
}

ENG_REGISTER(PlayerProfile)
