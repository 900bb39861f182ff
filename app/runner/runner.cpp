/*
 * Plays a text script against the game engine: each line is cut into tokens and checked against a
 * table of commands or checks, and once the whole script has passed, the lines run in order. The
 * tables are filled during static initialisation, here and by other source files through
 * addCommand and addStaticService. Commands and checks find their targets through Runner::resolve
 * and Runner::component, and advance the game through Runner::frames. Comparisons meet in
 * compareValues and compareNumbers. The frame step, the log cursor and the scene-swap flag carry
 * over from line to line, so the order of lines matters.
 */
#include "app/runner/runner.h"

#include "app/runner/app.h"
#include "app/runner/script_support.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/system/main_thread.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/ui/ui.h"
#include "state/handover.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <ostream>
#include <sstream>
#include <utility>

namespace runner {

namespace {

// The map is built at the first call. Registrations run during static initialisation, whose order
// across source files is not fixed, so a plain global could be used before it exists. Being a
// std::map, it also gives the help text its alphabetical order.
std::map<std::string, CommandSpec>& commands() {
    static std::map<std::string, CommandSpec> c;
    return c;
}

// Kept apart from the commands so that one word can be both: `static` writes a value and `expect
// static` compares it.
std::map<std::string, CommandSpec>& checks() {
    static std::map<std::string, CommandSpec> c;
    return c;
}

std::map<std::string, std::vector<StaticOperation>>& staticServices() {
    static std::map<std::string, std::vector<StaticOperation>> s;
    return s;
}

// Gives null for an unknown service as well as for an unknown operation; `call` relies on that to
// tell its service form from its path form. The pointer leads into the registered list and is good
// until that service is registered again.
const StaticOperation* staticOperation(const std::string& service, const std::string& op) {
    auto it = staticServices().find(service);
    if (it == staticServices().end()) return nullptr;
    for (const StaticOperation& o : it->second) {
        if (o.name == op) return &o;
    }
    return nullptr;
}

// Rebuilds a line for a failure message. The quotes are put back so that text and numbers can be
// told apart, but backslashes the tokenizer resolved are not.
std::string joinTokens(const std::vector<Token>& t, size_t from = 0) {
    std::string s;
    for (size_t i = from; i < t.size(); ++i) {
        if (i > from) s += ' ';
        s += t[i].quoted ? "\"" + t[i].text + "\"" : t[i].text;
    }
    return s;
}

// Null goes in and comes out, so callers can pass the result of a failed lookup and test once.
eng::Button* buttonOf(eng::SceneObject* o) { return o ? o->getComponent<eng::Button>() : nullptr; }

// Why a player's finger could not press the button on `o` now (empty: it can, and the press acts): the object
// inactive, no button, the button not interactable, covered or off every screen, or nothing wired to it.
std::string pressRefusal(eng::SceneObject* o, const std::string& path) {
    // The tests go from the object to its button to what lies over it, and the first that fails
    // gives the reason. The button pointer is used only after its own null test.
    if (!o->activeInHierarchy()) return "\"" + path + "\" is inactive";
    eng::Button* b = buttonOf(o);
    if (!b) return "\"" + path + "\" has no button";
    if (!b->canInteract()) return "the button \"" + path + "\" is not interactable";
    std::string why;
    if (!fingerReaches(*o, why)) return why;
    // A press that reaches a button nothing listens to would be lost without a word.
    const bool held = eng::PointerTrigger::forTouchOn(*o) != nullptr;
    // A pointer trigger, a binding from the scene or a listener added in code is each enough to
    // count as wired.
    if (!held && b->onClick.bindings.empty() && b->onClick.listenerCount() == 0) {
        return "pressing \"" + path + "\" does nothing: nothing is wired to its button";
    }
    return {};
}

// The text as shown, without the size markup.
std::string textOf(eng::SceneObject* o, bool& found) {
    // `found` separates an object without a text component from one whose text is empty; both
    // return an empty string.
    found = false;
    if (!o) return {};
    if (eng::Text* t = o->getComponent<eng::Text>()) {
        found = true;
        return t->plainText();
    }
    return {};
}

// `@Type` alone, without a field or a walk down.
bool isBareComponent(const std::string& s) {
    // True for `@Bus`; false for `@` alone, `@Bus.door`, `@Bus/Door` and `@Bus[0]`, which resolve
    // has to walk.
    return s.size() > 1 && s[0] == '@' && s.find_first_of("./[#") == std::string::npos;
}

// A scripted run sees the frame in which a scene was swapped end with the
// new scene's start steps done, as the player's first look at it would.
class SceneSwapWatch : public eng::EngineService {
public:
    // Only a flag is raised here. The start steps wait until the engine's frame has returned, when
    // Runner::frames sees the flag and calls settleScene.
    void sceneLoaded() override { swapped = true; }
    bool swapped = false;
};

// ---- the built-in commands ----

bool loadByNameOrIndex(const Token& t) {
    long long idx = 0;
    // Quotes decide the meaning: `load 2` asks for build index 2, `load "2"` for a scene named 2.
    // A bare word that is no whole number in the int range is taken as a name.
    if (!t.quoted && Runner::parseInt(t.text, 0, std::numeric_limits<int>::max(), idx)) {
        return eng::engine().loadScene(static_cast<int>(idx));
    }
    return eng::engine().loadScene(t.text);
}

CommandSpec seedCommand() {
    return {[](auto& a, auto& err) {
                needArgs(a, 1, 1, "seed N", err);
                // The count has to pass before a[0] is read; with no argument it would lie past
                // the end of the list. The other validators use the same guard.
                if (err.empty()) needInt(a[0], 0, std::numeric_limits<long long>::max(), err);
            },
            [](Runner&, auto& a, auto&) {
                // Cannot overflow: the validator allowed at most the largest long long, which fits
                // in 64 unsigned bits.
                eng::random::seed(static_cast<std::uint64_t>(std::strtoull(a[0].text.c_str(), nullptr, 10)));
                return true;
            },
            "N", "seed the game's random generator (before start)"};
}

CommandSpec stepCommand() {
    return {[](auto& a, auto& err) {
                needArgs(a, 1, 1, "step SECONDS", err);
                if (err.empty()) needNumber(a[0], err);
                double d = 0;
                // The number is parsed again because needNumber reports only whether it is valid,
                // not its value. 0 is refused and 1 is accepted.
                if (err.empty() && (!Runner::parseNumber(a[0].text, d) || d <= 0 || d > 1)) {
                    err = "the step is more than 0 and at most 1 second";
                }
            },
            [](Runner& r, auto& a, auto&) {
                double d = 0;
                // Parsing cannot fail here, since the validator accepted the same token; the other
                // run steps ignore the result for the same reason.
                Runner::parseNumber(a[0].text, d);
                r.setStep(static_cast<float>(d));
                return true;
            },
            "SECONDS", "the frame step (default 1/60 s)"};
}

CommandSpec startCommand() {
    return {[](auto& a, auto& err) { needArgs(a, 0, 1, "start [SCENE]", err); },
            [](Runner& r, auto& a, auto& err) {
                const std::string name = a.empty() ? std::string() : a[0].text;
                if (!app::startScene(name)) {
                    err = "the scene did not load: " + eng::engine().lastLoadError();
                    return false;
                }
                // Runs the new scene's start steps and clears the swap flag the load may have
                // raised, so the next frame does not settle the scene a second time.
                r.settleScene();
                return true;
            },
            "[SCENE]", "start the app at build index 0, or at the named scene with the statics as set"};
}

CommandSpec framesCommand() {
    return {[](auto& a, auto& err) {
                needArgs(a, 1, 1, "frames N", err);
                if (err.empty()) needInt(a[0], 0, std::numeric_limits<int>::max(), err);
            },
            [](Runner& r, auto& a, auto&) {
                // The validator kept the number between 0 and the int maximum, so atol cannot
                // overflow; 0 runs no frame.
                r.frames(std::atol(a[0].text.c_str()));
                return true;
            },
            "N", "run N frames"};
}

CommandSpec waitCommand() {
    return {[](auto& a, auto& err) {
                needArgs(a, 1, 1, "wait SECONDS", err);
                if (err.empty()) needNumber(a[0], err);
            },
            [](Runner& r, auto& a, auto&) {
                double d = 0;
                Runner::parseNumber(a[0].text, d);
                // Many small steps added up can end a hair below the target, and without the 1e-9
                // one more frame would run. With frames of 0.25 s, `wait 1` takes four. Zero or a
                // negative time runs none.
                const double until = eng::engine().realTime() + d - 1e-9;
                while (eng::engine().realTime() < until) r.frames(1);
                return true;
            },
            "SECONDS", "run frames until that much real time has passed"};
}

CommandSpec loadCommand() {
    return {[](auto& a, auto& err) { needArgs(a, 1, 1, "load SCENE", err); },
            [](Runner& r, auto& a, auto& err) {
                if (!loadByNameOrIndex(a[0])) {
                    err = "no scene " + a[0].text + " in the build list";
                    return false;
                }
                // The frame gives the engine the chance to swap the scene; frames then sees the
                // swap flag and runs the new scene's start steps before the next script line.
                r.frames(1);
                return true;
            },
            "SCENE", "load a scene by name or build index as the game does; its start steps have run after it"};
}

CommandSpec pressCommand() {
    return {[](auto& a, auto& err) {
                needArgs(a, 1, 1, "press PATH", err);
                if (err.empty()) needPath(a[0], err);
            },
            [](Runner& r, auto& a, auto& err) {
                // A finger lands in a frame after the one that showed the button: whatever appeared in the
                // last frame has run its start steps by then (and wired its buttons).
                eng::engine().runStartSteps();
                // The object is looked up after the start steps, since they may have created or
                // renamed it.
                eng::SceneObject* o = r.resolve(a[0].text, err);
                if (!o) return false;
                // `err` doubles as the verdict: an empty reason means the press may go ahead.
                err = pressRefusal(o, a[0].text);
                if (!err.empty()) return false;
                // A tap: down and up on the spot, then the click (which the trigger's own handlers may
                // have locked: the tap has acted all the same).
                if (eng::PointerTrigger* t = eng::PointerTrigger::forTouchOn(*o)) {
                    // The release is sent only if the trigger took the press.
                    if (t->pointerDown()) t->pointerUp();
                    buttonOf(o)->click();
                } else if (!buttonOf(o)->click()) {
                    err = "the button \"" + a[0].text + "\" did not take the press";
                    return false;
                }
                return true;
            },
            "PATH", "tap the UI button on that object as a player would"};
}

// Three forms share this command, told apart by their first words: a bare `@Type`, a registered
// service with one of its operations, and otherwise an object path. A service is tried before a
// path, so an object with a service's name is hidden when the second word is also one of its
// operations.
CommandSpec callCommand() {
    return {[](auto& a, auto& err) {
                if (!a.empty() && isBareComponent(a[0].text) && !a[0].quoted) {
                    needArgs(a, 2, 3, "call @COMPONENT OPERATION [ARG]", err);
                    if (err.empty() && a.size() == 3) needValue(a[2], err);
                } else if (a.size() >= 2 && staticOperation(a[0].text, a[1].text)) {
                    const StaticOperation* op = staticOperation(a[0].text, a[1].text);
                    // The two extra tokens are the service and the operation: an operation with
                    // one argument needs three tokens after `call`.
                    if (a.size() != static_cast<size_t>(op->args) + 2) {
                        err = a[0].text + "." + op->name + " takes " + std::to_string(op->args) + " argument" +
                              (op->args == 1 ? "" : "s");
                    }
                    // needValue keeps an error that is already there, so the loop reports the
                    // first problem, the argument count included.
                    for (size_t i = 2; i < a.size(); ++i) needValue(a[i], err);
                } else {
                    needArgs(a, 3, 4, "call PATH COMPONENT OPERATION [ARG]", err);
                    if (err.empty()) needPath(a[0], err);
                    if (err.empty() && a.size() == 4) needValue(a[3], err);
                }
            },
            [](Runner& r, auto& a, auto& err) {
                if (!isBareComponent(a[0].text)) {
                    if (const StaticOperation* op = a.size() >= 2 ? staticOperation(a[0].text, a[1].text) : nullptr) {
                        // Each argument as written: a service takes text.
                        std::vector<std::string> args;
                        for (size_t i = 2; i < a.size(); ++i) args.push_back(a[i].text);
                        // Nothing comes back from a service, so this form succeeds whenever the
                        // operation exists.
                        op->call(args);
                        return true;
                    }
                }
                const bool bare = isBareComponent(a[0].text);
                // An empty type asks for the component that `@Type` itself names, not for a
                // neighbour on the same object.
                eng::Component* comp = bare ? r.component(a[0].text, "", err) : r.component(a[0].text, a[1].text, err);
                if (!comp) return false;
                // `call @Bus Stop` has its operation at index 1, `call Bus Door Open` at index 2;
                // an argument follows directly after it.
                const size_t opIndex = bare ? 1 : 2;
                // A click through a call is a player's click: refused where a finger could not press it.
                if (auto* control = dynamic_cast<eng::Selectable*>(comp); control && a[opIndex].text == "Click") {
                    if (!control->canInteract()) {
                        err = "the " + control->classInfo().name + " on \"" + control->object().path() +
                              "\" is not interactable";
                        return false;
                    }
                    if (!fingerReaches(control->object(), err)) return false;
                }
                // Stays a null value when the script gives no argument.
                eng::Value arg;
                if (a.size() > opIndex + 1) Runner::parseValue(a[opIndex + 1], arg);
                // Dropped plus kept lines is the number ever written. The size alone would not do:
                // in a full window a new line pushes an old one out and the size stays the same.
                const size_t before = eng::log::dropped() + eng::log::lines().size();
                if (!eng::callOperation(*comp, a[opIndex].text, arg)) {
                    // The newest log line serves as the reason only if the call wrote one;
                    // otherwise an older line that has nothing to do with it would be quoted.
                    err = eng::log::dropped() + eng::log::lines().size() > before ? eng::log::lines().back().text
                                                                                  : "the call failed";
                    return false;
                }
                return true;
            },
            "PATH COMPONENT OPERATION [ARG] | @COMPONENT OPERATION [ARG] | SERVICE OPERATION [ARG...]",
            "call an operation as a button binding would, or a static service's"};
}

CommandSpec staticCommand() {
    return {[](auto& a, auto& err) {
                needArgs(a, 2, 2, "static NAME VALUE", err);
                if (err.empty()) needValue(a[1], err);
            },
            [](Runner&, auto& a, auto& err) {
                eng::Value v;
                Runner::parseValue(a[1], v);
                // One false answer covers an unknown name and a value of the wrong kind, so the
                // message names both.
                if (!setStatic(a[0].text, v)) {
                    err = "no static " + a[0].text + " taking " + v.describe();
                    return false;
                }
                return true;
            },
            "NAME VALUE",
            "a hand-over static, automaticGear, mobileControlScheme, listenerVolume, fog, fogColor, fogDensity, "
            "ambientLight"};
}

CommandSpec prefCommand() {
    return {[](auto& a, auto& err) {
                needArgs(a, 3, 3, "pref int|float|string KEY VALUE", err);
                if (!err.empty()) return;
                if (a[0].text == "int") {
                    // These bounds let the run step use atoi, which has no defined result for a
                    // number outside int.
                    needInt(a[2], std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), err);
                } else if (a[0].text == "float") {
                    needNumber(a[2], err);
                    double d = 0;
                    Runner::parseNumber(a[2].text, d);
                    // A double can hold values a float cannot, and those would turn into infinity
                    // when stored.
                    if (err.empty() && std::fabs(d) > std::numeric_limits<float>::max()) {
                        err = "number out of range \"" + a[2].text + "\"";
                    }
                } else if (a[0].text == "string") {
                    if (!a[2].quoted) err = "a string value is written in double quotes";
                } else {
                    err = "unknown store type \"" + a[0].text + "\"";
                }
            },
            [](Runner&, auto& a, auto&) {
                auto& p = eng::prefs();
                // Exactly one of the three tests matches, because the validator refuses any other
                // type word.
                if (a[0].text == "int") p.setInt(a[1].text, std::atoi(a[2].text.c_str()));
                if (a[0].text == "float") p.setFloat(a[1].text, std::strtof(a[2].text.c_str(), nullptr));
                if (a[0].text == "string") p.setString(a[1].text, a[2].text);
                return true;
            },
            "int|float|string KEY VALUE", "write a store key"};
}

CommandSpec setCommand() {
    return {[](auto& a, auto& err) {
                // The tag form is recognised by three tokens with an unquoted `tag` in the middle;
                // whatever else is written has to fit the four-token form.
                if (a.size() == 3 && a[1].text == "tag" && !a[1].quoted) {
                    needPath(a[0], err);
                    if (err.empty() && !a[2].quoted) err = "the tag is written in double quotes";
                    return;
                }
                needArgs(a, 4, 4, "set PATH COMPONENT FIELD VALUE | set PATH tag \"TAG\"", err);
                if (err.empty()) needPath(a[0], err);
                if (err.empty()) needValue(a[3], err);
            },
            [](Runner& r, auto& a, auto& err) {
                // Three tokens can only be the tag form here, since validation demands four for a
                // field.
                if (a.size() == 3) {
                    eng::SceneObject* o = r.resolve(a[0].text, err);
                    if (!o) return false;
                    o->tag = a[2].text;
                    return true;
                }
                eng::Component* comp = r.component(a[0].text, a[1].text, err);
                if (!comp) return false;
                // The field is looked up by name in the class description, at run time, because
                // validation does not know which component the path will lead to.
                const eng::FieldInfo* f = comp->classInfo().field(a[2].text);
                if (!f) {
                    err = a[1].text + " has no field " + a[2].text;
                    return false;
                }
                eng::Value v;
                Runner::parseValue(a[3], v);
                // A field may refer to another object, and this context turns the written path
                // into an object with the same resolve a command's own path goes through. It
                // borrows the runner and lives only for this one assignment.
                struct Ctx : eng::FieldContext {
                    const Runner& r;
                    explicit Ctx(const Runner& rr) : r(rr) {}
                    eng::SceneObject* resolveObject(const std::string& p, std::string& e) override {
                        return r.resolve(p, e);
                    }
                    eng::ObjectTemplate resolveTemplate(const std::string& n, std::string& e) override {
                        // Filling in the error and returning an empty template makes the refusal
                        // visible to the field's setter.
                        e = "templates cannot be set from a script (" + n + ")";
                        return {};
                    }
                } ctx(r);
                std::string why;
                if (!f->set(comp, v, ctx, why)) {
                    err = a[1].text + "." + a[2].text + ": " + why;
                    return false;
                }
                return true;
            },
            "PATH COMPONENT FIELD VALUE | PATH tag \"TAG\"",
            "set a scene value as the scene file would (lists in brackets), or a tag"};
}

CommandSpec dumpCommand() {
    return {[](auto& a, auto& err) { needArgs(a, 0, 0, "dump", err); },
            [](Runner& r, auto&, auto&) {
                dump(r.out());
                return true;
            },
            "", "print the active scene, the tree of active objects, the statics and the store"};
}

CommandSpec logCheck() {
    return {[](auto& a, auto& err) {
                needArgs(a, 2, 2, "log contains \"S\"", err);
                if (err.empty() && (a[0].text != "contains" || !a[1].quoted)) err = "usage: log contains \"S\"";
            },
            [](Runner& r, auto& a, auto& got) {
                const auto& lines = eng::log::lines();
                // The cursor counts every line written, also those the window has dropped since.
                const size_t base = eng::log::dropped();
                // Example: 100 lines dropped, 50 kept, cursor at 130, so the search starts at
                // index 30. A cursor below the dropped count starts at 0, and this test also keeps
                // the unsigned subtraction from wrapping round. The upper limit holds the start
                // inside the list if it has become shorter.
                const size_t from = r.logCursor() < base ? 0 : std::min(r.logCursor() - base, lines.size());
                for (size_t i = from; i < lines.size(); ++i) {
                    if (lines[i].text.find(a[1].text) != std::string::npos) {
                        // Past this line only: the next check may match a later line of the same frame.
                        r.logCursor() = base + i + 1;
                        return true;
                    }
                }
                // The cursor stays put on failure, so `until log contains` looks at the same lines
                // again in the next frame, together with the new ones.
                got = "no such line among " + std::to_string(lines.size() - from) + " new lines";
                return false;
            },
            "contains \"S\"", "a log line since the line the previous log check matched contains S"};
}

CommandSpec sceneCheck() {
    return {[](auto& a, auto& err) { needArgs(a, 1, 1, "scene NAME", err); },
            [](Runner&, auto& a, auto& got) {
                got = "scene " + eng::engine().activeSceneName();
                return eng::engine().activeSceneName() == a[0].text;
            },
            "NAME", "the active scene has that name"};
}

// `active` when `want` is set, `inactive` otherwise.
CommandSpec activeCheck(bool want) {
    // Builds both checks of the pair. The lambda takes `want` by value because the spec stays in
    // the table long after this call.
    return {[](auto& a, auto& err) {
                needArgs(a, 1, 1, "active|inactive PATH", err);
                if (err.empty()) needPath(a[0], err);
            },
            [want](Runner& r, auto& a, auto& got) {
                std::string err;
                eng::SceneObject* o = r.resolve(a[0].text, err);
                // A missing object fails both checks: `inactive` also demands that the object
                // exists.
                if (!o) {
                    got = err;
                    return false;
                }
                got = o->activeInHierarchy() ? "active" : "inactive";
                return o->activeInHierarchy() == want;
            },
            "PATH", want ? "the object exists and is active in the hierarchy" : "the object exists and is inactive"};
}

// `interactable` when `want` is set, `noninteractable` otherwise.
CommandSpec interactableCheck(bool want) {
    return {[](auto& a, auto& err) {
                needArgs(a, 1, 1, "interactable|noninteractable PATH", err);
                if (err.empty()) needPath(a[0], err);
            },
            [want](Runner& r, auto& a, auto& got) {
                std::string err;
                eng::SceneObject* o = r.resolve(a[0].text, err);
                // buttonOf accepts null, so the one test below covers a missing object and a
                // missing button; `got` then says which it was.
                eng::Button* b = buttonOf(o);
                if (!b) {
                    got = o ? "no button" : err;
                    return false;
                }
                // Looks only at the button's own state. Whether something covers it, or whether
                // anything is wired to it, is the business of `pressable`.
                const bool on = b->canInteract();
                got = on ? "interactable" : "noninteractable";
                return on == want;
            },
            "PATH", want ? "the UI button on that object can be clicked" : "the UI button cannot be clicked"};
}

// `pressable` when `want` is set, `unpressable` otherwise.
CommandSpec pressableCheck(bool want) {
    return {[](auto& a, auto& err) {
                needArgs(a, 1, 1, "pressable|unpressable PATH", err);
                if (err.empty()) needPath(a[0], err);
            },
            [want](Runner& r, auto& a, auto& got) {
                // As `press` sees it: after the start steps the next frame runs first.
                eng::engine().runStartSteps();
                std::string err;
                eng::SceneObject* o = r.resolve(a[0].text, err);
                if (!o) {
                    got = err;
                    return false;
                }
                // The same function decides for `press`, so the check and the command cannot
                // disagree about the rules. Its reason goes into `got`, so a failed `expect
                // pressable` explains itself.
                const std::string why = pressRefusal(o, a[0].text);
                got = why.empty() ? "pressable" : why;
                // An empty reason means pressable: `unpressable` holds exactly when there is a
                // reason. A missing object has already failed both checks above.
                return why.empty() == want;
            },
            "PATH",
            want ? "a press on that object would act, as `press` decides (covers included)"
                 : "a press on that object would be refused"};
}

CommandSpec textCheck() {
    return {[](auto& a, auto& err) {
                needArgs(a, 3, 3, "text PATH == \"S\" | text PATH contains \"S\"", err);
                if (err.empty()) needPath(a[0], err);
                if (err.empty() && a[1].text != "==" && a[1].text != "contains") err = "text checks use == or contains";
                if (err.empty() && !a[2].quoted) err = "the text is written in double quotes";
            },
            [](Runner& r, auto& a, auto& got) {
                std::string err;
                eng::SceneObject* o = r.resolve(a[0].text, err);
                bool found = false;
                const std::string t = textOf(o, found);
                // An object whose text is empty passes this point and can be compared with "";
                // only a missing text component or object stops here.
                if (!found) {
                    got = o ? "no text" : err;
                    return false;
                }
                got = "\"" + t + "\"";
                return a[1].text == "==" ? t == a[2].text : t.find(a[2].text) != std::string::npos;
            },
            "PATH == \"S\" | PATH contains \"S\"", "the text shown by the UI text on that object"};
}

CommandSpec staticCheck() {
    return {[](auto& a, auto& err) {
                const char* usage = "static NAME == VALUE | static NAME ~= VALUE [within D]";
                needArgs(a, 3, 5, usage, err);
                if (err.empty() && a[1].text != "==" && a[1].text != "~=") err = "statics compare with == or ~=";
                // needArgs lets 3 to 5 tokens through, so this test removes 4 and allows 5 only in
                // the form `NAME ~= VALUE within D`. An exact comparison takes no tolerance.
                if (err.empty() && a.size() != 3 && (a.size() != 5 || a[1].text != "~=" || a[3].text != "within")) {
                    err = std::string("usage: ") + usage;
                }
                if (err.empty()) needValue(a[2], err);
                if (err.empty() && a.size() == 5) needNumber(a[4], err);
            },
            [](Runner&, auto& a, auto& got) {
                eng::Value have, want;
                // An unknown name is found out here and not in validation, so it counts as a
                // failed check, not as a broken script.
                if (!getStatic(a[0].text, have)) {
                    got = "no static " + a[0].text;
                    return false;
                }
                Runner::parseValue(a[2], want);
                got = have.describe();
                double tolerance = kDefaultTolerance;
                // The default tolerance stays unless the script wrote its own `within D`.
                if (a.size() == 5) Runner::parseNumber(a[4].text, tolerance);
                return compareValues(have, a[1].text, want, tolerance);
            },
            "NAME == VALUE | NAME ~= VALUE [within D]", "a static, as `static` names them"};
}

CommandSpec timescaleCheck() {
    return {[](auto& a, auto& err) {
                needArgs(a, 2, 2, "timescale == X", err);
                if (err.empty() && a[0].text != "==") err = "timescale compares with ==";
                if (err.empty()) needNumber(a[1], err);
            },
            [](Runner&, auto& a, auto& got) {
                double want = 0;
                Runner::parseNumber(a[1].text, want);
                got = eng::Value(eng::engine().timeScale).describe();
                // A small margin replaces ==, since 0.3 in single precision is about 1e-8 away
                // from 0.3 in double precision.
                return std::fabs(eng::engine().timeScale - want) <= 1e-6;
            },
            "== X", "the time scale"};
}

CommandSpec distanceCheck() {
    return {[](auto& a, auto& err) {
                needArgs(a, 4, 4, "distance PATH PATH OP D", err);
                if (err.empty()) needPath(a[0], err);
                if (err.empty()) needPath(a[1], err);
                if (err.empty() && !isCompareOp(a[2].text)) err = "bad comparison " + a[2].text;
                if (err.empty()) needNumber(a[3], err);
            },
            [](Runner& r, auto& a, auto& got) {
                std::string err;
                eng::SceneObject* x = r.resolve(a[0].text, err);
                // The second object is looked up only if the first exists, so the message names
                // the first one that is missing.
                eng::SceneObject* y = x ? r.resolve(a[1].text, err) : nullptr;
                if (!x || !y) {
                    got = err;
                    return false;
                }
                const double d = glm::distance(x->transform.position(), y->transform.position());
                double want = 0;
                Runner::parseNumber(a[3].text, want);
                got = "distance " + eng::Value(d).describe();
                return compareNumbers(d, a[2].text, want, kDefaultTolerance);
            },
            "PATH PATH OP D", "the distance between the two objects' world positions"};
}

// Every command and check by the name a script writes it.
void registerBuiltins() {
    // A name is the first word a script writes, so renaming an entry breaks the scripts that use
    // it. The paired checks come from one factory with true or false for what they expect.
    const std::pair<const char*, CommandSpec> commandTable[] = {
        {"seed", seedCommand()},     {"step", stepCommand()}, {"start", startCommand()}, {"frames", framesCommand()},
        {"wait", waitCommand()},     {"load", loadCommand()}, {"press", pressCommand()}, {"call", callCommand()},
        {"static", staticCommand()}, {"pref", prefCommand()}, {"set", setCommand()},     {"dump", dumpCommand()},
    };
    for (const auto& [name, spec] : commandTable) commands()[name] = spec;
    const std::pair<const char*, CommandSpec> checkTable[] = {
        {"log", logCheck()},
        {"scene", sceneCheck()},
        {"active", activeCheck(true)},
        {"inactive", activeCheck(false)},
        {"interactable", interactableCheck(true)},
        {"noninteractable", interactableCheck(false)},
        {"pressable", pressableCheck(true)},
        {"unpressable", pressableCheck(false)},
        {"text", textCheck()},
        {"static", staticCheck()},
        {"timescale", timescaleCheck()},
        {"distance", distanceCheck()},
    };
    for (const auto& [name, spec] : checkTable) checks()[name] = spec;
}

// Its initialiser fills the tables at program start. Other files register in the same way and a
// later entry replaces an earlier one, so names should not be shared across files: which of them
// wins would depend on the initialisation order.
const bool kBuiltins = (registerBuiltins(), true);

}  // namespace

