// Runner commands that drive the player's bus: its pedals and steering, and
// putting it somewhere.
#include "app/runner/runner.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/core/registry.h"
#include "platform/physics/vehicle.h"

#include <cstdlib>
#include <set>

namespace runner {
namespace {

// The bus of GameManager.Player when the scene has one, else the first active car controller.
eng::CarController* playersBus(std::string& err) {
    // Player is read through the class's registered field table, so the lookup depends on the
    // field's name and not on a GameManager type. A missing manager, field, reference or
    // CarController on the player is no error here: each falls through to the search below.
    if (eng::Component* gm = eng::engine().findComponentByName("GameManager")) {
        const eng::FieldInfo* f = gm->classInfo().field("Player");
        if (f && f->object) {
            // The -1 stands for no list index, the same value a path segment without [K] carries
            // in field_paths.cpp.
            if (eng::SceneObject* player = f->object(gm, -1)) {
                if (auto* car = player->getComponent<eng::CarController>()) return car;
            }
        }
    }
    if (auto* car = dynamic_cast<eng::CarController*>(eng::engine().findComponentByName("CarController"))) return car;
    err = "no player's bus: no GameManager.Player with a CarController and no active CarController";
    return nullptr;
}

// One row ties a script word to its allowed range, both ends included, and to the input it sets.
// The checker and the runner below both read the table, so a word they accept and the field it
// writes cannot drift apart.
struct Control {
    const char* name;
    float lo;
    float hi;
    // A pointer to member says which float of a controller is meant, not whose; it needs a car,
    // through car->*, before it can be written.
    float eng::CarController::*input;
};

const Control kControls[] = {
    {"throttle", 0.f, 1.f, &eng::CarController::throttleInput},
    {"brake", 0.f, 1.f, &eng::CarController::brakeInput},
    {"steer", -1.f, 1.f, &eng::CarController::steerInput},
};

// Matches the whole word exactly, case included. The result points into the static table, so it
// stays valid; null means the word is no control.
const Control* control(const std::string& name) {
    for (const Control& c : kControls) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

// Initialising this constant runs the lambda, and that is what adds the commands. For both
// commands the first function checks the words and the second acts on them, relying on what the
// first accepted.
const bool kRegistered = [] {
    addCommand("drive", {[](const std::vector<Token>& a, std::string& err) {
                             const char* usage = "usage: drive [throttle T] [steer S] [brake B] (at least one)";
                             // Words come in pairs, so an even, non-zero count guarantees that a[i
                             // + 1] exists in the loop. "throttle 1 steer" has three words and
                             // stops here.
                             if (a.empty() || a.size() % 2 != 0) {
                                 err = usage;
                                 return;
                             }
                             std::set<std::string> seen;
                             for (size_t i = 0; i < a.size(); i += 2) {
                                 const Control* c = a[i].quoted ? nullptr : control(a[i].text);
                                 double v = 0;
                                 // The order of these tests matters: the later branches
                                 // dereference c, and the range test needs the v that parseNumber
                                 // filled. "steer -1.5" passes the name, repeat and number tests
                                 // and fails on -1.5 < -1, while "steer -1" is accepted.
                                 if (!c) {
                                     err = "unknown control \"" + a[i].text + "\"; " + usage;
                                 } else if (!seen.insert(a[i].text).second) {
                                     err = std::string(c->name) + " is given twice";
                                 } else if (a[i + 1].quoted || !Runner::parseNumber(a[i + 1].text, v)) {
                                     err = "bad number \"" + a[i + 1].text + "\"";
                                 } else if (v < c->lo || v > c->hi) {
                                     err = std::string(c->name) + " must be within " + eng::Value(c->lo).describe() +
                                           " .. " + eng::Value(c->hi).describe();
                                 }
                                 // Stops at the first bad pair, so a later one cannot replace its
                                 // message.
                                 if (!err.empty()) return;
                             }
                         },
                         [](Runner&, const std::vector<Token>& a, std::string& err) {
                             eng::CarController* car = playersBus(err);
                             if (!car) return false;
                             // Written as the game writes them, they hold until something changes them.
                             for (size_t i = 0; i < a.size(); i += 2) {
                                 // The checker has already matched every name, so control() is not
                                 // tested for null here. "throttle 0.5 steer -1" writes those two
                                 // inputs and leaves brakeInput as it was.
                                 car->*(control(a[i].text)->input) = std::strtof(a[i + 1].text.c_str(), nullptr);
                             }
                             return true;
                         },
                         "[throttle T] [steer S] [brake B]", "the vehicle controls of the player's bus (any subset, in any order)"});
    addCommand("teleport", {[](const std::vector<Token>& a, std::string& err) {
                                if (a.size() != 1 || a[0].text.empty()) err = "usage: teleport PATH";
                            },
                            [](Runner& r, const std::vector<Token>& a, std::string& err) {
                                // The place and the bus are both found before anything moves, so a
                                // failure of either lookup leaves the bus where it was.
                                eng::SceneObject* place = r.resolve(a[0].text, err);
                                if (!place) return false;
                                eng::CarController* car = playersBus(err);
                                if (!car) return false;
                                const eng::Vec3 p = place->transform.position();
                                const eng::Quat q = place->transform.rotation();
                                // A car with a Rigidbody is moved through the body, position and
                                // rotation in one call; the transform is set directly only when
                                // there is no body.
                                if (auto* body = car->object().getComponent<eng::Rigidbody>()) {
                                    body->teleport(p, q);
                                } else {
                                    car->transform().setPosition(p);
                                    car->transform().setRotation(q);
                                }
                                return true;
                            },
                            "PATH", "put the player's bus on the position and rotation of that object, at rest"});
    return true;
}();

}  // namespace
}  // namespace runner
