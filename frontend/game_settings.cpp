/*
 * Drives a settings panel from the preference store. Start first fills in the first-run values,
 * then reads the store back to set the marks, the engine's quality level, the slider and the
 * background sound, so the defaults must be written before that reading. Afterwards the quality,
 * sound and slider handlers each apply a choice and store it, which makes the store the state they
 * share.
 */
#include "frontend/game_settings.h"

#include "platform/core/prefs.h"
#include "platform/media/render.h"
#include "state/keys.h"
#include "platform/ui/scene_refs.h"

using eng::setActive;

namespace {

// The engine's quality level for each stored "Quality" when the player picks it...
constexpr int kChosenLevel[] = {0, 2, 4};
// ...and when a start restores it: a stored low comes back one level higher.
constexpr int kRestoredLow = 1;
constexpr int kRestoredMedium = 2;
constexpr int kRestoredHigh = 4;

constexpr float kFirstVolume = 0.3f;

// Tolerates an entry that is not set or has no first child, so a panel with fewer controls still
// works.
void setMark(const eng::ObjRef& entry, bool on) {
    if (!entry) return;
    if (eng::SceneObject* mark = entry->child(0)) mark->setActive(on);
}

}  // namespace

void GameSettingS::start() {
    instance = eng::Ref<GameSettingS>(this);
    eng::PreferenceStore& store = eng::prefs();
    if (store.getInt(keys::kSettingsCheckFirstTime) != 1) {
        store.setInt(keys::kMobileController, 1);
        eng::quality::setLevel(kChosenLevel[1]);
        // The quality branches below read this value back, so a first run ends on the medium path
        // like a later start with medium stored.
        store.setInt(keys::kQuality, 1);
        store.setInt(keys::kSettingsCheckFirstTime, 1);
    }
    // The volume has a first-run flag of its own, separate from the one above, so either default
    // can be written without touching the other.
    if (store.getInt(keys::kFirstTimeSlider) != 0) {
        if (volumerslider) volumerslider->setValueWithoutNotify(store.getFloat(keys::kVolume));
    } else {
        store.setFloat(keys::kVolume, kFirstVolume);
        if (volumerslider) volumerslider->setValueWithoutNotify(store.getFloat(keys::kVolume));
        store.setInt(keys::kFirstTimeSlider, 1);
    }
    SetVolume();
    const int quality = store.getInt(keys::kQuality);
    if (quality == 0) {
        showQualityMark(0);
        eng::quality::setLevel(kRestoredLow);
        store.setInt(keys::kQuality, 0);
    } else if (quality == 1) {
        showQualityMark(1);
        eng::quality::setLevel(kRestoredMedium);
        store.setInt(keys::kQuality, 1);
    } else {
        // Whatever is neither 0 nor 1 counts as high and is stored again as 2, so a stored 7
        // becomes 2.
        showQualityMark(2);
        eng::quality::setLevel(kRestoredHigh);
        store.setInt(keys::kQuality, 2);
    }
    ControlSettings();
}

void GameSettingS::onDestroy() {
    // Clears the shared reference only while it still points here, so a newer panel that has taken
    // it over keeps it.
    if (instance == this) instance.reset();
}

void GameSettingS::showQualityMark(int quality) {
    setMark(Low, quality == 0);
    setMark(Medium, quality == 1);
    setMark(High, quality == 2);
}

void GameSettingS::GraphicsSetting(int i) {
    // The number indexes kChosenLevel, which has three entries, so it must be checked before use.
    if (i < 0 || i > 2) return;
    showQualityMark(i);
    eng::quality::setLevel(kChosenLevel[i]);
    eng::prefs().setInt(keys::kQuality, i);
}

void GameSettingS::ControlSettings() {
    const int scheme = eng::prefs().getInt(keys::kMobileController);
    setMark(LeftRight, scheme == 0);
    setMark(Steering, scheme == 1);
    setMark(Tilt, scheme != 0 && scheme != 1);
}

void GameSettingS::SoundOnOff(int i) {
    if (i != 0 && i != 1) return;
    const bool on = i == 0;
    eng::AudioListener::setVolume(on ? 1.f : 0.f);
    // The stored number equals the argument: 0 means on and 1 means off.
    eng::prefs().setInt(keys::kSound, on ? 0 : 1);
    setActive(SoundOn, on);
    setActive(SoundOff, !on);
}

void GameSettingS::slidervolume() {
    if (volumerslider) eng::prefs().setFloat(keys::kVolume, volumerslider->value());
    // Read back from the store rather than the slider, so without a slider the last stored volume
    // is played.
    if (bgsound) bgsound->setVolume(eng::prefs().getFloat(keys::kVolume));
    eng::prefs().setInt(keys::kVolumeSet, 1);
}

void GameSettingS::slidermusic() {
    if (MusicSlider) eng::prefs().setFloat(keys::kMusic, MusicSlider->value());
    if (bgsound) bgsound->setVolume(eng::prefs().getFloat(keys::kMusic));
    eng::prefs().setInt(keys::kMusicSet, 1);
}

void GameSettingS::SetVolume() {
    const float volume = eng::prefs().getFloat(keys::kVolume);
    // Quietly: restoring the slider is not the player moving it.
    if (volumerslider) volumerslider->setValueWithoutNotify(volume);
    if (bgsound) bgsound->setVolume(volume);
}

void GameSettingS::bind(eng::ClassBuilder<GameSettingS>& b) {
    b.field("Low", &GameSettingS::Low)
        .field("Medium", &GameSettingS::Medium)
        .field("High", &GameSettingS::High)
        .field("LeftRight", &GameSettingS::LeftRight)
        .field("Tilt", &GameSettingS::Tilt)
        .field("Steering", &GameSettingS::Steering)
        .field("SoundOn", &GameSettingS::SoundOn)
        .field("SoundOff", &GameSettingS::SoundOff)
        .field("volumerslider", &GameSettingS::volumerslider)
        .field("MusicSlider", &GameSettingS::MusicSlider)
        .field("bgsound", &GameSettingS::bgsound)
        .op("GraphicsSetting", &GameSettingS::GraphicsSetting)
        .op("SoundOnOff", &GameSettingS::SoundOnOff)
        .op("slidervolume", &GameSettingS::slidervolume)
        .op("slidermusic", &GameSettingS::slidermusic)
        .op("ControlSettings", &GameSettingS::ControlSettings)
        .op("SetVolume", &GameSettingS::SetVolume);
}

ENG_REGISTER(GameSettingS)
