// The chase controller: the bus choice, the score clock, the cop generator's
// batches, spawn angles and type mix, crashes and their points, death and continue.
#include "chase/police.h"
#include "chase_fixture.h"
#include "chase_menus_fixture.h"

#include <cmath>
#include <set>

namespace test {
namespace {

// Checks the rules of a chase run by loading a small scene, writing the controller's state
// directly and then stepping the engine frame by frame. Score, batch size and menus are read back
// from the controller and the menu manager, and police cars are looked up as children of the
// controller's object. The crash tests place cars by hand, while other tests let a run produce
// them or call the spawn method themselves. Table tests repeat set-up and tear-down for each row,
// so one row's state does not reach the next.
class ChaseController : public ChaseTest {
protected:
    // The controller with a still bus, quiet police cars (no bodies) and, when asked, the menus.
    void loadQuiet(bool menus = false, const std::string& gmFields = "") {
        // gmFields is spliced into the controller's component right after "Buses", so a non-empty
        // value must begin with a comma, as in `, "_distanceFromTarget": 10`.
        load(R"({"name": "GM", "tag": "GM", "components": [{"type": "GameManager_CarvsCops",
                 "_cops": ["Common", "Rare"], "Buses": ["Bus0"])" + gmFields + "}]}," + kStillBus +
                 (menus ? "," + chaseMenus() : std::string()),
             copTemplate("Common", 0, 0.f, 0.f, false) + "," + copTemplate("Rare", 1, 0.f, 0.f, false));
    }
    // Spawned cars are parented to the controller's object, so searching below it finds them
    // without a scene-wide lookup.
    static std::vector<chase::Police*> cops() { return gm().object().getComponentsInChildren<chase::Police>(); }
};

// The null entry and the out-of-range index 5 both end at B0 with one warning; a valid index 1
// gives B1 and no warning.
TEST_F(ChaseController, TheChosenBusIsActivatedAndAnEmptyEntryFallsBackToTheFirst) {
    const struct {
        int checkTruck;
        std::string buses;
        std::string active;
        bool warned;
    } cases[] = {
        {1, R"(["B0", "B1"])", "B1", false},
        {1, R"(["B0", null])", "B0", true},
        {5, R"(["B0", "B1"])", "B0", true},  // an index the list does not reach
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checkTruck);
        SetUp();
        // Set between SetUp and load: SetUp resets the handover values, and load already runs the
        // start steps that pick the bus.
        handover::CheckTruck = c.checkTruck;
        load(R"({"name": "GM", "components": [{"type": "GameManager_CarvsCops", "Buses": )" + c.buses + R"(}]},
                {"name": "B0", "active": false}, {"name": "B1", "active": false})");
        // Both buses are inactive in the JSON, so an active one was switched on by the controller.
        EXPECT_TRUE(find(c.active)->activeSelf());
        EXPECT_EQ(gm()._target.get(), find(c.active));
        EXPECT_EQ(warnings("Player Was Null, assigned 0"), c.warned ? 1 : 0);
        TearDown();
    }
}

TEST_F(ChaseController, TheScoreClockAddsOnePointASecondAtMostOnePerFrameAndOnlyDuringARun) {
    loadQuiet();
    seconds(3.f);
    EXPECT_EQ(gm()._score, 0) << "no run, no points";
    std::vector<int> raised;
    chase::GameManager_CarvsCops::OnUpdateScore.subscribe([&](int s) { raised.push_back(s); });
    gm().IsPlaying(true);
    seconds(0.9f);
    EXPECT_EQ(gm()._score, 0) << "the first point comes a second after the start";
    // 0.9 s and 2.2 s make 54 + 132 = 186 frames, or 3.1 s. Stopping 0.1 s past the third second
    // keeps the check away from a frame boundary.
    seconds(2.2f);
    EXPECT_EQ(gm()._score, 3);
    EXPECT_EQ(raised, (std::vector<int>{1, 2, 3}));
    // A long frame owes several seconds: they are paid one per frame.
    eng::engine().frame(0.3f);
    // The cap on a frame's length is raised first so that the 3 s step counts in full. That step
    // owes about three points; the score is read after it, and one ordinary 1/60 s frame must then
    // still add a point from what is owed.
    eng::engine().maximumDeltaTime = 5.f;
    eng::engine().frame(3.f);
    const int after = gm()._score;
    frames(1);
    EXPECT_EQ(gm()._score, after + 1);
}

