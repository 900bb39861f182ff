// What differs between the mission modes that share the level controller:
// one small class per mode, with hooks that do nothing unless the mode needs
// them. GameManager asks for the mode of the hand-over static at each step.
#pragma once

#include "state/mode.h"

#include <string>
#include <vector>

class GameManager;

class LevelMode {
public:
    virtual ~LevelMode() = default;

    // The mode behind the hand-over static `Modename` (a mode without its own
    // rules, such as an unknown name, gets the defaults).
    static LevelMode& current();

    virtual Mode mode() const = 0;
    // Scene start: put the bus at the level's start and switch the level on.
    virtual void start(GameManager& gm, int level) {}
    // Whether `Skip` (no intro, or a skipped one) starts the level.
    virtual bool startsOnSkip() const { return false; }
    // The level begins (after the intro or the skip).
    virtual void startLevel(GameManager& gm) {}
    // The cash reward of each level of this mode; null when the mode pays none.
    virtual const std::vector<int>* rewards(const GameManager& gm) const { return nullptr; }
    // The pick-up stop is served: the final stop of this level may show.
    virtual bool showsFinalPointAtPickUp() const { return false; }
    // A penalty was taken.
    virtual void hit(GameManager& gm) {}
    // Respawn after a failure: the bus goes back to the last checkpoint it passed.
    virtual void respawn(GameManager& gm);

    // Analytics texts of this mode ("CityMode3", "CityModePause3",
    // "CityMode_Fail3"); empty for modes that do not report.
    std::string completeEvent(int level) const;
    std::string pauseEvent(int level) const;
    std::string failEvent(int level) const;
};
