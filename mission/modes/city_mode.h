// City levels: traffic, pedestrians and the route map, an intro or a skip.
#pragma once

#include "mission/modes/level_mode.h"

class CityMode final : public LevelMode {
public:
    Mode mode() const override { return Mode::City; }
    void start(GameManager& gm, int level) override;
    bool startsOnSkip() const override { return true; }
    void startLevel(GameManager& gm) override;
    const std::vector<int>* rewards(const GameManager& gm) const override;
    bool showsFinalPointAtPickUp() const override { return true; }
};