// Each row fixes the score and collects the sizes seen. The limits are inclusive at 50 and 200: 49
// still gives single cars, 50 allows pairs and 200 allows threes.
TEST_F(ChaseController, TheBatchSizeComesFromTheScoreAtTheBatchStart) {
    const struct {
        int score;
        std::set<int> sizes;
    } cases[] = {{0, {1}}, {49, {1}}, {50, {1, 2}}, {199, {1, 2}}, {200, {1, 2, 3}}, {900, {1, 2, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        SetUp();
        loadQuiet();
        gm()._score = c.score;
        gm().IsPlaying(true);
        gm()._timer = 1e9f;  // the clock adds nothing, so the score stays where the case puts it
        std::set<int> seen;
        // The sets must match exactly, so 120 samples have to show each allowed size at least once
        // and no other. SetUp seeds the generator with 7, which keeps the draws repeatable.
        for (int second = 0; second < 120; ++second) {
            seconds(1.f);
            seen.insert(gm()._batchSize);
        }
        EXPECT_EQ(seen, c.sizes);
        TearDown();
    }
}

TEST_F(ChaseController, ABatchKeepsItsSizeWhenTheScoreCrosses50DuringIt) {
    loadQuiet();
    gm()._score = 49;
    gm().IsPlaying(true);
    seconds(1.05f);
    ASSERT_EQ(gm()._batchSize, 1);
    gm().AddScore(30);  // now 79: the batch under way still has one car
    // 1.05 s and 2.9 s bring the run to 3.95 s. A single car by then shows that the points added
    // in mid-batch did not enlarge it.
    seconds(2.9f);
    EXPECT_EQ(cops().size(), 1u);
}

TEST_F(ChaseController, PoliceCarsAppearAheadOrBehindOnTheWorldAxesFacingTheBus) {
    loadQuiet(false, R"(, "_distanceFromTarget": 10)");
    eng::SceneObject* bus = find("Bus0");
    bus->transform.setPosition(eng::Vec3(40.f, 0.f, -20.f));
    bus->transform.setEulerAngles(eng::Vec3(0.f, 90.f, 0.f));  // the bus's heading plays no part
    int ahead = 0, behind = 0;
    // Spawning directly, with no frame in between, leaves the cars exactly where they were put, so
    // positions and headings can be checked exactly.
    for (int i = 0; i < 300; ++i) gm().SpawnEnemy();
    for (chase::Police* p : cops()) {
        const eng::Vec3 off = p->transform().position() - bus->transform.position();
        EXPECT_NEAR(glm::length(off), 10.f, 1e-3f);
        // With x as the first argument the angle is measured from world +z towards +x: 0 is ahead
        // and 180 is behind.
        float angle = glm::degrees(std::atan2(off.x, off.z));
        // atan2 jumps from 180 to -180 in the middle of the rear sector, so angles below -90 are
        // moved up a turn: -170 becomes 190 and falls within 160 to 199.
        if (angle < -90.f) angle += 360.f;
        const bool front = angle >= -30.f - 1e-3f && angle <= 29.f + 1e-3f;
        const bool back = angle >= 160.f - 1e-3f && angle <= 199.f + 1e-3f;
        EXPECT_TRUE(front || back) << angle;
        ahead += front;
        behind += back;
        // The offset is 10 m long, so -off / 10 is the unit vector from car to bus; a dot product
        // of 1 means the car points along it.
        EXPECT_NEAR(glm::dot(p->transform().forward(), -off / 10.f), 1.f, 1e-4f) << "faces the bus";
        EXPECT_EQ(p->object().parent(), &gm().object());
    }
    // An even split of 300 cars would be 150 a side, so more than 100 on both sides rules out a
    // strong bias without depending on the exact draws.
    EXPECT_GT(ahead, 100);
    EXPECT_GT(behind, 100);
}

// The wanted radius of 2 m lies inside the bus. Half diagonals decide the clearance: sqrt(5.5² +
// 1.25²) is about 5.64 m for the bus and sqrt(2.3² + 1²) about 2.51 m for the car, together about
// 8.15 m.
TEST_F(ChaseController, ASpawnRadiusSmallerThanTheBusStillPutsTheCarClearOfIt) {
    load(R"({"name": "GM", "tag": "GM", "components": [{"type": "GameManager_CarvsCops", "_distanceFromTarget": 2,
             "_cops": ["Common", "Common"], "Buses": ["Bus0"]}]},)" + std::string(kStillBus),
         copTemplate("Common", 0, 0.f, 0.f));
    for (int i = 0; i < 20; ++i) gm().SpawnEnemy();
    ASSERT_EQ(cops().size(), 20u);
    for (chase::Police* p : cops()) {
        const float d = glm::length(p->transform().position() - find("Bus0")->transform.position());
        // The bus reaches 5.6 m from its origin, the car 2.5 m.
        EXPECT_GT(d, 8.f);
    }
    // The cars have speed 0, so a contact within these frames could only come from where they were
    // placed, and a touched bus would be switched off.
    frames(3);
    EXPECT_TRUE(find("Bus0")->activeSelf()) << "no car was put inside the bus";
}

