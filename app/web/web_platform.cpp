/*
 * Links the game to the page's JavaScript, above all to keep the saved game in IndexedDB.
 * mountSave stores its callback and starts an asynchronous read, at whose end JavaScript calls
 * busgame_web_started to run that callback. From then on afterFrame compares the store's save
 * count with the last one it handled and starts a write when they differ; busgame_web_synced ends
 * the write and starts another if one was requested meanwhile. The exported functions at the end
 * are the page's way in, for these two signals as well as for input and the play test's probe.
 */
#include "app/web/web_platform.h"

#include "app/desktop/ads_overlay.h"
#include "app/desktop/bindings.h"
#include "app/desktop/controls.h"
#include "app/desktop/desktop.h"
#include "app/desktop/widget_tree.h"
#include "app/runner/autopilot.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/prefs.h"
#include "platform/media/input.h"
#include "platform/media/speech.h"
#include "platform/physics/vehicle.h"
#include "platform/system/ads.h"
#include "platform/ui/button.h"
#include "platform/ui/pointer_trigger.h"
#include "state/keys.h"

#include <SDL.h>
#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <utility>

namespace web {
namespace {

// Holds mountSave's callback until the read ends, since JavaScript comes back through an exported
// function that takes no arguments.
std::function<void()>& started() {
    static std::function<void()> f;
    return f;
}

// At most one write runs at a time; requests made during it are merged into one more.
struct SaveSync {
    std::uint64_t written = 0;  // the store's save count last written to IndexedDB
    bool running = false;
    // a save came during the running write, so another must follow
    bool again = false;
};

SaveSync& sync() {
    static SaveSync s;
    return s;
}

// Call only when no write is running. Clearing `again` here is right because this write takes in
// the files as they are now; a later save sets it again.
void startSync() {
    sync().running = true;
    sync().again = false;
    EM_ASM({
        FS.syncfs(
            false, function(err) {
                // A failure is only logged, and the completion call below still follows. Without
                // that call `running` would stay true and no later save would be written.
                if (err) console.warn("busgame: the saved game was not written to IndexedDB: " + err);
                Module._busgame_web_synced();
            });
    });
}

// The text last seen from the speaker, kept so that a line isn't started anew each frame.
std::string spoken;

}  // namespace

// Returns before the read has finished, so work that needs the saved game belongs in `then`. The
// folder is created here, and creating it a second time would throw, so call this once.
void mountSave(std::function<void()> then) {
    started() = std::move(then);
    EM_ASM(
        {
            const dir = UTF8ToString($0);
            FS.mkdir(dir);
            FS.mount(IDBFS, {}, dir);
            FS.syncfs(
                true, function(err) {
                    // The game starts even when the read fails, with whatever the folder holds.
                    if (err) console.warn("busgame: the saved game could not be read from IndexedDB: " + err);
                    Module._busgame_web_started();
                });
        },
        kSaveDir);
}

void afterFrame() {
    const std::uint64_t saves = eng::prefs().saveCount();
    if (saves != sync().written) {
        // Recorded when the write is requested, not when it ends. If the count goes from 7 to 8
        // and then 9 during a write, both changes set `again`, and a single further write covers
        // them.
        sync().written = saves;
        if (sync().running) {
            sync().again = true;
        } else {
            startSync();
        }
    }
    eng::speech::Speaker& speaker = eng::speech::speaker();
    if (speaker.lastText() != spoken) {
        spoken = speaker.lastText();
        // An empty text is remembered but not spoken, and leaves current speech alone. It also
        // lets the same line be spoken again after it. A new line cancels the one in progress, so
        // speech doesn't lag behind the game.
        if (!spoken.empty()) {
            EM_ASM(
                {
                    if (!window.speechSynthesis) return;
                    window.speechSynthesis.cancel();
                    window.speechSynthesis.speak(new SpeechSynthesisUtterance(UTF8ToString($0)));
                },
                spoken.c_str());
        }
    }
}

// Does nothing on a page that doesn't define Module.showStopped.
void showStopped(const std::string& why) {
    EM_ASM(
        {
            if (Module.showStopped) Module.showStopped(UTF8ToString($0));
        },
        why.c_str());
}

}  // namespace web

extern "C" {

// The callback is taken out of its store before it runs, so a second call finds nothing and can't
// start the game twice.
EMSCRIPTEN_KEEPALIVE void busgame_web_started() {
    if (auto f = std::exchange(web::started(), {})) f();
}

// `running` is cleared first, then set again by startSync if a save came in meanwhile.
EMSCRIPTEN_KEEPALIVE void busgame_web_synced() {
    web::sync().running = false;
    if (web::sync().again) web::startSync();
}

// The browser's back button and the phone's back key: the game's Escape.
EMSCRIPTEN_KEEPALIVE void busgame_web_back() {
    // Down comes before up, making one full key press, and the state field has to agree with the
    // event type. The events join SDL's queue and are handled when it is next read.
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SDLK_AC_BACK;
        e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
        if (SDL_Window* w = SDL_GL_GetCurrentWindow()) e.key.windowID = SDL_GetWindowID(w);
        SDL_PushEvent(&e);
    }
}