// ---- shared by the command files ----

bool compareNumbers(double a, const std::string& op, double b, double tolerance) {
    // The only operator that uses the tolerance; the rest ignore it.
    if (op == "~=") return std::fabs(a - b) <= tolerance;
    // Fields and stored floats hold single precision: 0.3 in a scene reads back as 0.30000001.
    // A value that is a float and not a whole number is compared at that precision.
    if (std::floor(a) != a && static_cast<double>(static_cast<float>(a)) == a) {
        // Example: a field set to 0.3 reads back as 0.30000001192, and the script's 0.3 rounds to
        // that same float, so == holds. Only `a`, the value read from the game, decides on the
        // rounding, so the order of the arguments matters. Whole numbers stay in double precision:
        // 16777217 would otherwise become 16777216.
        a = static_cast<double>(static_cast<float>(a));
        b = static_cast<double>(static_cast<float>(b));
    }
    return compareExactly(a, op, b);
}

// Adds the tolerant comparison to the exact ones.
bool isCompareOp(const std::string& op) { return isOrderOp(op) || op == "~="; }

// Compares the doubles as they are. An operator it does not know, `~=` included, gives false and
// no error, so the operator has to be validated beforehand.
bool compareExactly(double a, const std::string& op, double b) {
    if (op == "==") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    if (op == ">=") return a >= b;
    return false;
}