// Each limit is tested on both sides, for example 119 and 120, so a comparison that is off by one
// shows up.
TEST_F(ChaseController, TheShareOfCommonCarsChangesAt50_120_200And400Points) {
    const struct {
        int score;
        double common;
    } cases[] = {{0, 1.0}, {49, 1.0}, {50, 0.9}, {119, 0.9}, {120, 0.8}, {199, 0.8}, {200, 0.7}, {399, 0.7},
                 {400, 0.5}};
    loadQuiet();
    for (const auto& c : cases) {
        gm()._score = c.score;
        int common = 0;
        const int draws = 4000;
        // This compares addresses, so GetCops has to hand out an element of the controller's own
        // list; a copy would never count as common.
        for (int i = 0; i < draws; ++i) common += gm().GetCops() == &gm()._cops[0];
        if (c.common == 1.0) {
            EXPECT_EQ(common, draws) << c.score;
        } else {
            // With 4000 draws the standard deviation is at most about 0.008, so 0.025 leaves room
            // for chance while still separating shares that lie 0.1 apart.
            EXPECT_NEAR(common / static_cast<double>(draws), c.common, 0.025) << c.score;
        }
    }
}

// Places chosen cars at chosen spots instead of waiting for the generator, so a collision comes
// about in a known way.
class ChaseCrashes : public ChaseController {
protected:
    // The controller's object is passed as parent because cops() searches there; a car without
    // that parent would be missed by the counts.
    void spawn(const std::string& name, eng::Vec3 at, float heading) {
        ASSERT_TRUE(eng::engine().instantiate(templateNamed(name), at, eng::fromEuler(eng::Vec3(0.f, heading, 0.f)),
                                              &gm().object()));
    }
    // Returns a copy of the list entry with that name. An unknown name gives a default-built
    // template, and with duplicates the last match wins.
    static eng::ObjectTemplate templateNamed(const std::string& name) {
        eng::ObjectTemplate t;
        for (const eng::ObjectTemplate& c : gm()._cops) {
            if (c.name == name) t = c;
        }
        return t;
    }
};

TEST_F(ChaseCrashes, TwoPoliceCarsThatCollideBothExplodeAndBothScore) {
    // Index 0 is worth 5 points and index 1 is worth 10, and both cars of a pair pay: 5 + 5, 5 +
    // 10 and 10 + 10.
    const struct {
        int a, b, points;
    } cases[] = {{0, 0, 10}, {0, 1, 15}, {1, 1, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        SetUp();
        // The templates are found through the controller's list.
        load(R"({"name": "GM", "tag": "GM", "components": [{"type": "GameManager_CarvsCops", "Buses": ["Bus0"],
                   "_cops": ["A", "B"], "_explosionFx": "Boom"}]},)" + std::string(kStillBus) + "," + chaseMenus(),
             copTemplate("A", c.a, 6.f, 0.f) + "," + copTemplate("B", c.b, 6.f, 0.f) +
                 R"(, {"name": "Boom", "components": [{"type": "ParticleSystem", "looping": false}]})");
        // The flag is set directly instead of through IsPlaying(true), so the two cars placed here
        // stay the only ones.
        gm()._isPlaying = true;
        // Keeps the score clock from adding points, so the total comes from the crash alone.
        gm()._timer = 1e9f;
        // The cars face each other 8 m apart with turning factor 0 and drive straight. Their boxes
        // are 4.6 m long, which leaves a gap of 3.4 m, and x = 100 keeps them well away from the
        // bus.
        spawn("A", eng::Vec3(100.f, 0.f, 96.f), 0.f);
        spawn("B", eng::Vec3(100.f, 0.f, 104.f), 180.f);
        ASSERT_EQ(cops().size(), 2u);
        seconds(1.5f);
        EXPECT_EQ(cops().size(), 0u);
        EXPECT_EQ(gm()._score, c.points);
        EXPECT_EQ(static_cast<int>(eng::engine().findObjectsOfType<eng::ParticleSystem>().size()), 2) << "two explosions";
        seconds(2.1f);
        EXPECT_EQ(eng::engine().findObjectsOfType<eng::ParticleSystem>().size(), 0u) << "gone 2 s later";
        TearDown();
    }
}

