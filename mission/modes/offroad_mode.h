// Off-road levels: the city's route rules on the off-road scene, no traffic.
#pragma once

#include "mission/modes/level_mode.h"

class OffroadMode final : public LevelMode {
public:
    Mode mode() const override { return Mode::Offroad; }
    void start(GameManager& gm, int level) override;
    bool startsOnSkip() const override { return true; }
    const std::vector<int>* rewards(const GameManager& gm) const override;
    bool showsFinalPointAtPickUp() const override { return true; }
};
