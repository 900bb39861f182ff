// The settings panel of the menu: graphics quality, the sound switch, the
// background-sound and music sliders, and the marks of the driving control
// scheme. Its first start writes the first-run defaults of quality, control
// scheme and volume; every start applies the stored quality.
#pragma once

#include "platform/media/audio.h"
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

class GameSettingS : public eng::Component {
    ENG_COMPONENT(GameSettingS)
public:
    // The live settings component; set before its first frame, empty once it is gone.
    static inline eng::Ref<GameSettingS> instance;

    // ---- scene references ----
    eng::ObjRef Low, Medium, High;               // quality buttons; child 0 of each is its selected mark
    eng::ObjRef LeftRight, Tilt, Steering;       // control-scheme entries; child 0 of each is its selected mark
    eng::ObjRef SoundOn, SoundOff;               // the two halves of the sound switch
    eng::Ref<eng::Slider> volumerslider;         // background-sound volume, used directly as an audio volume
    eng::Ref<eng::Slider> MusicSlider;           // music volume, used directly as an audio volume
    eng::Ref<eng::AudioSource> bgsound;          // the menu's background sound; both sliders drive it

    // ---- operations (the panel's controls) ----
    // Quality 0 (low), 1 (medium) or 2 (high): marks, engine level 0, 2 or 4, "Quality"; other values do nothing.
    void GraphicsSetting(int i);
    // 0 switches the sound on, 1 off (listener volume and "Sound"); other values do nothing.
    void SoundOnOff(int i);
    // Stores the volume slider in "volume" and plays bgsound at it.
    void slidervolume();
    // Stores the music slider in "music" and plays bgsound at it.
    void slidermusic();
    // Shows the mark of the control scheme stored in "MobileController".
    void ControlSettings();
    // The volume slider and bgsound take "volume".
    void SetVolume();

    void start() override;
    void onDestroy() override;

    static void bind(eng::ClassBuilder<GameSettingS>& b);

private:
    void showQualityMark(int quality);
};
