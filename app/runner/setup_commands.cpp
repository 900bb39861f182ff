// The runner's set-up of the device and the app: the device's memory size,
// the simulated analytics service's failures, a restart of the app on the
// same data folder, and the statics of the vehicle package and the audio
// listener that `static` sets and checks.
#include "app/runner/app.h"
#include "app/runner/script_support.h"
#include "platform/system/analytics.h"
#include "platform/media/audio.h"
#include "platform/media/render.h"
#include "platform/media/scene_render_settings.h"
#include "platform/physics/vehicle.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace runner {
namespace {

// Guards the cast to int of a number from a script. 2.5 fails because its floor is 2, NaN fails
// because it never equals itself, and infinity fails the size limit. The limit of 1e9 lies below
// the largest 32-bit int, 2147483647, so the cast can't overflow.
bool wholeNumber(const eng::Value& v) {
    return v.isNumber() && std::floor(v.asNumber()) == v.asNumber() && std::fabs(v.asNumber()) <= 1e9;
}

// Adds one entry for each static: a name, a getter, a setter and a text. The getters read the live
// value at each call, so a change made by the game shows too. A setter tests the value's type
// first and returns false without changing anything when it doesn't fit.
void registerStatics() {
    extraStatics().push_back({"automaticGear", [] { return eng::Value(eng::VehiclePackage::automaticGear); },
                              [](const eng::Value& v) {
                                  if (!v.isBool()) return false;
                                  eng::VehiclePackage::automaticGear = v.asBool();
                                  return true;
                              },
                              "VehiclePackage.automaticGear"});
    extraStatics().push_back({"mobileControlScheme", [] { return eng::Value(eng::VehiclePackage::mobileControlScheme); },
                              [](const eng::Value& v) {
                                  if (!wholeNumber(v)) return false;
                                  // Goes through the setter, not the field that the getter reads,
                                  // so whatever the setter does besides storing happens here as
                                  // well.
                                  eng::VehiclePackage::setMobileController(static_cast<int>(v.asNumber()));
                                  return true;
                              },
                              "VehiclePackage.mobileControlScheme"});
    // The running game's fog and ambient light, as the weathers and scenes leave them.
    extraStatics().push_back({"fog", [] { return eng::Value(eng::renderSettings().fog); },
                              [](const eng::Value& v) {
                                  if (!v.isBool()) return false;
                                  // renderSettings() is called inside the lambda each time. A
                                  // reference taken at registration would tie the entry to the
                                  // settings as they were at start-up.
                                  eng::renderSettings().fog = v.asBool();
                                  return true;
                              },
                              ""});
    extraStatics().push_back({"fogDensity", [] { return eng::Value(eng::renderSettings().fogDensity); },
                              [](const eng::Value& v) {
                                  if (!v.isNumber()) return false;
                                  // Scripts hold numbers as doubles, so a density read back may
                                  // differ from the script's decimal in the last digits.
                                  eng::renderSettings().fogDensity = static_cast<float>(v.asNumber());
                                  return true;
                              },
                              ""});
    // Both colours share one getter and setter, with a pointer to member choosing the field. The
    // two pairs have to be of one type for the braced list to compile, so another entry here must
    // also be an eng::Color of RenderSettings.
    for (auto entry : {std::pair{"fogColor", &eng::RenderSettings::fogColor},
                       std::pair{"ambientLight", &eng::RenderSettings::ambientLight}}) {
        // Named copies, not structured bindings: clang (the fuzz build) cannot capture those yet.
        const char* name = entry.first;
        eng::Color eng::RenderSettings::*member = entry.second;
        // The member pointer is captured by value, because the lambdas outlive this loop.
        extraStatics().push_back({name, [member] {
                                      const eng::Color c = eng::renderSettings().*member;
                                      // Hands out four numbers, a form the setter also takes, so a
                                      // colour that was read can be set again unchanged.
                                      return eng::Value(eng::ValueList{c.r, c.g, c.b, c.a});
                                  },
                                  [member](const eng::Value& v) {
                                      if (!v.isList() || (v.asList().size() != 3 && v.asList().size() != 4)) return false;
                                      // Alpha starts at 1, so a list of three gives an opaque
                                      // colour: 0.5, 0.6, 0.7 becomes (0.5, 0.6, 0.7, 1). A fourth
                                      // number replaces it.
                                      float f[4] = {0.f, 0.f, 0.f, 1.f};
                                      for (size_t i = 0; i < v.asList().size(); ++i) {
                                          // The parts are gathered in f first, so a wrong item
                                          // late in the list leaves the old colour whole.
                                          if (!v.asList()[i].isNumber()) return false;
                                          f[i] = static_cast<float>(v.asList()[i].asNumber());
                                      }
                                      eng::renderSettings().*member = eng::Color(f[0], f[1], f[2], f[3]);
                                      return true;
                                  },
                                  ""});
    }
    extraStatics().push_back({"listenerVolume", [] { return eng::Value(eng::AudioListener::volume()); },
                              [](const eng::Value& v) {
                                  if (!v.isNumber()) return false;
                                  eng::AudioListener::setVolume(static_cast<float>(v.asNumber()));
                                  return true;
                              },
                              "AudioListener.volume"});
}

// Ties the word a script writes to the status it selects.
struct DependencyName {
    const char* name;
    eng::analytics::DependencyStatus status;
};
// Read both when `analytics check` is validated and when it runs, so a new row is accepted and
// acted on together. The usage texts list the words separately and need the same addition.
const DependencyName kDependencyNames[] = {
    {"available", eng::analytics::DependencyStatus::Available},
    {"update-required", eng::analytics::DependencyStatus::UpdateRequired},
    {"unavailable", eng::analytics::DependencyStatus::Unavailable},
};

// Each command has a check of its arguments and an action. The check accepts by leaving err empty,
// and the action then reads its tokens without testing them again.
void registerCommands() {
    addCommand("device", {[](auto& a, auto& err) {
                              needArgs(a, 2, 2, "device memory MB", err);
                              // a[0] is read only once needArgs has found two arguments. Testing
                              // err before each step also keeps the first message from being
                              // overwritten.
                              if (err.empty() && a[0].text != "memory") err = "usage: device memory MB";
                              if (err.empty()) needInt(a[1], 1, 1024 * 1024, err);
                          },
                          [](Runner&, auto& a, auto&) {
                              // atoi reports no errors, so this leans on needInt having limited
                              // the text to 1 through 1048576.
                              eng::device::setMemoryMB(std::atoi(a[1].text.c_str()));
                              return true;
                          },
                          "memory MB", "the device's memory size in megabytes, as the game reads it (default 4096)"});
    addCommand("analytics",
               {[](auto& a, auto& err) {
                    const char* usage =
                        "usage: analytics fail on|off | analytics check available|update-required|unavailable | analytics "
                        "check error \"MESSAGE\"";
                    // An early return means the form is valid; whatever matches none of them falls
                    // through to the usage message.
                    if (a.size() == 2 && a[0].text == "fail" && (a[1].text == "on" || a[1].text == "off")) return;
                    if (a.size() == 2 && a[0].text == "check") {
                        for (const DependencyName& d : kDependencyNames) {
                            if (a[1].text == d.name) return;
                        }
                    }
                    // The message has to be quoted. `check error` without one has two tokens,
                    // finds no row in the table above and gets the usage message.
                    if (a.size() == 3 && a[0].text == "check" && a[1].text == "error" && a[2].quoted) return;
                    err = usage;
                },
                [](Runner&, auto& a, auto&) {
                    if (a[0].text == "fail") {
                        eng::analytics::setFailSends(a[1].text == "on");
                        return true;
                    }
                    if (a[1].text == "error") {
                        // An empty message is replaced by a fixed text, so this call is never
                        // given an empty one.
                        eng::analytics::setDependencyCheckError(a[2].text.empty() ? "dependency check failed" : a[2].text);
                        return true;
                    }
                    // Resets the error text before choosing a status, so that a message from an
                    // earlier `check error` isn't carried along with it.
                    eng::analytics::setDependencyCheckError("");
                    for (const DependencyName& d : kDependencyNames) {
                        // One row matches, because the check admitted only words from this table
                        // once "fail" and "error" are set aside.
                        if (a[1].text == d.name) eng::analytics::setDependencyStatus(d.status);
                    }
                    return true;
                },
                "fail on|off | check available|update-required|unavailable | check error \"MESSAGE\"",
                "analytics sends fail (or not); what the next dependency checks report"});
    addCommand("restart", {[](auto& a, auto& err) { needArgs(a, 0, 0, "restart", err); },
                           [](Runner& r, auto&, auto& err) {
                               // On failure err carries the reason from app::restart, and the
                               // scene is left unsettled because the restart did not succeed.
                               if (!app::restart(err)) return false;
                               r.settleScene();
                               return true;
                           },
                           "",
                           "quit as a player would and start again at build index 0 on the same data folder"});
}

// The commas run the two registrations from left to right during static initialization.
const bool kRegistered = (registerStatics(), registerCommands(), true);

}  // namespace
}  // namespace runner