// This list has to match compareExactly: an operator accepted here but missing there would pass
// validation and then fail each comparison.
bool isOrderOp(const std::string& op) {
    return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=";
}

// Returns at least one part, even for an empty path, so resolve may read the first without a test.
// Empty parts are kept: "a//b" gives "a", "" and "b".
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char ch : path) {
        if (ch == '/') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    // The last part has no slash after it and is added here.
    parts.push_back(cur);
    return parts;
}

namespace {

// True only for a list of exactly `n` numbers. `out` needs room for `n` and may be partly written
// when the answer is false.
bool numberList(const eng::Value& v, size_t n, double* out) {
    if (!v.isList() || v.asList().size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!v.asList()[i].isNumber()) return false;
        out[i] = v.asList()[i].asNumber();
    }
    return true;
}

bool valuesNear(const eng::Value& a, const eng::Value& b, double tolerance) {
    if (a.isNumber() && b.isNumber()) return std::fabs(a.asNumber() - b.asNumber()) <= tolerance;
    // A rotation field reads as Euler degrees; a script may give it as a quaternion (x, y, z, w),
    // which matches with either sign.
    double e[3], q[4];
    // Has to come before the general list case, which would refuse three numbers against four
    // because the lengths differ. Only the left side may be the Euler angles, as it is the value
    // read from the game.
    if (numberList(a, 3, e) && numberList(b, 4, q)) {
        const eng::Quat have = eng::fromEuler(eng::Vec3(static_cast<float>(e[0]), static_cast<float>(e[1]), static_cast<float>(e[2])));
        const double h[4] = {have.x, have.y, have.z, have.w};
        bool same = true, opposite = true;
        // Two running verdicts, because a quaternion and its negative describe the same rotation:
        // (0, 0, 0, 1) also matches (0, 0, 0, -1). The sign has to be the same for the four parts;
        // a mixture fails both.
        for (int i = 0; i < 4; ++i) {
            same = same && std::fabs(h[i] - q[i]) <= tolerance;
            opposite = opposite && std::fabs(h[i] + q[i]) <= tolerance;
        }
        return same || opposite;
    }
    if (a.isList() && b.isList()) {
        const auto& x = a.asList();
        const auto& y = b.asList();
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i) {
            // Entries are compared by this same function, so nested lists, and rotations inside a
            // list, work too.
            if (!valuesNear(x[i], y[i], tolerance)) return false;
        }
        return true;
    }
    // Text, booleans and null have no distance, so `~=` between them is false even when they are
    // equal.
    return false;
}

