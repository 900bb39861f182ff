// The menus of the chase's idle state: the chase main menu (Play, music and
// effects switches, credits, rate, ads choice), the credits and the exit question.
#pragma once

#include "chase/menu.h"
#include "platform/media/render.h"

#include <memory>
#include <string>

namespace chase {

class MenuManager;

// Play hands over to the gameplay menu and starts the run through GameManager_CarvsCops. The
// overrides of SetEnable and SetDisable call the Menu versions first, then start or stop the Play
// button's pulse.
class MainMenu : public Menu {
    ENG_COMPONENT(MainMenu)
public:
    eng::Ref<eng::Button> _playButton, _musicButton, _sfxButton;
    // One sprite for each position of a switch: the True ones show while the matching state flag
    // is true.
    std::shared_ptr<eng::Sprite> _sfxTrue, _sfxFalse, _musicTrue, _musicFalse;
    bool _sfxState = true;    // true = on
    bool _musicState = true;  // true = on
    // Filled in awake from the buttons' own objects; a null one just leaves that icon undrawn.
    eng::Ref<eng::Image> _musicButtonImage, _sfxButtonImage;
    std::string _storeUrl;    // this game's store page (a setting)

    void SetEnable() override;
    void SetDisable() override;
    void awake() override;
    void start() override;

    void HandlePlayButtonPressed();
    void HandleMusicButtonPressed();
    void HandleSfxButtonPressed();
    void HandleCreditButtonPressed();
    void HandleRateButtonPressed();
    // Sets the kNpa preference to -1 and loads level 0, destroying the sound and menu managers on
    // the way.
    void HandleAdsChoiceButtonPressed();

    static void bind(eng::ClassBuilder<MainMenu>& b);

private:
    void UpdateIcons();
};

// The credit texts (a stored data asset).
struct CreditDataSO {
    // A record, not a component: it has no object of its own and lives by value inside CreditMenu.
    static constexpr const char* kRecordName = "CreditDataSO";
    std::string _devLabelText, _devText, _contactLabelText, _contactText, _sfxLabelText, _sfxText;
    const std::string& DevLabelText() const { return _devLabelText; }
    const std::string& DevText() const { return _devText; }
    const std::string& ContactLabelText() const { return _contactLabelText; }
    const std::string& ContactText() const { return _contactText; }
    const std::string& SfxLabelText() const { return _sfxLabelText; }
    const std::string& SfxText() const { return _sfxText; }
    static void bind(eng::RecordBuilder<CreditDataSO>& b) {
        b.field("_devLabelText", &CreditDataSO::_devLabelText)
            .field("_devText", &CreditDataSO::_devText)
            .field("_contactLabelText", &CreditDataSO::_contactLabelText)
            .field("_contactText", &CreditDataSO::_contactText)
            .field("_sfxLabelText", &CreditDataSO::_sfxLabelText)
            .field("_sfxText", &CreditDataSO::_sfxText);
    }
};

// Shows the texts held in _data; Back closes it through MenuManager, which uncovers the menu it
// was opened over.
class CreditMenu : public Menu {
    ENG_COMPONENT(CreditMenu)
public:
    eng::Ref<eng::Button> _backButton;
    eng::Ref<eng::Text> _devLabelText, _devText, _contactLabelText, _contactText, _sfxLabelText, _sfxText;
    CreditDataSO _data;

    void SetEnable() override;
    void start() override;
    void HandleBackButtonPressed();

    static void bind(eng::ClassBuilder<CreditMenu>& b);
};

// Yes leaves by loading a level, so nothing is closed by hand; No only closes this menu.
class ExitMenu : public Menu {
    ENG_COMPONENT(ExitMenu)
public:
    eng::Ref<eng::Button> _yesButton, _noButton;

    void SetEnable() override;
    void start() override;
    void HandleYesButtonPressed();
    void HandleNoButtonPressed();

    static void bind(eng::ClassBuilder<ExitMenu>& b);
};

}  // namespace chase
