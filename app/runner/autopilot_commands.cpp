// The runner's `autopilot on|off` and its checks: `expect autopilot STATE`
// (off, no level, waiting, driving, arrived — "no level" quoted) and
// `expect autopilot offset OP D`, the farthest the bus has been from the
// level's route while the bot drove it.
#include "app/runner/autopilot.h"
#include "app/runner/runner.h"
#include "app/runner/script_support.h"

#include <cstdlib>

namespace runner {
namespace {

// Registers two entries under one name while the program's statics are initialised: the `autopilot
// on|off` command and, with the trailing true, the check that scripts write after `expect`. Each
// entry pairs a validator, which looks only at the words and fills err, with an action that
// indexes those words without testing them again, so the validator has to accept a line first.
// Both meet in the one bot behind Autopilot::get(): the command switches it, the check reads its
// state and worst offset.
const bool kRegistered = [] {
    addCommand("autopilot", {[](const std::vector<Token>& a, std::string& err) {
                                 if (a.size() != 1 || a[0].quoted || (a[0].text != "on" && a[0].text != "off")) {
                                     err = "usage: autopilot on|off";
                                 }
                             },
                             [](Runner&, const std::vector<Token>& a, std::string&) {
                                 Autopilot::get().setEnabled(a[0].text == "on");
                                 return true;
                             },
                             "on|off", "a driver bot drives the player's bus along the level's route to each of its stops"});
    addCommand(
        "autopilot",
        {[](const std::vector<Token>& a, std::string& err) {
             const char* usage =
                 "usage: autopilot off|\"no level\"|waiting|driving|arrived|flying, or autopilot offset OP D";
             // Three words can only be the offset form; d is thrown away here, because only
             // whether the number parses matters.
             if (a.size() == 3 && a[0].text == "offset") {
                 double d = 0;
                 if (!isOrderOp(a[1].text) || a[2].quoted || !Runner::parseNumber(a[2].text, d)) err = usage;
                 return;
             }
             if (a.size() != 1) {
                 err = usage;
                 return;
             }
             for (auto s : {Autopilot::State::Off, Autopilot::State::NoLevel, Autopilot::State::Waiting,
                            Autopilot::State::Driving, Autopilot::State::Arrived, Autopilot::State::Flying}) {
                 // Accepts exactly the names the check later reports in got; `no level` needs its
                 // quotes to count as one word.
                 if (a[0].text == Autopilot::stateName(s)) return;
             }
             err = usage;
         },
         [](Runner&, const std::vector<Token>& a, std::string& got) {
             const Autopilot& bot = Autopilot::get();
             if (a.size() == 3) {
                 got = "offset " + std::to_string(bot.worstOffset());
                 return compareExactly(bot.worstOffset(), a[1].text, std::strtod(a[2].text.c_str(), nullptr));
             }
             got = Autopilot::stateName(bot.state());
             return a[0].text == got;
         },
         "off|\"no level\"|waiting|driving|arrived | offset OP D", "what the autopilot is doing; the farthest (m) the bus has been from the route"},
        true);
    return true;
}();

}  // namespace
}  // namespace runner