bool valuesEqual(const eng::Value& a, const eng::Value& b) {
    // Goes through compareNumbers so that the single-precision rule also holds for numbers inside
    // a list.
    if (a.isNumber() && b.isNumber()) return compareNumbers(a.asNumber(), "==", b.asNumber(), 0);
    if (a.isBool() && b.isBool()) return a.asBool() == b.asBool();
    if (a.isString() && b.isString()) return a.asString() == b.asString();
    if (a.isNull() && b.isNull()) return true;
    if (a.isList() && b.isList()) {
        if (a.asList().size() != b.asList().size()) return false;
        for (size_t i = 0; i < a.asList().size(); ++i) {
            if (!valuesEqual(a.asList()[i], b.asList()[i])) return false;
        }
        return true;
    }
    // Values of different kinds are unequal: 1 is not true, and "1" is not 1.
    return false;
}

}  // namespace

// Numbers take the whole set of operators. Other values know ==, != and, for lists, ~=; an
// ordering such as < between them is false. As != is the plain opposite of ==, values of different
// kinds satisfy it.
bool compareValues(const eng::Value& a, const std::string& op, const eng::Value& b, double tolerance) {
    if (a.isNumber() && b.isNumber()) return compareNumbers(a.asNumber(), op, b.asNumber(), tolerance);
    if (op == "~=") return valuesNear(a, b, tolerance);
    if (op == "==") return valuesEqual(a, b);
    if (op == "!=") return !valuesEqual(a, b);
    return false;
}

