// The operations a cutscene calls on itself from its timeline or its
// animations: the end of an intro (the level starts), the end of a flying
// cutscene (the flight starts) and the walking figure of an intro.
#pragma once

#include "platform/core/registry.h"

class CutsceneScript : public eng::Component {
    ENG_COMPONENT(CutsceneScript)
public:
    // The figure that walks in an intro; its animator gets the bool "walk".
    eng::ObjRef Character;

    // End of an intro: an interstitial where the ad manager exists, then the level starts.
    void AfterCutscene();
    // End of a flying cutscene: the flight starts.
    void AfterCutsceneFLy();
    // The intro's figure sets off.
    void PlayWalk();

    static void bind(eng::ClassBuilder<CutsceneScript>& b);
};
