// A test on the game's own content (the build list and scenes of content/): the clean start and end of
// GameFixture, the analytics record cleared, the build list read, and after the test the time scale and the
// vehicle package's gearbox switch back at their defaults. A fixture adds its own steps after these.
#pragma once

#include "app/runner/app.h"
#include "platform/core/time.h"
#include "platform/physics/vehicle.h"
#include "platform/system/analytics.h"
#include "support/game_fixture.h"

#include <string>
#include <string_view>

namespace test {

class ContentFixture : public GameFixture {
protected:
    explicit ContentFixture(std::string_view label) : GameFixture(label) {}

    void SetUp() override {
        GameFixture::SetUp();
        eng::analytics::reset();
        std::string err;
        ASSERT_TRUE(app::readBuildList(err)) << err;
    }
    void TearDown() override {
        GameFixture::TearDown();
        eng::time::setTimeScale(1.f);
        eng::VehiclePackage::automaticGear = true;
    }
};

}  // namespace test