// The device's pull of gravity in the screen's axes, in g (x right, y up, z out of the screen).
EMSCRIPTEN_KEEPALIVE void busgame_web_tilt(float x, float y, float z) { eng::input::setTilt(eng::Vec3(x, y, z)); }

// Whether the player drives by tilting (the page asks for the motion sensors then, where a browser asks).
EMSCRIPTEN_KEEPALIVE int busgame_web_wants_tilt() { return eng::VehiclePackage::mobileControlScheme == 1 ? 1 : 0; }

// What the play test reads: the scene, the controls a finger could press with their rectangles (points from the
// top-left corner), whether a full-screen ad is up and where it closes, and the route autopilot's advice, which
// the first call switches on (advice only: the test's touches drive).
EMSCRIPTEN_KEEPALIVE const char* busgame_web_probe() {
    // Static so that the returned pointer outlives the call; the next call overwrites the text, so
    // the caller must copy it first.
    static std::string text;
    runner::Autopilot& bot = runner::Autopilot::get();
    if (!bot.advisory) {
        // Set before the autopilot is enabled, so that it is never switched on here in a mode that
        // drives.
        bot.advisory = true;
        bot.setEnabled(true);
    }
    // Without a current window the size stays 0 by 0.
    int w = 0, h = 0;
    if (SDL_Window* win = SDL_GL_GetCurrentWindow()) SDL_GetWindowSize(win, &w, &h);
    const eng::Vec2 size(static_cast<float>(w), static_cast<float>(h));
    const std::vector<desktop::Widget> widgets =
        desktop::collectWidgets(desktop::CanvasScale(size, desktop::kBannerStrip));
    nlohmann::json out;
    out["scene"] = eng::engine().activeSceneName();
    out["window"] = {w, h};
    auto rect = [](const desktop::ScreenRect& r) { return nlohmann::json{r.min.x, r.min.y, r.max.x, r.max.y}; };
    nlohmann::json buttons = nlohmann::json::array();
    // The buttons come without rectangles, so each is matched to its widget by object; one with no
    // widget in the list is left out.
    for (const eng::Button* b : desktop::pressableButtons(widgets)) {
        for (const desktop::Widget& wd : widgets) {
            if (wd.object == &b->object()) buttons.push_back({{"path", wd.object->path()}, {"rect", rect(wd.rect)}});
        }
    }
    out["buttons"] = buttons;
    nlohmann::json holds = nlohmann::json::array();
    for (const desktop::Widget& wd : widgets) {
        const eng::PointerTrigger* t = wd.object->getComponent<eng::PointerTrigger>();
        const eng::DrivingControl* c = wd.object->getComponent<eng::DrivingControl>();
        // Unusable parts are set to null, so one usable part is enough to list the widget. With
        // both it appears once, with a role; a trigger alone has no role. The wheel is not listed
        // as a control to hold.
        if (c && (!c->enabled() || c->role == eng::DrivingControlRole::Wheel)) c = nullptr;
        if (t && (!t->enabled() || !t->canPress())) t = nullptr;
        if (!t && !c) continue;
        nlohmann::json hold = {{"path", wd.object->path()}, {"rect", rect(wd.rect)}};
        if (c) hold["role"] = eng::FieldTraits<eng::DrivingControlRole>::name(c->role);
        holds.push_back(hold);
    }
    out["holds"] = holds;
    // The driving controls held down now: a pedal and an arrow at once are two fingers.
    nlohmann::json pressed = nlohmann::json::array();
    for (const eng::DrivingControl* c : eng::DrivingControl::active()) {
        if (c->pressed) pressed.push_back(eng::FieldTraits<eng::DrivingControlRole>::name(c->role));
    }
    out["pressed"] = pressed;
    out["ad"] = eng::ads::showing().has_value();
    // Written whether or not an ad is up, so "ad" has to be read first.
    out["adClose"] = rect(desktop::AdsOverlay::closeButton(size));
    out["driving"] = desktop::Controls::drivenBus() != nullptr;
    const runner::Autopilot::Advice& a = bot.advice();
    out["advice"] = {{"throttle", a.throttle},
                     {"brake", a.brake},
                     {"steer", a.steer},
                     {"speed", a.speed},
                     {"startEngine", a.startEngine},
                     {"gearUp", a.gearUp},
                     {"state", runner::Autopilot::stateName(bot.state())}};
    out["timeScale"] = eng::engine().timeScale;
    out["cash"] = eng::prefs().getInt(keys::kCash, -1);
    out["cityLevel"] = eng::prefs().getInt(keys::kCityLevel, -1);
    // The same counter that afterFrame watches.
    out["saves"] = eng::prefs().saveCount();
    out["touches"] = eng::input::touchCount();
    out["layout"] = desktop::layoutReport(size);
    text = out.dump();
    return text.c_str();
}

}  // extern "C"
