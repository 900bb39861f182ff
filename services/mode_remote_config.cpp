/*
 * Applies one of two lock variants to the menu's mode buttons, once, at the component's start. The
 * variant number comes from the live VantorRemoteScript; a number other than 1 or 2 leaves the
 * buttons as the scene has them. Each variant locks its buttons first and then reopens those whose
 * stored progress is high enough.
 */
#include "services/mode_remote_config.h"

#include "platform/core/prefs.h"
#include "platform/ui/ui.h"
#include "services/vantor_remote_script.h"
#include "state/keys.h"

namespace {

constexpr int kVariantB = 1;
constexpr int kVariantC = 2;
// The comparison is strict: a stored 2 keeps the button locked, a stored 3 opens it.
constexpr int kUnlockAbove = 2;  // a progress key above this unlocks its button
constexpr int kLockOverlay = 1;

// Keeps the button's response and its overlay in step. An empty reference is skipped, and a button
// lacking either part still gets the other.
void setLocked(const eng::ObjRef& button, bool locked) {
    if (!button) return;
    if (auto* b = button->getComponent<eng::Button>()) b->setInteractable(!locked);
    if (eng::SceneObject* overlay = button->child(kLockOverlay)) overlay->setActive(locked);
}

// Only ever opens a button: with too little progress it changes nothing, so the caller must have
// locked the button before.
void unlockWhen(const eng::ObjRef& button, std::string_view key) {
    if (eng::prefs().getInt(key) > kUnlockAbove) setLocked(button, false);
}

}  // namespace

void ModeRemoteConfig::start() {
    VantorRemoteScript* remote = VantorRemoteScript::instance.get();
    if (!remote) return;
    // Read once: a fetch that completes later changes the menu at its next start.
    if (remote->modeId == kVariantB) CheckVariableB();
    if (remote->modeId == kVariantC) CheckVariableC();
}

void ModeRemoteConfig::CheckVariableB() {
    setLocked(OffroadMode, true);
    setLocked(FlyingMode, true);
    setLocked(LotMasterMode, true);
    setLocked(EndlessMode, true);
    unlockWhen(OffroadMode, keys::kCityLevel);
    unlockWhen(FlyingMode, keys::kOffroadLevel);
    unlockWhen(LotMasterMode, keys::kFlyLevel);
    unlockWhen(EndlessMode, keys::kParkingLot);
}

void ModeRemoteConfig::CheckVariableC() {
    setLocked(OffroadMode, true);
    setLocked(FlyingMode, true);
    unlockWhen(OffroadMode, keys::kCityLevel);
    unlockWhen(FlyingMode, keys::kOffroadLevel);
}

void ModeRemoteConfig::bind(eng::ClassBuilder<ModeRemoteConfig>& b) {
    b.field("OffroadMode", &ModeRemoteConfig::OffroadMode)
        .field("FlyingMode", &ModeRemoteConfig::FlyingMode)
        .field("LotMasterMode", &ModeRemoteConfig::LotMasterMode)
        .field("EndlessMode", &ModeRemoteConfig::EndlessMode)
        .op("CheckVariableB", &ModeRemoteConfig::CheckVariableB)
        .op("CheckVariableC", &ModeRemoteConfig::CheckVariableC);
}

ENG_REGISTER(ModeRemoteConfig)