// Both bounds are inclusive. Like the other need functions it leaves an earlier error alone, so
// calls can be chained and the first problem is the one reported.
void needArgs(const std::vector<Token>& a, size_t min, size_t max, const std::string& usage, std::string& err) {
    if (err.empty() && (a.size() < min || a.size() > max)) err = "usage: " + usage;
}

void needNumber(const Token& t, std::string& err) {
    double d = 0;
    // A number in quotes is text and is refused here.
    if (err.empty() && (t.quoted || !Runner::parseNumber(t.text, d))) err = "bad number \"" + t.text + "\"";
}

void needInt(const Token& t, long long lo, long long hi, std::string& err) {
    if (!err.empty()) return;
    double d = 0;
    long long i = 0;
    if (t.quoted || !Runner::parseNumber(t.text, d)) {
        err = "bad number \"" + t.text + "\"";
    } else if (!Runner::parseInt(t.text, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), i)) {
        err = "a whole number is needed, not \"" + t.text + "\"";
    } else if (i < lo || i > hi) {
        err = "number out of range \"" + t.text + "\" (" + std::to_string(lo) + " .. " + std::to_string(hi) + ")";
    }
}

// Judges the spelling only. Whether the object exists is settled when the line runs, as the scene
// may not be loaded yet.
void needPath(const Token& t, std::string& err) {
    if (!err.empty()) return;
    // The empty test comes first because back() must not be called on an empty string.
    if (t.text.empty() || t.text.find("//") != std::string::npos || t.text == "@" || t.text.back() == '/') {
        err = "bad path \"" + t.text + "\"";
    }
}

void needValue(const Token& t, std::string& err) {
    // The parsed value is thrown away; only success counts, and the run step parses the token
    // again.
    eng::Value v;
    if (err.empty() && !Runner::parseValue(t, v)) {
        err = "bad value " + t.text + " (a number, true, false, a quoted string or a list in brackets)";
    }
}

// ---- statics: the hand-over statics and the package-wide switches ----

bool setStatic(const std::string& name, const eng::Value& v) {
    // The registered extras are asked first, so one of them hides a hand-over static of the same
    // name. getStatic keeps the same order, so a script reads back the static it wrote.
    if (const ExtraStatic* s = extraStatic(name)) return s->set(v);
    return handover::set(name, v);
}

