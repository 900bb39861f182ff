// The runner's commands for the simulated ad network and the app's trips to the background.
#include "app/runner/runner.h"
#include "platform/system/ads.h"
#include "platform/core/engine.h"

namespace runner {
namespace {

// Each command gets two callbacks: the first fills err to refuse bad arguments, the second acts on
// them and reports success. The second repeats no checks, so the two must accept the same words.
void registerAdsCommands() {
    addCommand("ads",
               {[](const std::vector<Token>& a, std::string& err) {
                    const char* usage = "usage: ads fill on|off, or ads next reward|close|fail-open";
                    if (a.size() != 2) {
                        err = usage;
                    } else if (a[0].text == "fill") {
                        if (a[1].text != "on" && a[1].text != "off") err = usage;
                    } else if (a[0].text == "next") {
                        if (!eng::ads::nextShowFromName(a[1].text)) err = usage;
                    } else {
                        err = usage;
                    }
                },
                [](Runner&, const std::vector<Token>& a, std::string&) {
                    if (a[0].text == "fill") {
                        // Whatever is not "on" counts as off here; the first callback has already
                        // narrowed the word to those two.
                        eng::ads::settings().fill = a[1].text == "on";
                    } else {
                        // The result is dereferenced unchecked, which relies on the test of the
                        // same name in the first callback.
                        eng::ads::settings().next = *eng::ads::nextShowFromName(a[1].text);
                    }
                    return true;
                },
                "fill on|off | next reward|close|fail-open", "the simulated ad network fills load requests (or not); what the next full-screen ad shown does"});
    addCommand("app", {[](const std::vector<Token>& a, std::string& err) {
                           if (a.size() != 1 || (a[0].text != "pause" && a[0].text != "resume")) {
                               err = "usage: app pause|resume";
                           }
                       },
                       [](Runner&, const std::vector<Token>& a, std::string&) {
                           // "pause" passes true; "resume", the one other word let through, passes
                           // false.
                           eng::engine().applicationPause(a[0].text == "pause");
                           return true;
                       },
                       "pause|resume", "the app goes to the background and comes back"});
}

// The comma expression runs the registration during static initialization, so nothing has to call
// it by name.
const bool kRegistered = (registerAdsCommands(), true);

}  // namespace
}  // namespace runner
