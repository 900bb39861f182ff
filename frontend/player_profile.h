// The player profile: driver name and age, avatar and flag, edited in the
// profile panel and summarised on the main screen. The age is typed on the
// number pad of the on-screen keyboard where the device has one.
#pragma once

#include "platform/media/screen_keyboard.h"
#include "platform/core/registry.h"
#include "platform/media/render.h"
#include "platform/ui/ui.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class PlayerProfile : public eng::Component {
    ENG_COMPONENT(PlayerProfile)
public:
    // ---- scene references ----
    std::vector<std::shared_ptr<eng::Sprite>> Avatars;  // avatar pictures; "PlayerImage" indexes it
    eng::Ref<eng::Image> mainAvatar, profileAvatar;     // the avatar in the panel's two places
    eng::Ref<eng::InputField> DriverProfileName;        // the driver name
    eng::Ref<eng::InputField> DriverAge;                // the driver age, an integer-number field
    eng::Ref<eng::Text> mainScreenNameText, mainScreenAgeText;  // name and age on the main screen
    eng::Ref<eng::Image> mainScreenAvatar;              // the avatar on the main screen
    std::vector<std::shared_ptr<eng::Sprite>> flagLogo; // flag pictures; "LogoImage" indexes it
    eng::Ref<eng::Image> mainLogo, profileLogo;         // the flag in the panel's two places
    eng::Ref<eng::Image> mainScreenFlag;                // the flag on the main screen

    // ---- operations ----
    // Shows avatar `num` in the panel and stores it in "PlayerImage" (the main screen follows on save).
    void AvatarImageChange(int num);
    // Shows flag `num` in the panel and stores it in "LogoImage" (the main screen follows on save).
    void FlagImageChange(int num);
    // Stores name and age, flushes the store, refreshes the main screen and asks for an interstitial.
    void SaveProfile();

    // A name as the game keeps and shows it: without the characters that turn the direction of text (the
    // right-to-left override and its kin), which would make the name, and what is drawn after it, read otherwise
    // than it was typed, and without other control characters.
    static std::string cleanName(std::string_view name);
    // Opens the number pad holding `ageInput` (the age field's end of edit).
    void ShowKeyboard(const std::string& ageInput);

    // The number pad opened for the age; empty while none is open.
    const std::shared_ptr<eng::ScreenKeyboard>& keyboardHandle() const { return keyboard; }

    void awake() override;
    void update() override;
    void onDestroy() override;

    static void bind(eng::ClassBuilder<PlayerProfile>& b);

private:
    std::shared_ptr<eng::ScreenKeyboard> keyboard;
    int endEditListener_ = 0;
};