bool getStatic(const std::string& name, eng::Value& out) {
    if (const ExtraStatic* s = extraStatic(name)) {
        out = s->get();
        return true;
    }
    return handover::get(name, out);
}

// Handed out by reference for other files to append to. It is built on first use for the same
// reason as the command tables.
std::vector<ExtraStatic>& extraStatics() {
    static std::vector<ExtraStatic> s;
    return s;
}

const ExtraStatic* extraStatic(const std::string& name) {
    for (const ExtraStatic& s : extraStatics()) {
        // The alias is tested for being empty first; without that, an empty name would match the
        // first entry that has no alias. The pointer returned is good until the list grows.
        if (s.name == name || (!s.alias.empty() && s.alias == name)) return &s;
    }
    return nullptr;
}

// An entry of the same name in the same table is replaced without a word.
void addCommand(const std::string& name, CommandSpec spec, bool check) {
    (check ? checks() : commands())[name] = std::move(spec);
}

void addStaticService(const std::string& name, std::vector<StaticOperation> operations) {
    staticServices()[name] = std::move(operations);
}

std::string helpText() {
    std::string s = "script commands (one a line; # starts a comment):\n";
    auto line = [&s](const std::string& usage, const std::string& help) {
        std::string head = "  " + usage;
        // Pads the usage to 44 columns so the help lines up, or leaves two spaces after a longer
        // one: a head of 20 characters grows to 44, one of 50 to 52.
        head.resize(std::max<size_t>(head.size() + 2, 44), ' ');
        s += head + help + '\n';
    };
    auto list = [&line](const std::map<std::string, CommandSpec>& table, const std::string& prefix) {
        for (const auto& [name, spec] : table) line(prefix + name + (spec.usage.empty() ? "" : " " + spec.usage), spec.help);
    };
    list(commands(), "");
    // `until` is written out by hand because run handles it itself and it has no entry in the
    // table; the same goes for the word `expect`.
    line("until CHECK [within SECONDS]", "run frames until the check holds (default 60 s)");
    s += "checks (expect CHECK; OP is ==, !=, <, <=, >, >= or ~=):\n";
    list(checks(), "expect ");
    return s;
}

// ---- tokens and values ----

bool tokenize(const std::string& line, std::vector<Token>& out, std::string& err) {
    // The caller's list is emptied first, so after an error it holds just the tokens read before
    // the fault.
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        // The first character decides the kind: a quote starts a text, a bracket starts a list,
        // and anything else is a word up to the next white space. A path with a space in it
        // therefore has to be quoted.
        Token t;
        if (line[i] == '"') {
            // Remembered because the quotes themselves are dropped: it is what later tells the
            // text "5" from the number 5.
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    t.text += line[i + 1];
                    i += 2;
                    continue;
                }
                if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                t.text += line[i++];
            }
            if (!closed) {
                err = "unclosed quote";
                return false;
            }
        } else if (line[i] == '(' || line[i] == '[') {
            // A list: kept whole up to its closing bracket, spaces and quoted strings included.
            int depth = 0;
            bool inQuote = false;
            bool closed = false;
            while (i < line.size()) {
                const char ch = line[i];
                // The list is copied raw, with its quotes and backslashes, because parseListValue
                // reads them a second time.
                t.text += ch;
                ++i;
                if (inQuote) {
                    // The escaped character is copied along with its backslash, so \" does not end
                    // the quoted string.
                    if (ch == '\\' && i < line.size()) {
                        t.text += line[i++];
                    } else if (ch == '"') {
                        inQuote = false;
                    }
                    continue;
                }
                if (ch == '"') inQuote = true;
                // Round and square brackets share one depth. Something like (1] therefore passes
                // as a token and is refused later by parseListValue, which insists on a matching
                // pair.
                if (ch == '(' || ch == '[') ++depth;
                if (ch == ')' || ch == ']') {
                    if (--depth == 0) {
                        closed = true;
                        break;
                    }
                }
            }
            // Tested before the bracket, since an open quote swallows the closing bracket and is
            // the real cause.
            if (inQuote) {
                err = "unclosed quote";
                return false;
            }
            if (!closed) {
                err = "unclosed bracket";
                return false;
            }
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) t.text += line[i++];
        }
        out.push_back(std::move(t));
    }
    return true;
}

namespace {

// Reads one list entry or a whole list from `s` at `i`; false on a malformed list.
bool parseListValue(const std::string& s, size_t& i, eng::Value& out, int depth);

void skipSpaces(const std::string& s, size_t& i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
}

// On success `i` stands just past the entry; the caller deals with the comma or closing bracket
// after it.
bool parseEntry(const std::string& s, size_t& i, eng::Value& out, int depth) {
    skipSpaces(s, i);
    if (i >= s.size()) return false;
    if (s[i] == '(' || s[i] == '[') return parseListValue(s, i, out, depth + 1);
    if (s[i] == '"') {
        std::string text;
        ++i;
        while (i < s.size() && s[i] != '"') {
            // Steps over the backslash so that the next character is taken literally, the same
            // rule as in tokenize.
            if (s[i] == '\\' && i + 1 < s.size()) ++i;
            text += s[i++];
        }
        if (i >= s.size()) return false;
        ++i;
        out = eng::Value(std::move(text));
        return true;
    }
    std::string word;
    while (i < s.size() && s[i] != ',' && s[i] != ')' && s[i] != ']' && !std::isspace(static_cast<unsigned char>(s[i]))) {
        word += s[i++];
    }
    // `null` exists only inside a list; on its own, parseValue refuses the bare word.
    if (word == "null") {
        out = eng::Value();
        return true;
    }
    // The word goes back through parseValue as an unquoted token, so numbers, true and false read
    // the same inside a list as outside.
    Token t;
    t.text = word;
    // An empty word means two commas in a row or a comma before the bracket: [1,,2] and [1,] are
    // both malformed.
    return !word.empty() && Runner::parseValue(t, out);
}

bool parseListValue(const std::string& s, size_t& i, eng::Value& out, int depth) {
    // The outermost list has depth 0, so nine levels may be nested and a tenth is refused. The
    // limit bounds the recursion whatever a script holds.
    if (depth > 8 || i >= s.size() || (s[i] != '(' && s[i] != '[')) return false;
    const char close = s[i] == '(' ? ')' : ']';
    ++i;
    eng::ValueList items;
    skipSpaces(s, i);
    // The empty list needs its own case because the loop below insists on an entry first.
    if (i < s.size() && s[i] == close) {
        ++i;
        out = eng::Value(std::move(items));
        return true;
    }
    for (;;) {
        eng::Value v;
        if (!parseEntry(s, i, v, depth)) return false;
        items.push_back(std::move(v));
        skipSpaces(s, i);
        if (i >= s.size()) return false;
        if (s[i] == ',') {
            ++i;
            continue;
        }
        // After an entry only a comma or the bracket that matches the opening one may follow.
        if (s[i] != close) return false;
        ++i;
        out = eng::Value(std::move(items));
        return true;
    }
}

}  // namespace

// Wraps the watch in a type named by Runner but defined here, so the class that derives from the
// engine's service can stay private to these lines.
struct Runner::SceneWatch {
    SceneSwapWatch watch;
};

Runner::Runner(std::ostream& out) : out_(out), sceneWatch_(std::make_unique<SceneWatch>()) {
    // The engine is given the address of the watch, so the watch must not move or vanish while it
    // is registered. Living on the heap, it keeps its address.
    eng::engine().addService(&sceneWatch_->watch, eng::ServiceOrder::Tools);
}

