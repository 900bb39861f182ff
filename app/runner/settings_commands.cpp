// The runner's checks of what the settings panel applies outside the scene: the engine's quality level and
// the listener's volume for all sound.
#include "app/runner/runner.h"
#include "platform/media/audio.h"
#include "platform/media/render.h"

#include <cmath>
#include <sstream>

namespace runner {
namespace {

// Compares as doubles and returns false for an operator it doesn't know, so an unlisted one fails
// the check instead of passing it.
bool compare(double have, const std::string& op, double want) {
    if (op == "==") return have == want;
    if (op == "!=") return have != want;
    // Allows for rounding: 0.7 stored as a float reads back as about 0.69999999, which fails ==
    // against 0.7 but lies well within 0.0001 of it.
    if (op == "~=") return std::fabs(have - want) <= 1e-4;
    return false;
}

// Leaves err untouched when the arguments fit. The checks below rely on this having run, since
// they index a[1] and a[2] freely and ignore parseNumber's result.
void usageOf(const std::vector<Token>& a, const char* what, const char* usage, std::string& err) {
    double d = 0;
    // The size test has to stay first, because the tests after it read three tokens.
    if (a.size() != 3 || a[0].text != what || (a[1].text != "==" && a[1].text != "!=" && a[1].text != "~=") ||
        !Runner::parseNumber(a[2].text, d)) {
        err = usage;
    }
}

void registerSettingsChecks() {
    addCommand("quality",
               {[](const std::vector<Token>& a, std::string& err) {
                    usageOf(a, "level", "usage: expect quality level ==|!= N", err);
                },
                [](Runner&, const std::vector<Token>& a, std::string& got) {
                    double want = 0;
                    Runner::parseNumber(a[2].text, want);
                    // Filled in before the comparison, so the actual value is reported whichever
                    // way the check goes.
                    got = "quality level " + std::to_string(eng::quality::level());
                    return compare(eng::quality::level(), a[1].text, want);
                },
                "level ==|!= N",
                "the engine quality level"},
               true);
    addCommand("listener",
               {[](const std::vector<Token>& a, std::string& err) {
                    usageOf(a, "volume", "usage: expect listener volume ==|!=|~= X", err);
                },
                [](Runner&, const std::vector<Token>& a, std::string& got) {
                    double want = 0;
                    Runner::parseNumber(a[2].text, want);
                    std::ostringstream s;
                    // A stream prints 0.5 as "0.5", where std::to_string would give "0.500000".
                    s << "listener volume " << eng::AudioListener::volume();
                    got = s.str();
                    return compare(eng::AudioListener::volume(), a[1].text, want);
                },
                "volume ==|!=|~= X",
                "the volume of all sound"},
               true);
}

// The comma runs the registration and then yields true, which gives the constant a value to hold.
const bool kRegistered = (registerSettingsChecks(), true);

}  // namespace
}  // namespace runner
