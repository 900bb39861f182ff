// Scene loading for the chase with range checks: a name that is not in the
// build or an index out of range is a warning and no load.
#pragma once

#include "platform/core/registry.h"
#include "platform/core/routine.h"

#include <functional>
#include <string>

namespace chase {

class LevelLoader {
public:
    using Action = std::function<void()>;

    static void LoadLevel(const std::string& levelName);
    static void LoadLevel(int levelIndex);
    // Timed routines for a component to start: load asynchronously, then call `action` (if any) once loaded.
    static eng::Routine LoadLevelAsync(int levelIndex, Action action = {});
    static void ReloadLevel();
    static eng::Routine ReloadLevelAsync(Action action = {});

    // Starts a routine on a small object that survives the scene load, so that a completion still runs in the
    // scene that replaces the caller's (the object removes itself when the routine ends).
    static void runAcrossLoad(eng::Routine routine);

    static constexpr const char* kInvalidScene = "LEVELLOADER LoadLevel Error: invalid scene specified";
};

// The carrier of routines that must outlive a scene load.
class LevelLoaderCarrier : public eng::Component {
    ENG_COMPONENT(LevelLoaderCarrier)
public:
    eng::Routine carry(eng::Routine inner);
};

}  // namespace chase