TEST_F(ChaseCrashes, APoliceCarTouchingTheBusEndsTheRunOnceAndTheRestVanishWithoutPoints) {
    load(R"({"name": "GM", "tag": "GM", "components": [{"type": "GameManager_CarvsCops", "Buses": ["Bus0"],
               "_cops": ["A", "B"], "_explosionFx": "Boom"}]},)" + std::string(kStillBus) + "," + chaseMenus(),
         copTemplate("A", 0, 8.f, 3.f) + "," + copTemplate("B", 1, 0.f, 0.f) +
             R"(, {"name": "Boom", "components": [{"type": "ParticleSystem", "looping": false}]})");
    chase::MenuManager& menus = *chase::MenuManager::instance;
    // Replaces the main menu with the HUD, the stack a started run has, so that the death menus
    // open from the right state.
    menus.CloseMenu();
    menus.OpenMenu(chase::MenuType::Gameplay);
    gm()._isPlaying = true;
    int deaths = 0;
    chase::PlayerMovement::OnPlayerDeath.subscribe([&] { ++deaths; });
    spawn("A", eng::Vec3(0.f, 0.f, 12.f), 180.f);
    // These two have speed 0 and stand far off, so they can neither reach the bus nor score; they
    // are there to show what happens to bystanders.
    spawn("B", eng::Vec3(60.f, 0.f, 60.f), 0.f);
    spawn("B", eng::Vec3(-60.f, 0.f, 60.f), 0.f);
    const int before = gm()._score;
    // Stops on the very frame the bus is switched off, so the checks below see the state before
    // the remaining cars have had another frame. 200 frames bound the wait.
    for (int i = 0; i < 200 && find("Bus0")->activeSelf(); ++i) frames(1);
    EXPECT_FALSE(find("Bus0")->activeSelf());
    EXPECT_TRUE(get<chase::PlayerMovement>("Bus0")->_isDeath);
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(gm()._isPlaying);
    EXPECT_EQ(gm()._score, before) << "the bus never earns points by being hit";
    // The first death offers the revive menu on top of the end screen.
    ASSERT_EQ(menus.stackSize(), 2);
    EXPECT_EQ(menus._menuStack[0]->Type(), chase::MenuType::EndScreen);
    EXPECT_EQ(menus.GetCurrentMenu(), chase::MenuType::ReviveMenu);
    frames(1);
    EXPECT_EQ(cops().size(), 0u) << "the others remove themselves on their next frame";
    EXPECT_EQ(eng::engine().findObjectsOfType<eng::ParticleSystem>().size(), 1u) << "only the car that hit exploded";
    seconds(3.f);
    EXPECT_EQ(gm()._score, before) << "no points while the end screen shows";
}

TEST_F(ChaseController, AContinueRevivesTheBusAtItsStartingSpeedAndKeepsTheScore) {
    loadQuiet(true);
    chase::MenuManager& menus = *chase::MenuManager::instance;
    chase::PlayerMovement& bus = *get<chase::PlayerMovement>("Bus0");
    bus._initialSpeed = 12.f;
    menus.CloseMenu();
    menus.OpenMenu(chase::MenuType::Gameplay);
    gm().IsPlaying(true);
    seconds(4.1f);
    const int score = gm()._score;
    // Differs from the starting speed of 12 set above, so the later check proves that the speed
    // was restored and not merely left alone.
    bus._moveSpeed = 0.f;  // it had run dry
    // Raising the event stands in for a crash. It does not switch the bus off by itself here, so
    // the test does that before continuing.
    chase::PlayerMovement::OnPlayerDeath.raise();
    EXPECT_EQ(menus.GetCurrentMenu(), chase::MenuType::ReviveMenu);
    bus.object().setActive(false);
    chase::ReviveMenu::continuegame.raise();
    EXPECT_EQ(menus.stackSize(), 1);
    EXPECT_EQ(menus.GetCurrentMenu(), chase::MenuType::Gameplay);
    EXPECT_TRUE(bus.object().activeSelf());
    EXPECT_FLOAT_EQ(bus._moveSpeed, 12.f);
    EXPECT_TRUE(gm()._isPlaying);
    EXPECT_EQ(gm()._score, score);
    seconds(0.9f);
    EXPECT_EQ(gm()._score, score) << "the generator's lead-in resets the clock";
    // 0.9 s and 0.3 s make 1.2 s since the continue, enough for one new point.
    seconds(0.3f);
    EXPECT_EQ(gm()._score, score + 1);
    // A second death in the same run goes straight to the game-over menu.
    chase::PlayerMovement::OnPlayerDeath.raise();
    EXPECT_EQ(menus.GetCurrentMenu(), chase::MenuType::Gameover);
}

}  // namespace
}  // namespace test
