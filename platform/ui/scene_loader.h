// Loads a scene of the build list when a binding or the game asks for it,
// with optional timeline effects: one played as the scene starts (an entry
// effect) and one played to its end before the next scene loads (an exit
// effect, timed on real seconds so a paused game still leaves).
#pragma once

#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/ui/timeline.h"

#include <string>

namespace eng {

class SceneLoader : public Component {
    ENG_COMPONENT(SceneLoader)
public:
    Ref<Timeline> loadedplayableDirector;  // played before the scene's first frame
    Ref<Timeline> playableDirector;        // played before leaving

    // Stops whatever load is under way, plays the exit effect (when there is
    // one) and then loads the scene. An unknown name or index is an error line.
    void LoadScene(int buildIndex);
    void LoadSceneByName(const std::string& sceneName);
    // The same, named as the menu's buttons call them.
    void Load(const std::string& sceneName) { LoadSceneByName(sceneName); }
    void LoadIndex(int buildIndex) { LoadScene(buildIndex); }

    void start() override;
    static void bind(ClassBuilder<SceneLoader>& b);

private:
    Routine exitThen(int buildIndex, std::string sceneName);
};

}  // namespace eng
