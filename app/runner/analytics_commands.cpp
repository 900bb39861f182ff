// The runner's `event "NAME"` check: holds when the analytics service received an
// event of that name since the previous `event` check that held; and `no event
// "NAME"`, which holds when none came since then (the next check reads on after it).
#include "app/runner/runner.h"
#include "platform/system/analytics.h"

#include <cstddef>
#include <string>
#include <vector>

namespace {

void registerEventCheck() {
    runner::CommandSpec spec;
    spec.validate = [](const std::vector<runner::Token>& a, std::string& err) {
        if (a.size() != 1 || !a[0].quoted) err = "usage: event \"NAME\"";
    };
    spec.run = [](runner::Runner& r, const std::vector<runner::Token>& a, std::string& got) {
        // The service forgets its events on clear(); start again from the first one then.
        std::size_t& cursor = r.eventCursor();
        if (cursor > eng::analytics::eventCount()) cursor = 0;
        const std::vector<eng::analytics::Event> fresh = eng::analytics::eventsSince(cursor);
        for (const eng::analytics::Event& e : fresh) {
            if (e.name == a[0].text) {
                cursor += fresh.size();
                return true;
            }
        }
        got = "no such event among " + std::to_string(fresh.size()) + " new events";
        constexpr std::size_t kShown = 5;
        for (std::size_t i = 0; i < fresh.size() && i < kShown; ++i) got += (i == 0 ? ": " : ", ") + fresh[i].name;
        if (fresh.size() > kShown) got += ", ...";
        return false;
    };
    spec.usage = "\"NAME\"";
    spec.help = "the analytics service received an event of that name since the previous event check";
    runner::addCommand("event", std::move(spec), /*check=*/true);

    runner::CommandSpec none;
    none.validate = [](const std::vector<runner::Token>& a, std::string& err) {
        if (a.size() != 1 || !a[0].quoted) err = "usage: no event \"NAME\"";
    };
    none.run = [](runner::Runner& r, const std::vector<runner::Token>& a, std::string& got) {
        std::size_t& cursor = r.eventCursor();
        if (cursor > eng::analytics::eventCount()) cursor = 0;
        const std::vector<eng::analytics::Event> fresh = eng::analytics::eventsSince(cursor);
        cursor += fresh.size();
        for (const eng::analytics::Event& e : fresh) {
            if (e.name == a[0].text) {
                got = "\"" + e.name + "\" at " + std::to_string(e.time) + " s";
                return false;
            }
        }
        return true;
    };
    none.usage = "\"NAME\"";
    none.help = "no event of that name since the previous event check";
    runner::addCommand("no event", std::move(none), /*check=*/true);
}

const bool kRegistered = (registerEventCheck(), true);

}  // namespace
