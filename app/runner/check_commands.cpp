// The runner's checks of the world: the store, registered fields and lists,
// transforms, components' own switches, animators, audio sources, the number
// of objects, the quit request and log lines that must not appear.
#include "app/runner/script_support.h"
#include "platform/ui/animator.h"
#include "platform/media/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/quit.h"
#include "platform/core/registry.h"

#include <cmath>
#include <limits>
#include <utility>
#include <sstream>

namespace runner {
namespace {

// Builds one CommandSpec per kind of check and registers them all, at program start, under the
// names used after `expect`. Each spec pairs a validator, which sees only the words and fills err,
// with a check that reads the running game, writes what it found to got and returns whether that
// matches. The checks index words and convert numbers without testing them again, so the validator
// must have accepted the same words first. Field and list checks share FieldCheck and the lookup
// behind it. The log check is the one that leaves something behind: it moves the Runner's log
// cursor.
double number(const Token& t) {
    double d = 0;
    Runner::parseNumber(t.text, d);
    return d;
}

// The stream prints six significant digits, so the text is for reading only: 100.0004 shows as
// 100, and a failed check can report numbers that look equal to the wanted ones.
std::string vecText(const char* what, eng::Vec3 v) {
    std::ostringstream s;
    s << what << " " << v.x << " " << v.y << " " << v.z;
    return s.str();
}

// "X Y Z within D" after `near`, at a[first].
void needNear(const std::vector<Token>& a, const std::string& usage, std::string& err) {
    // The seven words are the path at 0, `near` at 1, X Y Z at 2 to 4, `within` at 5 and D at 6;
    // the checks read them by these same indexes.
    needArgs(a, 7, 7, usage, err);
    if (err.empty() && (a[1].text != "near" || a[5].text != "within")) err = "usage: " + usage;
    for (size_t i : {2u, 3u, 4u, 6u}) needNumber(a[i], err);
}

// A field check's parts: the component and the field chain, then OP and VALUE (and a tolerance).
struct FieldCheck {
    // The object's path, or `@COMPONENT` with its @ kept; in the second case `type` is empty.
    std::string pathOrAt;
    std::string type;
    // All that follows the component, inner dots included, such as `list[0].name`.
    std::string chain;
    // Where OP stands among the words; VALUE is the next one. It is 1 or 3 for a field check, 2 or
    // 4 for a list check, which has `size` before OP.
    size_t opIndex = 0;
};

// `field PATH COMPONENT FIELD OP VALUE [within D]` or `field @COMPONENT.FIELD OP VALUE [within D]`.
bool splitFieldCheck(const std::vector<Token>& a, FieldCheck& out) {
    if (a.size() >= 3 && a[0].text.size() > 1 && a[0].text[0] == '@' && isCompareOp(a[1].text)) {
        // The first dot ends the component, later ones belong to the chain: `@Shop.list[0].name ==
        // "x"` gives `@Shop`, `list[0].name` and an operator at 1.
        const size_t dot = a[0].text.find('.');
        if (dot == std::string::npos || a[0].text.find('/') != std::string::npos) return false;
        out = {a[0].text.substr(0, dot), "", a[0].text.substr(dot + 1), 1};
        return true;
    }
    // Only the minimum is tested here; validateCompare refuses a wrong number of words after the
    // operator.
    if (a.size() >= 5) {
        out = {a[0].text, a[1].text, a[2].text, 3};
        return true;
    }
    return false;
}

void validateCompare(const std::vector<Token>& a, size_t opIndex, const std::string& usage, std::string& err) {
    // Counts the words from OP on: 2 for OP VALUE, 4 with `within D`. opIndex must not exceed
    // a.size(), or the unsigned subtraction wraps; splitFieldCheck sees to that.
    const size_t rest = a.size() - opIndex;
    if (rest != 2 && rest != 4) {
        err = "usage: " + usage;
        return;
    }
    if (!isCompareOp(a[opIndex].text)) err = "bad comparison " + a[opIndex].text;
    needValue(a[opIndex + 1], err);
    // The tolerance is looked at only when its words exist and nothing has failed before, so an
    // earlier message is kept.
    if (!err.empty() || rest == 2) return;
    if (a[opIndex].text != "~=" || a[opIndex + 2].text != "within") {
        err = "only ~= takes a tolerance: usage: " + usage;
        return;
    }
    needNumber(a[opIndex + 3], err);
}

// The length alone tells whether a tolerance was given, since validateCompare lets only two
// lengths through. With OP at 3, seven words mean D is at 6, and five mean the default applies.
double toleranceOf(const std::vector<Token>& a, size_t opIndex) {
    return a.size() == opIndex + 4 ? number(a[opIndex + 3]) : kDefaultTolerance;
}

eng::Component* fieldOwner(Runner& r, const FieldCheck& f, std::string& err) { return r.component(f.pathOrAt, f.type, err); }

// The angle in degrees between two rotations.
double angleBetween(eng::Quat a, eng::Quat b) {
    // The dot product of unit quaternions is the cosine of half the angle. Its sign is dropped
    // because q and -q are the same rotation.
    const double d = std::fabs(static_cast<double>(glm::dot(glm::normalize(a), glm::normalize(b))));
    // Rounding can lift the product just above 1, where acos gives NaN and any comparison with D
    // would fail, hence the min. For rotations 90 degrees apart the product is about 0.7071, acos
    // gives 45 degrees, and doubling gives 90.
    return glm::degrees(2.0 * std::acos(std::min(1.0, d)));
}

// `*` within a name matches any run of characters of that name.
bool globMatch(const std::string& pattern, const std::string& name) {
    // star is the place of the last `*` met, mark the place in the name where the text after its
    // run is tried. One star is enough to remember, as a later one makes the earlier choices
    // irrelevant.
    size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star first stands for an empty run; the pattern moves on while the name stays
            // where it is.
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            // A mismatch after a star lets the star take one more character and tries again. For
            // `Car*1` and `Car11` the first 1 ends the pattern too early, so the star swallows it
            // and the second 1 matches.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here, so the pattern must be too: `Car*` matches `Car` because the
    // trailing star has just been skipped.
    return p == pattern.size();
}

// Walks down one level of the scene for each name in the pattern, with depth telling which name
// this object must match; depth must be below pattern.size(). An inactive or unmatched object cuts
// off everything under it. Siblings with the same name are counted separately.
int countMatches(eng::SceneObject* o, const std::vector<std::string>& pattern, size_t depth) {
    if (!o->activeInHierarchy() || !globMatch(pattern[depth], o->name)) return 0;
    // The last name is reached, so the object counts once and its children are not visited.
    if (depth + 1 == pattern.size()) return 1;
    int n = 0;
    for (eng::SceneObject* ch : o->children()) n += countMatches(ch, pattern, depth + 1);
    return n;
}

// Moves the lookup's error into got, so a caller that receives null can return false at once with
// the reason already reported.
eng::SceneObject* objectAt(Runner& r, const Token& t, std::string& got) {
    std::string err;
    eng::SceneObject* o = r.resolve(t.text, err);
    if (!o) got = err;
    return o;
}

CommandSpec prefCheck() {
    return {[](auto& a, auto& err) {
                // These two forms take no type or value, so they are settled before the four-word
                // forms are checked.
                if (!a.empty() && (a[0].text == "missing" || a[0].text == "exists")) {
                    needArgs(a, 2, 2, "pref missing|exists KEY", err);
                    return;
                }
                needArgs(a, 4, 4, "pref int|float|string KEY OP VALUE", err);
                if (!err.empty()) return;
                if (a[0].text == "int") {
                    // Whole numbers compare exactly, so the operator with a tolerance is refused.
                    if (!isCompareOp(a[2].text) || a[2].text == "~=") err = "bad comparison " + a[2].text;
                    needInt(a[3], std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), err);
                } else if (a[0].text == "float") {
                    if (a[2].text != "~=") err = "float keys compare with ~=";
                    needNumber(a[3], err);
                } else if (a[0].text == "string") {
                    if (a[2].text != "==") err = "string keys compare with ==";
                    if (err.empty() && !a[3].quoted) err = "the string is written in double quotes";
                } else {
                    err = "unknown store type \"" + a[0].text + "\"";
                }
            },
            [](Runner&, auto& a, auto& got) {
                auto& p = eng::prefs();
                if (a[0].text == "missing" || a[0].text == "exists") {
                    const bool has = p.hasKey(a[1].text);
                    got = has ? "present" : "missing";
                    // One comparison serves both words: for a key that is present, `exists` gives
                    // true == true and passes, `missing` gives true == false and fails.
                    return has == (a[0].text == "exists");
                }
                // Has to return before the numeric part below, which reads a[3] as a number.
                if (a[0].text == "string") {
                    got = "\"" + p.getString(a[1].text) + "\"";
                    return p.getString(a[1].text) == a[3].text;
                }
                const double want = number(a[3]);
                const double have = a[0].text == "int" ? static_cast<double>(p.getInt(a[1].text))
                                                       : static_cast<double>(p.getFloat(a[1].text));
                got = eng::Value(have).describe();
                return compareNumbers(have, a[2].text, want, kDefaultTolerance);
            },
            "int KEY OP N | float KEY ~= X | string KEY == \"S\" | missing KEY | exists KEY",
            "a store key (floats within 1e-4; exists whatever its type)"};
}

// Validator and check both split the words with splitFieldCheck, so they agree on where the
// operator stands. The check ignores the split's result because a line that could not be split was
// refused earlier.
CommandSpec fieldCheck() {
    const std::string fieldUsage = "field PATH COMPONENT FIELD OP VALUE [within D] | field @COMPONENT.FIELD OP VALUE [within D]";
    // The usage text is captured by copy, since the lambda outlives this function's local string.
    return {[fieldUsage](auto& a, auto& err) {
                FieldCheck f;
                if (!splitFieldCheck(a, f)) {
                    err = "usage: " + fieldUsage;
                    return;
                }
                // Only the long form starts with an object path; the @ form has none to check.
                if (f.opIndex == 3) needPath(a[0], err);
                validateCompare(a, f.opIndex, fieldUsage, err);
            },
            [](Runner& r, auto& a, auto& got) {
                FieldCheck f;
                splitFieldCheck(a, f);
                std::string err;
                eng::Component* comp = fieldOwner(r, f, err);
                eng::Value have, want;
                // The order matters: readField dereferences the component, so a failed lookup must
                // stop the test first. Either failure leaves its reason in err.
                if (!comp || !readField(*comp, f.chain, have, err)) {
                    got = err;
                    return false;
                }
                Runner::parseValue(a[f.opIndex + 1], want);
                got = have.describe();
                return compareValues(have, a[f.opIndex].text, want, toleranceOf(a, f.opIndex));
            },
            "PATH COMPONENT FIELD OP VALUE [within D] | @COMPONENT.FIELD OP VALUE [within D]",
            "a registered field (entries: list[2], records: list[0].name); ~= within D (default 1e-4)"};
}

// Splits its words itself, because splitFieldCheck expects an operator where this syntax has
// `size`. Without a tolerance there are just two lengths, four words with @ and six with a path.
CommandSpec listCheck() {
    const std::string listUsage = "list PATH COMPONENT FIELD size OP N | list @COMPONENT.FIELD size OP N";
    return {[listUsage](auto& a, auto& err) {
                const bool at = a.size() == 4 && a[0].text.size() > 1 && a[0].text[0] == '@';
                // In `@Shop.items size >= 2` the word `size` is at 1, the operator at 2 and the
                // number at 3; with a path each stands two places further on.
                const size_t sizeIndex = at ? 1 : 3;
                if (!(at || a.size() == 6) || a[sizeIndex].text != "size") {
                    err = "usage: " + listUsage;
                    return;
                }
                if (at && a[0].text.find('.') == std::string::npos) err = "usage: " + listUsage;
                if (!at) needPath(a[0], err);
                if (err.empty() && (!isCompareOp(a[sizeIndex + 1].text) || a[sizeIndex + 1].text == "~=")) {
                    err = "bad comparison " + a[sizeIndex + 1].text;
                }
                needInt(a[sizeIndex + 2], 0, std::numeric_limits<int>::max(), err);
            },
            [](Runner& r, auto& a, auto& got) {
                // Four words are enough to recognise the @ form here, as the validator lets no
                // other line of that length through.
                const bool at = a.size() == 4;
                FieldCheck f;
                if (at) {
                    const size_t dot = a[0].text.find('.');
                    f = {a[0].text.substr(0, dot), "", a[0].text.substr(dot + 1), 2};
                } else {
                    f = {a[0].text, a[1].text, a[2].text, 4};
                }
                std::string err;
                eng::Component* comp = fieldOwner(r, f, err);
                eng::Value have;
                if (!comp || !readField(*comp, f.chain, have, err)) {
                    got = err;
                    return false;
                }
                // A field that is no list fails with its own message instead of counting as empty,
                // so `size == 0` cannot pass by mistake.
                if (!have.isList()) {
                    got = f.chain + " is not a list: " + have.describe();
                    return false;
                }
                const double n = static_cast<double>(have.asList().size());
                got = "size " + eng::Value(n).describe();
                return compareNumbers(n, a[f.opIndex].text, number(a[f.opIndex + 1]), 0);
            },
            "PATH COMPONENT FIELD size OP N | @COMPONENT.FIELD size OP N", "the number of entries of a list field"};
}

// `position` or `scale`: the vector `read` takes from the object, within D of X Y Z.
CommandSpec nearCheck(const std::string& name, eng::Vec3 (*read)(eng::SceneObject&), const std::string& help) {
    // The name is copied into both lambdas, because they are called after this function has
    // returned.
    return {[name](auto& a, auto& err) {
                needNear(a, name + " PATH near X Y Z within D", err);
                if (err.empty()) needPath(a[0], err);
            },
            [name, read](Runner& r, auto& a, auto& got) {
                eng::SceneObject* o = objectAt(r, a[0], got);
                if (!o) return false;
                const eng::Vec3 v = read(*o);
                got = vecText(name.c_str(), v);
                // The straight-line distance is measured, not each axis: being off by 3 and 4 on
                // two axes needs D of at least 5. The float position is widened to double, so 0.1
                // in the scene differs from a written 0.1 by about 1.5e-9 and fails with D 0.
                return glm::distance(glm::dvec3(v), glm::dvec3(number(a[2]), number(a[3]), number(a[4]))) <=
                       number(a[6]);
            },
            "PATH near X Y Z within D", help};
}

// The reader passed in must stay free of captures, since nearCheck takes a plain function pointer.
CommandSpec positionCheck() {
    return nearCheck(
        "position", [](eng::SceneObject& o) { return o.transform.position(); }, "the object's world position");
}

CommandSpec scaleCheck() {
    return nearCheck(
        "scale", [](eng::SceneObject& o) { return o.transform.localScale(); }, "the object's local scale");
}

// Compares the rotations themselves and not their Euler numbers, so a turn about y of 359 against
// a wanted 1 is 2 degrees off, not 358. The Euler text in got may therefore differ from the
// script's numbers even when the check passes.
CommandSpec rotationCheck() {
    return {[](auto& a, auto& err) {
                needNear(a, "rotation PATH near X Y Z within D", err);
                if (err.empty()) needPath(a[0], err);
            },
            [](Runner& r, auto& a, auto& got) {
                eng::SceneObject* o = objectAt(r, a[0], got);
                if (!o) return false;
                const eng::Quat q = o->transform.rotation();
                got = vecText("rotation", eng::toEuler(q));
                const eng::Quat want =
                    eng::fromEuler(eng::Vec3(static_cast<float>(number(a[2])), static_cast<float>(number(a[3])),
                                             static_cast<float>(number(a[4]))));
                return angleBetween(q, want) <= number(a[6]);
            },
            "PATH near X Y Z within D", "the object's world rotation, Euler degrees; D is the angle between the two"};
}

// `enabled` when `want` is set, `disabled` otherwise.
CommandSpec enabledCheck(bool want) {
    return {[](auto& a, auto& err) {
                needArgs(a, 2, 2, "enabled|disabled PATH COMPONENT", err);
                if (err.empty()) needPath(a[0], err);
            },
            [want](Runner& r, auto& a, auto& got) {
                std::string err;
                eng::SceneObject* o = r.resolve(a[0].text, err);
                // Null stands for two failures, no object or no such component; the message below
                // tells them apart by o. Both fail `enabled` and `disabled` alike, so a missing
                // component never passes as disabled.
                eng::Component* c = o ? o->getComponent(a[1].text) : nullptr;
                if (!c) {
                    got = o ? "\"" + a[0].text + "\" has no " + a[1].text : err;
                    return false;
                }
                got = c->enabled() ? "enabled" : "disabled";
                return c->enabled() == want;
            },
            "PATH COMPONENT",
            want ? "the component's own enabled flag is on" : "the component's own enabled flag is off"};
}

CommandSpec animatorCheck() {
    return {[](auto& a, auto& err) {
                const char* usage = "animator PATH state == \"S\" | animator PATH bool NAME == true|false";
                // The second word and the word count together choose the form: four words with
                // `state`, five with `bool` and the parameter's name.
                if (a.size() == 4 && a[1].text == "state") {
                    if (a[2].text != "==" || !a[3].quoted) err = std::string("usage: ") + usage;
                } else if (a.size() == 5 && a[1].text == "bool") {
                    // true and false must be bare words; the quoted text "true" is refused.
                    if (a[3].text != "==" || (a[4].text != "true" && a[4].text != "false") || a[4].quoted) {
                        err = std::string("usage: ") + usage;
                    }
                } else {
                    err = std::string("usage: ") + usage;
                }
                if (err.empty()) needPath(a[0], err);
            },
            [](Runner& r, auto& a, auto& got) {
                eng::SceneObject* o = objectAt(r, a[0], got);
                if (!o) return false;
                auto* anim = o->getComponent<eng::Animator>();
                if (!anim) {
                    got = "\"" + a[0].text + "\" has no Animator";
                    return false;
                }
                if (a[1].text == "state") {
                    got = "state \"" + anim->currentState() + "\"";
                    return anim->currentState() == a[3].text;
                }
                const bool b = anim->getBool(a[2].text);
                got = std::string(b ? "true" : "false");
                // The validator allows only true or false here, so anything but `true` means
                // false.
                return b == (a[4].text == "true");
            },
            "PATH state == \"S\" | PATH bool NAME == B", "the state the animator entered last, or a bool parameter"};
}

// `playing` when `want` is set, `silent` otherwise.
CommandSpec playingCheck(bool want) {
    return {[](auto& a, auto& err) {
                needArgs(a, 1, 1, "playing|silent PATH", err);
                if (err.empty()) needPath(a[0], err);
            },
            [want](Runner& r, auto& a, auto& got) {
                eng::SceneObject* o = objectAt(r, a[0], got);
                if (!o) return false;
                auto* src = o->getComponent<eng::AudioSource>();
                // An object without an audio source fails `silent` as well as `playing`, so
                // silence is only confirmed for a source that exists.
                if (!src) {
                    got = "\"" + a[0].text + "\" has no AudioSource";
                    return false;
                }
                got = src->isPlaying() ? "playing" : "silent";
                return src->isPlaying() == want;
            },
            "PATH",
            want ? "the audio source on that object is playing" : "the audio source on that object is not playing"};
}

CommandSpec countCheck() {
    return {[](auto& a, auto& err) {
                needArgs(a, 3, 3, "count PATTERN OP N", err);
                if (err.empty()) needPath(a[0], err);
                if (err.empty() && (!isCompareOp(a[1].text) || a[1].text == "~=")) err = "bad comparison " + a[1].text;
                needInt(a[2], 0, std::numeric_limits<int>::max(), err);
            },
            [](Runner&, auto& a, auto& got) {
                // One entry for each level of the path. Matching starts at the scene's roots with
                // entry 0, so the pattern must name the whole path: `Cops/Car*` does not find a
                // Cops that lies under another object.
                const std::vector<std::string> pattern = splitPath(a[0].text);
                int n = 0;
                for (eng::SceneObject* root : eng::engine().roots()) n += countMatches(root, pattern, 0);
                got = "count " + std::to_string(n);
                // No match at all is an ordinary count of 0, so `count Cops/Car* == 0` can pass;
                // the tolerance is zero because counts are exact.
                return compareNumbers(n, a[1].text, number(a[2]), 0);
            },
            "PATTERN OP N", "the number of active objects whose path matches PATTERN (* within a name: Cops/Car*)"};
}

CommandSpec quitCheck() {
    return {[](auto& a, auto& err) {
                // The single word carries no choice; it only makes the line read as `expect quit
                // requested`.
                if (a.size() != 1 || a[0].text != "requested") err = "usage: quit requested";
            },
            [](Runner&, auto&, auto& got) {
                got = eng::application::quitRequested() ? "quit requested" : "no quit request";
                return eng::application::quitRequested();
            },
            "requested", "the game asked to quit"};
}

CommandSpec noLogCheck() {
    return {[](auto& a, auto& err) {
                // The check is registered as `no log`, so the words here begin after those two:
                // either the quoted text alone or `contains` and the quoted text.
                const bool shortForm = a.size() == 1 && a[0].quoted;
                const bool longForm = a.size() == 2 && a[0].text == "contains" && a[1].quoted;
                if (!shortForm && !longForm) err = "usage: no log \"S\"";
            },
            [](Runner& r, auto& a, auto& got) {
                // The text is the last word in both accepted forms.
                const std::string& text = a.back().text;
                const auto& lines = eng::log::lines();
                // The cursor counts every line written, also those the window has dropped since.
                const size_t base = eng::log::dropped();
                // Turns the cursor, a count over the whole log, into an index in the kept lines.
                // With 100 lines dropped and 50 kept, a cursor of 120 starts at 20; a cursor of 80
                // points at dropped lines and starts at 0. The min keeps a cursor past the end
                // from running over.
                const size_t from = r.logCursor() < base ? 0 : std::min(r.logCursor() - base, lines.size());
                // Moved before the search, so a check that fails also uses up these lines and the
                // next one starts after them. In the example above it becomes 150.
                r.logCursor() = base + lines.size();
                for (size_t i = from; i < lines.size(); ++i) {
                    if (lines[i].text.find(text) != std::string::npos) {
                        got = "\"" + lines[i].text + "\"";
                        return false;
                    }
                }
                return true;
            },
            "\"S\"", "no log line since the previous log check contains S (the next log check reads on from here)"};
}

// Every check by the name a script writes after `expect`.
void registerChecks() {
    // The factories with a bool make both halves of a pair from one body, so `enabled` and
    // `disabled`, or `playing` and `silent`, cannot drift apart.
    const std::pair<const char*, CommandSpec> table[] = {
        {"pref", prefCheck()},           {"field", fieldCheck()},           {"list", listCheck()},
        {"position", positionCheck()},   {"scale", scaleCheck()},           {"rotation", rotationCheck()},
        {"enabled", enabledCheck(true)}, {"disabled", enabledCheck(false)}, {"animator", animatorCheck()},
        {"playing", playingCheck(true)}, {"silent", playingCheck(false)},   {"count", countCheck()},
        {"quit", quitCheck()},           {"no log", noLogCheck()},
    };
    // The trailing true files the entry as a check for `expect`, not as a command of its own.
    for (const auto& [name, spec] : table) addCommand(name, spec, true);
}

// The comma operator runs the registration for its effect and yields true. This happens during
// static initialisation, whose order between source files is not fixed, so registerChecks must not
// rely on another file's statics being ready.
const bool kRegistered = (registerChecks(), true);

}  // namespace
}  // namespace runner
