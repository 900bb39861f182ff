// Runner commands that tell what a player would see: `say "TEXT"` prints a line
// of narration; `show` prints the scene, the screens on display, the cash and
// level progress, and the analytics events sent since the last `show`.
#include "app/runner/runner.h"
#include "platform/system/analytics.h"
#include "platform/core/engine.h"
#include "platform/core/prefs.h"
#include "platform/ui/ui.h"
#include "state/keys.h"

#include <cstdio>
#include <ostream>

namespace runner {
namespace {

// Index of the first analytics event that `show` has not printed yet. It is kept apart from the
// runner's `eventCursor`, so printing events here does not move the position of the `event` check.
size_t g_eventsShown = 0;

// Whether the object draws anything a player sees: active, its canvases switched on and not faded out.
bool onDisplay(const eng::SceneObject* o) {
    if (!o->activeInHierarchy()) return false;
    float alpha = 1.f;
    for (const eng::SceneObject* up = o; up; up = up->parent()) {
        if (const eng::Canvas* c = up->getComponent<eng::Canvas>(); c && !c->enabled()) return false;
        if (const eng::CanvasGroup* g = up->getComponent<eng::CanvasGroup>(); g && g->enabled()) {
            alpha *= g->alpha();
            if (g->ignoreParentGroups) break;
        }
    }
    return alpha > 0.01f;
}

// The panels on display: the children of every canvas a player sees, by name (a menu whose canvas is switched off
// or faded out is not on display, whatever its objects' flags).
void collectScreens(eng::SceneObject* o, std::string& out) {
    if (!o->activeInHierarchy()) return;
    if (o->getComponent<eng::Canvas>()) {
        if (!onDisplay(o)) return;
        for (eng::SceneObject* ch : o->children()) {
            if (!onDisplay(ch)) continue;
            if (!out.empty()) out += ", ";
            out += ch->name;
        }
        return;
    }
    for (eng::SceneObject* ch : o->children()) collectScreens(ch, out);
}

const bool kRegistered = [] {
    addCommand("say", {[](const std::vector<Token>& a, std::string& err) {
                           if (a.size() != 1 || !a[0].quoted) err = "usage: say \"TEXT\"";
                       },
                       [](Runner& r, const std::vector<Token>& a, std::string&) {
                           // Sent on at once: a program reading the run's output through a pipe sees each line
                           // as it happens.
                           r.out() << a[0].text << '\n' << std::flush;
                           return true;
                       },
                       "\"TEXT\"", "print a line of narration"});
    addCommand("show", {[](const std::vector<Token>& a, std::string& err) {
                            if (!a.empty()) err = "usage: show";
                        },
                        [](Runner& r, const std::vector<Token>&, std::string&) {
                            std::string screens;
                            for (eng::SceneObject* root : eng::engine().roots()) collectScreens(root, screens);
                            auto& p = eng::prefs();
                            char head[64];
                            std::snprintf(head, sizeof head, "  [%7.2f s] ", eng::engine().realTime());
                            r.out() << head << "scene " << eng::engine().activeSceneName() << " | screens: "
                                    << (screens.empty() ? "-" : screens) << '\n';
                            r.out() << "               cash " << p.getInt(keys::kCash) << " | unlocked city "
                                    << p.getInt(keys::kCityLevel) << ", off-road " << p.getInt(keys::kOffroadLevel)
                                    << ", parking " << p.getInt(keys::kParkingLevel);
                            const auto events = eng::analytics::events();
                            if (g_eventsShown > events.size()) g_eventsShown = 0;
                            if (g_eventsShown < events.size()) {
                                r.out() << " | events sent:";
                                for (size_t i = g_eventsShown; i < events.size(); ++i) r.out() << ' ' << events[i].name;
                            }
                            g_eventsShown = events.size();
                            r.out() << '\n';
                            return true;
                        },
                        "", "print the scene, the panels shown, cash, progress and the events sent since the last show"});
    return true;
}();

}  // namespace
}  // namespace runner