// The destructor's body runs before the members are destroyed, so the engine lets go of the watch
// while it still exists.
Runner::~Runner() { eng::engine().removeService(&sceneWatch_->watch); }

// Checks the spelling by hand before converting, because strtod would also take exponents,
// hexadecimal, "inf" and "nan". "-2", ".5" and "5." pass; "1e3", "." and "" do not.
bool Runner::parseNumber(const std::string& s, double& out) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    if (digits == 0 || i != s.size()) return false;
    out = std::strtod(s.c_str(), nullptr);
    // A very long row of digits passes the spelling test but overflows to infinity, and is refused
    // here.
    return std::isfinite(out);
}

bool Runner::parseInt(const std::string& s, long long lo, long long hi, long long& out) {
    const char* first = s.c_str();
    const char* last = first + s.size();
    // from_chars does not accept a plus sign, so it is skipped by hand. Then "+-5" would read as
    // -5, which the inner test prevents.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') return false;
    }
    long long v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    // Refuses overflow, an empty text, and anything left over after the digits, as in "12a" or
    // "3.0".
    if (ec != std::errc() || end != last || first == last) return false;
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

bool Runner::parseValue(const Token& t, eng::Value& out) {
    // Quotes are looked at first, so "true" and "[1]" in quotes stay text.
    if (t.quoted) {
        out = eng::Value(t.text);
        return true;
    }
    if (t.text == "true" || t.text == "false") {
        out = eng::Value(t.text == "true");
        return true;
    }
    if (!t.text.empty() && (t.text[0] == '(' || t.text[0] == '[')) {
        size_t i = 0;
        eng::Value v;
        if (!parseListValue(t.text, i, v, 0)) return false;
        skipSpaces(t.text, i);
        // Anything but white space after the closing bracket makes the value malformed.
        if (i != t.text.size()) return false;
        out = std::move(v);
        return true;
    }
    double d = 0;
    if (!parseNumber(t.text, d)) return false;
    // Whole numbers become doubles too; the value does not record how the number was written.
    out = eng::Value(d);
    return true;
}

void Runner::frames(long n) {
    for (long i = 0; i < n; ++i) {
        // Worker results (speech, service checks) land in the frame after they were asked
        // for, whatever the machine's load, so a scripted run replays the same way.
        eng::waitForWorkers();
        // The step is the one set by `step`, not measured time, so the same script advances the
        // game by the same amounts on a slow and a fast machine.
        eng::engine().frame(step_);
        // Settled straight after the frame that swapped the scene, so neither the next frame nor a
        // check sees it without its start steps.
        if (sceneWatch_->watch.swapped) settleScene();
    }
}

void Runner::settleScene() {
    // Cleared before the start steps run: if one of them swaps the scene again, the flag goes up
    // anew and the next call of frames notices it.
    sceneWatch_->watch.swapped = false;
    eng::engine().runStartSteps();
}

// Walks from a starting object down through children. The start is a root's name or an `@`
// expression, and each further part is a child's name or `#` with an index. It does not ask
// whether objects are active; that is left to the callers. On failure it returns null and `err`
// holds the reason.
eng::SceneObject* Runner::resolve(const std::string& path, std::string& err) const {
    const std::vector<std::string> parts = splitPath(path);
    eng::SceneObject* o = nullptr;
    if (!parts[0].empty() && parts[0][0] == '@') {
        o = resolveFieldPath(parts[0], err);
        if (!o) return nullptr;
    } else {
        for (eng::SceneObject* r : eng::engine().roots()) {
            // Among roots of the same name the first wins; a later one cannot be reached by its
            // name.
            if (r->name == parts[0]) {
                o = r;
                break;
            }
        }
        if (!o) {
            err = "no object \"" + path + "\"";
            return nullptr;
        }
    }
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        eng::SceneObject* next = nullptr;
        long long k = 0;
        // `#0` is the first child, which reaches siblings that share a name. If what follows the #
        // is no whole number, the part is looked up as an ordinary name.
        if (!p.empty() && p[0] == '#' && parseInt(p.substr(1), 0, std::numeric_limits<int>::max(), k)) {
            // An index past the last child leaves `next` null and ends in the same message as an
            // unknown name.
            if (k < o->childCount()) next = o->children()[static_cast<size_t>(k)];
        } else {
            for (eng::SceneObject* ch : o->children()) {
                if (ch->name == p) {
                    next = ch;
                    break;
                }
            }
        }
        if (!next) {
            // The whole path is named, not the part that failed.
            err = "no object \"" + path + "\"";
            return nullptr;
        }
        o = next;
    }
    return o;
}

// Finds a component in one of two ways: `@Type` searches the engine for a component by its name,
// while a path is resolved to an object and asked for `type`.
eng::Component* Runner::component(const std::string& pathOrAt, const std::string& type, std::string& err) const {
    if (isBareComponent(pathOrAt)) {
        const std::string t = pathOrAt.substr(1);
        eng::Component* c = eng::engine().findComponentByName(t);
        if (!c) {
            // The text says "active", so the component may exist and still not be found.
            err = "no active " + t;
            return nullptr;
        }
        // "@Trigger Collider": the collider on the trigger's object.
        if (type.empty() || c->classInfo().isA(type)) return c;
        eng::Component* other = c->object().getComponent(type);
        if (!other) err = "\"" + pathOrAt + "\" has no " + type;
        return other;
    }
    eng::SceneObject* o = resolve(pathOrAt, err);
    if (!o) return nullptr;
    // With a path the type has to be given; the empty type has a meaning only in the `@Type` form
    // above.
    eng::Component* c = o->getComponent(type);
    if (!c) err = "\"" + pathOrAt + "\" has no " + type;
    return c;
}

// `t` has to hold at least the check's name. A false result has two meanings: with `scriptError`
// set the name is unknown and `err` says so; otherwise the check ran, did not hold, and `got`
// describes what was found.
bool Runner::check(const std::vector<Token>& t, std::string& err, std::string& got, bool& scriptError) {
    auto it = checks().find(t[0].text);
    if (it == checks().end()) {
        scriptError = true;
        err = "unknown check \"" + t[0].text + "\"";
        return false;
    }
    std::vector<Token> args(t.begin() + 1, t.end());
    return it->second.run(*this, args, got);
}

namespace {

// The name of a check, with `no` folded into it: `no event "X"` is the check "no event".
std::vector<Token> foldCheckName(std::vector<Token> args) {
    // Both words have to be unquoted: a quoted word is an argument and never part of a check's
    // name.
    if (args.size() >= 2 && !args[0].quoted && args[0].text == "no" && !args[1].quoted) {
        args[1].text = "no " + args[1].text;
        args.erase(args.begin());
    }
    return args;
}

}  // namespace

// Shares the first pass of run, so a script that validates cannot be refused by that pass later.
// Returns 0 or 2 and runs no line; the flag is taken back so that the same runner can go on to run
// scripts.
int Runner::validate(const std::string& text, const std::string& fileName) {
    validateOnly_ = true;
    const int status = run(text, fileName);
    validateOnly_ = false;
    return status;
}

