/*
 * Runs the chase's idle screens: the main menu with its play and sound buttons, the credits, and
 * the exit question. Each class hooks its button handlers in start, and the handlers steer the
 * shared MenuManager, whose menus stack: credits open over the main menu and close back to it,
 * while Play closes the main menu before it opens the gameplay one. A handler that leaves its menu
 * first makes its button unclickable, and SetEnable makes it clickable again at the next opening.
 * The sound switches keep their state in preferences, read once in start.
 */
#include "chase/chase_menus.h"

#include "chase/game_manager_carvs_cops.h"
#include "chase/level_loader.h"
#include "chase/menu_manager.h"
#include "chase/sound_manager.h"
#include "platform/system/browser.h"
#include "platform/core/prefs.h"
#include "state/keys.h"
#include "platform/ui/scene_refs.h"

using eng::setText;

namespace chase {

ENG_REGISTER(MainMenu)
ENG_REGISTER(CreditMenu)
ENG_REGISTER(ExitMenu)

namespace {
// An unassigned button is skipped, so a menu whose scene leaves one out still opens and closes.
void setClickable(const eng::Ref<eng::Button>& b, bool on) {
    if (eng::Button* button = b.get()) button->setInteractable(on);
}
}  // namespace

// ---------------------------------------------------------------- MainMenu

void MainMenu::awake() {
    // The images are looked up here because start already draws the icons through them. A button
    // that is present overrides whatever image was bound to the field; without the button the
    // bound one stays.
    Menu::awake();
    if (eng::Button* b = _sfxButton.get()) _sfxButtonImage = eng::Ref<eng::Image>(b->object().getComponent<eng::Image>());
    if (eng::Button* b = _musicButton.get()) {
        _musicButtonImage = eng::Ref<eng::Image>(b->object().getComponent<eng::Image>());
    }
}

void MainMenu::start() {
    // The stored number runs opposite to the flag: 0 means on. A stored 1 gives _musicState false
    // and so the _musicFalse sprite. Whatever value the scene bound to the two flags is replaced
    // here, before UpdateIcons reads them.
    _musicState = eng::prefs().getInt(keys::kMusicState) == 0;
    _sfxState = eng::prefs().getInt(keys::kSfxState) == 0;
    UpdateIcons();
    OnButtonPressed(_playButton.get(), [this] { HandlePlayButtonPressed(); });
    OnButtonPressed(_musicButton.get(), [this] { HandleMusicButtonPressed(); });
    OnButtonPressed(_sfxButton.get(), [this] { HandleSfxButtonPressed(); });
}

void MainMenu::UpdateIcons() {
    if (eng::Image* i = _musicButtonImage.get()) i->sprite = _musicState ? _musicTrue : _musicFalse;
    if (eng::Image* i = _sfxButtonImage.get()) i->sprite = _sfxState ? _sfxTrue : _sfxFalse;
}

void MainMenu::SetEnable() {
    Menu::SetEnable();
    // Undoes the lock that HandlePlayButtonPressed puts on the button; without it Play would stay
    // dead when the menu is opened again.
    setClickable(_playButton, true);
    startPulse(_playButton.get());
}

void MainMenu::SetDisable() {
    Menu::SetDisable();
    stopPulse(_playButton.get());
}

void MainMenu::HandlePlayButtonPressed() {
    // Locked first, so that a second press cannot close another menu or start the cop generator
    // twice.
    setClickable(_playButton, false);
    eng::tween::killAll();
    // Killing the tweens can cut the button's pulse off midway, so its scale is put back to 1 by
    // hand.
    if (eng::Button* b = _playButton.get()) b->transform().setLocalScale(eng::Vec3(1.f));
    if (MenuManager* m = MenuManager::GetInstance()) {
        // Closing comes before opening: CloseMenu names no menu, so in the other order it could
        // close the gameplay menu just opened.
        m->CloseMenu();
        m->OpenMenu(MenuType::Gameplay);
    }
    if (GameManager_CarvsCops* gm = GameManager_CarvsCops::find()) {
        gm->_isPlaying = true;
        gm->StartCopGenerator();
    }
}

void MainMenu::HandleMusicButtonPressed() {
    if (SoundManager* s = SoundManager::GetInstance()) s->ToggleMusic(_musicState);
    // Redrawn after the toggle, since the icon is chosen from _musicState alone.
    UpdateIcons();
}

void MainMenu::HandleSfxButtonPressed() {
    if (SoundManager* s = SoundManager::GetInstance()) s->ToggleFX(_sfxState);
    UpdateIcons();
}

void MainMenu::HandleCreditButtonPressed() {
    // The main menu is not closed first, so it is still on the stack when the credits' Back button
    // closes them.
    if (MenuManager* m = MenuManager::GetInstance()) m->OpenMenu(MenuType::Credit);
}

void MainMenu::HandleRateButtonPressed() {
    // With no address set, the button does nothing.
    if (!_storeUrl.empty()) eng::browser::openUrl(_storeUrl);
}

void MainMenu::HandleAdsChoiceButtonPressed() {
    if (SoundManager* s = SoundManager::instance.get()) s->DestroyObject();
    eng::prefs().setInt(keys::kNpa, -1);
    // The menu manager is destroyed from the load's callback and not beside the sound manager
    // above, so it is still there while the load is being started.
    startRoutine(LevelLoader::LoadLevelAsync(0, [] {
        if (MenuManager* m = MenuManager::instance.get()) m->DestroyObject();
    }));
}

void MainMenu::bind(eng::ClassBuilder<MainMenu>& b) {
    b.base<Menu>()
        .field("_playButton", &MainMenu::_playButton)
        .field("_musicButton", &MainMenu::_musicButton)
        .field("_sfxButton", &MainMenu::_sfxButton)
        .field("_sfxTrue", &MainMenu::_sfxTrue)
        .field("_sfxFalse", &MainMenu::_sfxFalse)
        .field("_musicTrue", &MainMenu::_musicTrue)
        .field("_musicFalse", &MainMenu::_musicFalse)
        .field("_sfxState", &MainMenu::_sfxState)
        .field("_musicState", &MainMenu::_musicState)
        .field("_musicButtonImage", &MainMenu::_musicButtonImage)
        .field("_sfxButtonImage", &MainMenu::_sfxButtonImage)
        .field("_storeUrl", &MainMenu::_storeUrl)
        .op("HandlePlayButtonPressed", &MainMenu::HandlePlayButtonPressed)
        .op("HandleMusicButtonPressed", &MainMenu::HandleMusicButtonPressed)
        .op("HandleSfxButtonPressed", &MainMenu::HandleSfxButtonPressed)
        .op("HandleCreditButtonPressed", &MainMenu::HandleCreditButtonPressed)
        .op("HandleRateButtonPressed", &MainMenu::HandleRateButtonPressed)
        .op("HandleAdsChoiceButtonPressed", &MainMenu::HandleAdsChoiceButtonPressed);
}

// ---------------------------------------------------------------- CreditMenu

void CreditMenu::start() {
    OnButtonPressed(_backButton.get(), [this] { HandleBackButtonPressed(); });
    // The texts are copied into the labels once; a later change to _data does not reach the screen
    // by itself.
    setText(_devLabelText, _data.DevLabelText());
    setText(_devText, _data.DevText());
    setText(_contactLabelText, _data.ContactLabelText());
    setText(_contactText, _data.ContactText());
    setText(_sfxLabelText, _data.SfxLabelText());
    setText(_sfxText, _data.SfxText());
}

void CreditMenu::SetEnable() {
    Menu::SetEnable();
    setClickable(_backButton, true);
}

void CreditMenu::HandleBackButtonPressed() {
    // Prevents a double press from closing the credits and then the menu beneath them.
    setClickable(_backButton, false);
    if (MenuManager* m = MenuManager::GetInstance()) m->CloseMenu();
}

void CreditMenu::bind(eng::ClassBuilder<CreditMenu>& b) {
    b.base<Menu>()
        .field("_backButton", &CreditMenu::_backButton)
        .field("_devLabelText", &CreditMenu::_devLabelText)
        .field("_devText", &CreditMenu::_devText)
        .field("_contactLabelText", &CreditMenu::_contactLabelText)
        .field("_contactText", &CreditMenu::_contactText)
        .field("_sfxLabelText", &CreditMenu::_sfxLabelText)
        .field("_sfxText", &CreditMenu::_sfxText)
        .field("_data", &CreditMenu::_data)
        .op("HandleBackButtonPressed", &CreditMenu::HandleBackButtonPressed);
}

// ---------------------------------------------------------------- ExitMenu

void ExitMenu::start() {
    OnButtonPressed(_yesButton.get(), [this] { HandleYesButtonPressed(); });
    OnButtonPressed(_noButton.get(), [this] { HandleNoButtonPressed(); });
}

void ExitMenu::SetEnable() {
    Menu::SetEnable();
    // Only the No handler locks its button, so only that one has to be unlocked here.
    setClickable(_noButton, true);
}

// Loads the same level index as the game-over menu's Home button.
void ExitMenu::HandleYesButtonPressed() { LevelLoader::LoadLevel(1); }

void ExitMenu::HandleNoButtonPressed() {
    setClickable(_noButton, false);
    if (MenuManager* m = MenuManager::GetInstance()) m->CloseMenu();
}

void ExitMenu::bind(eng::ClassBuilder<ExitMenu>& b) {
    b.base<Menu>()
        .field("_yesButton", &ExitMenu::_yesButton)
        .field("_noButton", &ExitMenu::_noButton)
        .op("HandleYesButtonPressed", &ExitMenu::HandleYesButtonPressed)
        .op("HandleNoButtonPressed", &ExitMenu::HandleNoButtonPressed);
}

}  // namespace chase
