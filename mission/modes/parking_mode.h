// Parking levels: the parking ground, manual gears and the barrier-hit counter.
#pragma once

#include "mission/modes/level_mode.h"

class ParkingMode final : public LevelMode {
public:
    Mode mode() const override { return Mode::Parking; }
    void start(GameManager& gm, int level) override;
    const std::vector<int>* rewards(const GameManager& gm) const override;
    // The level as it was at its start: the bus at the start, every barrier and the bay back, no hits.
    void respawn(GameManager& gm) override;
};