// Works in two passes: the first reads and validates, the second runs. Returns 2 for a malformed
// script, before anything has touched the game, 1 if at least one line failed, and 0 otherwise. A
// failed line does not stop those after it.
int Runner::run(const std::string& text, const std::string& fileName) {
    struct Line {
        int number;
        std::vector<Token> tokens;
    };
    std::vector<Line> lines;
    {
        std::istringstream in(text);
        std::string raw;
        int n = 0;
        while (std::getline(in, raw)) {
            // Counted for blank and comment lines too, so that messages give the line number an
            // editor shows.
            ++n;
            // A comment is skipped whatever it holds, odd quotes included.
            const size_t first = raw.find_first_not_of(" \t\r");
            if (first == std::string::npos || raw[first] == '#') continue;
            std::vector<Token> tokens;
            std::string err;
            if (!tokenize(raw, tokens, err)) {
                out_ << fileName << ":" << n << ": " << err << '\n';
                return 2;
            }
            if (tokens.empty()) continue;
            // The whole script is checked before anything runs.
            const std::string& cmd = tokens[0].text;
            std::vector<Token> args(tokens.begin() + 1, tokens.end());
            if (!tokens[0].quoted && (cmd == "expect" || cmd == "until")) {
                std::vector<Token> checkArgs = args;
                // Under `until` a closing `within N` is a time limit and is cut off before the
                // check sees it. Under `expect` it stays with the check, as the tolerance in
                // `expect static NAME ~= 3 within 0.5`.
                if (cmd == "until" && checkArgs.size() >= 2 && checkArgs[checkArgs.size() - 2].text == "within") {
                    double d = 0;
                    if (checkArgs.back().quoted || !parseNumber(checkArgs.back().text, d) || d < 0) {
                        out_ << fileName << ":" << n << ": bad number \"" << checkArgs.back().text << "\"\n";
                        return 2;
                    }
                    checkArgs.resize(checkArgs.size() - 2);
                }
                // Folded after the time limit is gone and before the lookup, the same order as in
                // the second pass, so both look up the same name.
                checkArgs = foldCheckName(std::move(checkArgs));
                if (checkArgs.empty()) {
                    out_ << fileName << ":" << n << ": " << cmd << " needs a check\n";
                    return 2;
                }
                auto it = checks().find(checkArgs[0].text);
                if (it == checks().end()) {
                    out_ << fileName << ":" << n << ": unknown check \"" << checkArgs[0].text << "\"\n";
                    return 2;
                }
                std::vector<Token> rest(checkArgs.begin() + 1, checkArgs.end());
                // The check gets its arguments without its own name. A spec may have no validator,
                // and then its arguments go unchecked.
                if (it->second.validate) it->second.validate(rest, err);
                if (!err.empty()) {
                    out_ << fileName << ":" << n << ": " << err << '\n';
                    return 2;
                }
            } else {
                // A first word in quotes is never a command, so it is sent straight to the
                // unknown-command message.
                auto it = tokens[0].quoted ? commands().end() : commands().find(cmd);
                if (it == commands().end()) {
                    out_ << fileName << ":" << n << ": unknown command \"" << cmd << "\"\n";
                    return 2;
                }
                if (it->second.validate) it->second.validate(args, err);
                if (!err.empty()) {
                    out_ << fileName << ":" << n << ": " << err << '\n';
                    return 2;
                }
            }
            // `cmd` refers into `tokens`, so the move has to come after its last use.
            lines.push_back({n, std::move(tokens)});
        }
    }
    if (validateOnly_) return 0;

    int status = 0;
    for (const Line& line : lines) {
        const std::string& cmd = line.tokens[0].text;
        std::vector<Token> args(line.tokens.begin() + 1, line.tokens.end());
        const std::string where = fileName + ":" + std::to_string(line.number) + ": ";
        if (cmd == "expect" || cmd == "until") {
            // The limit in seconds when `until` names none.
            double within = 60.0;
            if (cmd == "until" && args.size() >= 2 && args[args.size() - 2].text == "within") {
                // The first pass has already accepted this number, so the result is not tested.
                parseNumber(args.back().text, within);
                args.resize(args.size() - 2);
            }
            const std::vector<Token> folded = foldCheckName(args);
            std::string err, got;
            bool scriptError = false;
            // `until` also checks once before any frame, so a condition that already holds costs
            // no game time. For `expect` this is the only look.
            bool held = check(folded, err, got, scriptError);
            if (cmd == "until") {
                // The limit counts the engine's time, which moves on with the frames run in the
                // loop.
                const double deadline = eng::engine().realTime() + within;
                // The 1e-9 serves as in `wait`: a rounding remainder must not buy one more frame.
                while (!held && eng::engine().realTime() < deadline - 1e-9) {
                    frames(1);
                    held = check(folded, err, got, scriptError);
                }
            }
            if (!held) {
                // `args` has lost its `within N` by now, so the limit is added to the message
                // again, also when it is the default. `got` is what the check found; `err` steps
                // in when the check left it empty.
                out_ << where << "expected " << joinTokens(args)
                     << (cmd == "until" ? " within " + eng::Value(within).describe() + " s" : "") << " got "
                     << (got.empty() ? err : got) << '\n';
                status = 1;
            }
            continue;
        }
        std::string err;
        // at() finds the name, because the first pass refused a script with an unknown command.
        const CommandSpec& spec = commands().at(cmd);
        if (!spec.run(*this, args, err)) {
            out_ << where << "expected " << joinTokens(line.tokens) << " to work got " << err << '\n';
            status = 1;
        }
    }
    return status;
}

// Writes the state as plain text in a fixed layout: scene, tree of active objects, statics, then
// the store.
void dump(std::ostream& out) {
    eng::Engine& e = eng::engine();
    out << "scene: " << e.activeSceneName() << '\n';
    struct Walk {
        static void print(std::ostream& out, eng::SceneObject* o, const std::string& prefix, int count) {
            const std::string p = prefix.empty() ? o->name : prefix + "/" + o->name;
            out << "  " << p;
            // Component type names follow the path in square brackets, in the object's own order.
            for (const auto& c : o->components()) out << " [" << c->typeName() << "]";
            if (count > 1) out << " x" << count;
            out << '\n';
            // Only the printed sibling's children are walked, so differences below the others of
            // the same name do not show.
            children(out, o->children(), p);
        }
        // Siblings that share a name show once, the first of them, with their number.
        static void children(std::ostream& out, const std::vector<eng::SceneObject*>& list, const std::string& prefix) {
            // Two passes: the first counts names, the second prints in scene order. Three active
            // siblings named Bus give one line ending in x3.
            std::map<std::string, int> counts;
            for (eng::SceneObject* ch : list) {
                if (ch->activeInHierarchy()) ++counts[ch->name];
            }
            for (eng::SceneObject* ch : list) {
                // An inactive object is left out together with everything below it.
                if (!ch->activeInHierarchy()) continue;
                auto it = counts.find(ch->name);
                if (it->second == 0) continue;
                print(out, ch, prefix, it->second);
                // Zero marks the name as printed, so later siblings that share it are skipped.
                it->second = 0;
            }
        }
    };
    out << "objects:\n";
    Walk::children(out, e.roots(), "");
    out << "statics:\n";
    for (const std::string& n : staticNames()) {
        eng::Value v;
        // The names come from the registries getStatic asks, so its result is not tested.
        getStatic(n, v);
        out << "  " << n << " = " << v.describe() << '\n';
    }
    out << "store:\n";
    for (const auto& entry : eng::prefs().entries()) out << "  " << entry.key << " = " << entry.text << '\n';
}

std::vector<std::string> staticNames() {
    std::vector<std::string> n = handover::names();
    // Extras are listed under their main names; aliases are left out, so a static with two names
    // shows once among them.
    for (const ExtraStatic& s : extraStatics()) n.push_back(s.name);
    return n;
}

}  // namespace runner
