#include "app/runner/runner.h"

#include "app/runner/app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/system/main_thread.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/ui/ui.h"
#include "state/handover.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <ostream>
#include <sstream>

namespace runner {

namespace {

std::map<std::string, CommandSpec>& commands() {
    static std::map<std::string, CommandSpec> c;
    return c;
}

std::map<std::string, CommandSpec>& checks() {
    static std::map<std::string, CommandSpec> c;
    return c;
}

std::string joinTokens(const std::vector<Token>& t, size_t from = 0) {
    std::string s;
    for (size_t i = from; i < t.size(); ++i) {
        if (i > from) s += ' ';
        s += t[i].quoted ? "\"" + t[i].text + "\"" : t[i].text;
    }
    return s;
}

bool compareNumbers(double a, const std::string& op, double b) {
    if (op == "==") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    if (op == ">=") return a >= b;
    if (op == "~=") return std::fabs(a - b) <= 1e-4;
    return false;
}

bool isCompareOp(const std::string& op) {
    return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=" || op == "~=";
}

void needArgs(const std::vector<Token>& a, size_t min, size_t max, const char* usage, std::string& err) {
    if (a.size() < min || a.size() > max) err = std::string("usage: ") + usage;
}

void needNumber(const Token& t, std::string& err) {
    double d = 0;
    if (err.empty() && (t.quoted || !Runner::parseNumber(t.text, d))) err = "bad number \"" + t.text + "\"";
}

void needPath(const Token& t, std::string& err) {
    if (!err.empty()) return;
    if (t.text.empty() || t.text.find("//") != std::string::npos) err = "bad path \"" + t.text + "\"";
    if (t.text[0] == '@' && t.text.size() < 2) err = "bad path \"" + t.text + "\"";
}

void needValue(const Token& t, std::string& err) {
    eng::Value v;
    if (err.empty() && !Runner::parseValue(t, v)) err = "bad value " + t.text + " (a number, true, false or a quoted string)";
}

eng::Button* buttonOf(eng::SceneObject* o) { return o ? o->getComponent<eng::Button>() : nullptr; }

// What a player could reach: interactable, enabled, not under a locked group or a hidden canvas.
bool buttonInteractable(eng::Button* b) { return b->canInteract(); }

// The text as shown, without the size markup.
std::string textOf(eng::SceneObject* o, bool& found) {
    found = false;
    if (!o) return {};
    if (eng::Text* t = o->getComponent<eng::Text>()) {
        found = true;
        return t->plainText();
    }
    return {};
}

bool valuesEqual(const eng::Value& a, const eng::Value& b) {
    if (a.isNumber() && b.isNumber()) return a.asNumber() == b.asNumber();
    if (a.isBool() && b.isBool()) return a.asBool() == b.asBool();
    if (a.isString() && b.isString()) return a.asString() == b.asString();
    if (a.isNull() && b.isNull()) return true;
    return false;
}

bool compareValues(const eng::Value& a, const std::string& op, const eng::Value& b) {
    if (a.isNumber() && b.isNumber()) return compareNumbers(a.asNumber(), op, b.asNumber());
    if (op == "==") return valuesEqual(a, b);
    if (op == "!=") return !valuesEqual(a, b);
    return false;
}

// ---- the built-in commands ----

void registerBuiltins() {
    auto& c = commands();
    c["seed"] = {[](auto& a, auto& err) { needArgs(a, 1, 1, "seed N", err); if (err.empty()) needNumber(a[0], err); },
                 [](Runner&, auto& a, auto&) {
                     eng::random::seed(static_cast<std::uint64_t>(std::strtoull(a[0].text.c_str(), nullptr, 10)));
                     return true;
                 }};
    c["step"] = {[](auto& a, auto& err) { needArgs(a, 1, 1, "step SECONDS", err); if (err.empty()) needNumber(a[0], err); },
                 [](Runner& r, auto& a, auto& err) {
                     double d = 0;
                     Runner::parseNumber(a[0].text, d);
                     if (d <= 0) {
                         err = "the step must be positive";
                         return false;
                     }
                     r.setStep(static_cast<float>(d));
                     return true;
                 }};
    c["start"] = {[](auto& a, auto& err) { needArgs(a, 0, 1, "start [SCENE]", err); },
                  [](Runner&, auto& a, auto& err) {
                      const std::string name = a.empty() ? std::string() : a[0].text;
                      if (!app::startScene(name)) {
                          err = "the scene did not load: " + eng::engine().lastLoadError();
                          return false;
                      }
                      return true;
                  }};
    c["frames"] = {[](auto& a, auto& err) { needArgs(a, 1, 1, "frames N", err); if (err.empty()) needNumber(a[0], err); },
                   [](Runner& r, auto& a, auto&) {
                       r.frames(std::atoi(a[0].text.c_str()));
                       return true;
                   }};
    c["wait"] = {[](auto& a, auto& err) { needArgs(a, 1, 1, "wait SECONDS", err); if (err.empty()) needNumber(a[0], err); },
                 [](Runner& r, auto& a, auto&) {
                     double d = 0;
                     Runner::parseNumber(a[0].text, d);
                     const double until = eng::engine().realTime() + d - 1e-9;
                     while (eng::engine().realTime() < until) r.frames(1);
                     return true;
                 }};
    c["load"] = {[](auto& a, auto& err) { needArgs(a, 1, 1, "load SCENE", err); },
                 [](Runner& r, auto& a, auto& err) {
                     double idx = 0;
                     const bool ok = !a[0].quoted && Runner::parseNumber(a[0].text, idx)
                                         ? eng::engine().loadScene(static_cast<int>(idx))
                                         : eng::engine().loadScene(a[0].text);
                     if (!ok) {
                         err = "no scene " + a[0].text + " in the build list";
                         return false;
                     }
                     r.frames(1);
                     return true;
                 }};
    c["press"] = {[](auto& a, auto& err) { needArgs(a, 1, 1, "press PATH", err); if (err.empty()) needPath(a[0], err); },
                  [](Runner& r, auto& a, auto& err) {
                      eng::SceneObject* o = r.resolve(a[0].text, err);
                      if (!o) return false;
                      if (!o->activeInHierarchy()) {
                          err = "\"" + a[0].text + "\" is inactive";
                          return false;
                      }
                      eng::Button* b = buttonOf(o);
                      if (!b) {
                          err = "\"" + a[0].text + "\" has no button";
                          return false;
                      }
                      if (!b->click()) {
                          err = "the button \"" + a[0].text + "\" is not interactable";
                          return false;
                      }
                      return true;
                  }};
    c["call"] = {[](auto& a, auto& err) {
                     if (!a.empty() && a[0].text.size() > 1 && a[0].text[0] == '@') {
                         needArgs(a, 2, 3, "call @COMPONENT OPERATION [ARG]", err);
                         if (err.empty() && a.size() == 3) needValue(a[2], err);
                     } else {
                         needArgs(a, 3, 4, "call PATH COMPONENT OPERATION [ARG]", err);
                         if (err.empty()) needPath(a[0], err);
                         if (err.empty() && a.size() == 4) needValue(a[3], err);
                     }
                 },
                 [](Runner& r, auto& a, auto& err) {
                     const bool at = a[0].text[0] == '@' && a[0].text.find_first_of("./") == std::string::npos;
                     eng::Component* comp = at ? r.component(a[0].text, "", err) : r.component(a[0].text, a[1].text, err);
                     if (!comp) return false;
                     const size_t opIndex = at ? 1 : 2;
                     eng::Value arg;
                     if (a.size() > opIndex + 1) Runner::parseValue(a[opIndex + 1], arg);
                     const size_t before = eng::log::lines().size();
                     if (!eng::callOperation(*comp, a[opIndex].text, arg)) {
                         err = eng::log::lines().size() > before ? eng::log::lines().back().text : "the call failed";
                         return false;
                     }
                     return true;
                 }};
    c["static"] = {[](auto& a, auto& err) { needArgs(a, 2, 2, "static NAME VALUE", err); if (err.empty()) needValue(a[1], err); },
                   [](Runner&, auto& a, auto& err) {
                       eng::Value v;
                       Runner::parseValue(a[1], v);
                       if (!handover::set(a[0].text, v)) {
                           err = "no static " + a[0].text + " taking " + v.describe();
                           return false;
                       }
                       return true;
                   }};
    c["pref"] = {[](auto& a, auto& err) {
                     needArgs(a, 3, 3, "pref int|float|string KEY VALUE", err);
                     if (!err.empty()) return;
                     if (a[0].text == "int" || a[0].text == "float") {
                         needNumber(a[2], err);
                     } else if (a[0].text == "string") {
                         if (!a[2].quoted) err = "a string value is written in double quotes";
                     } else {
                         err = "unknown store type \"" + a[0].text + "\"";
                     }
                 },
                 [](Runner&, auto& a, auto&) {
                     auto& p = eng::prefs();
                     if (a[0].text == "int") p.setInt(a[1].text, std::atoi(a[2].text.c_str()));
                     if (a[0].text == "float") p.setFloat(a[1].text, std::strtof(a[2].text.c_str(), nullptr));
                     if (a[0].text == "string") p.setString(a[1].text, a[2].text);
                     return true;
                 }};
    c["set"] = {[](auto& a, auto& err) { needArgs(a, 4, 4, "set PATH COMPONENT FIELD VALUE", err); if (err.empty()) needPath(a[0], err); if (err.empty()) needValue(a[3], err); },
                [](Runner& r, auto& a, auto& err) {
                    eng::Component* comp = r.component(a[0].text, a[1].text, err);
                    if (!comp) return false;
                    const eng::FieldInfo* f = comp->classInfo().field(a[2].text);
                    if (!f) {
                        err = a[1].text + " has no field " + a[2].text;
                        return false;
                    }
                    eng::Value v;
                    Runner::parseValue(a[3], v);
                    struct Ctx : eng::FieldContext {
                        const Runner& r;
                        explicit Ctx(const Runner& rr) : r(rr) {}
                        eng::SceneObject* resolveObject(const std::string& p, std::string& e) override { return r.resolve(p, e); }
                        eng::ObjectTemplate resolveTemplate(const std::string& n, std::string& e) override {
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
                }};
    c["dump"] = {[](auto& a, auto& err) { needArgs(a, 0, 0, "dump", err); },
                 [](Runner& r, auto&, auto&) {
                     dump(r.out());
                     return true;
                 }};

    // ---- checks ----
    auto& k = checks();
    k["log"] = {[](auto& a, auto& err) {
                    needArgs(a, 2, 2, "log contains \"S\"", err);
                    if (err.empty() && (a[0].text != "contains" || !a[1].quoted)) err = "usage: log contains \"S\"";
                },
                [](Runner& r, auto& a, auto& got) {
                    const auto& lines = eng::log::lines();
                    bool found = false;
                    for (size_t i = std::min(r.logCursor(), lines.size()); i < lines.size(); ++i) {
                        if (lines[i].text.find(a[1].text) != std::string::npos) found = true;
                    }
                    got = found ? "" : "no such line among " + std::to_string(lines.size() - std::min(r.logCursor(), lines.size())) + " new lines";
                    if (found) r.logCursor() = lines.size();
                    return found;
                }};
    k["scene"] = {[](auto& a, auto& err) { needArgs(a, 1, 1, "scene NAME", err); },
                  [](Runner&, auto& a, auto& got) {
                      got = "scene " + eng::engine().activeSceneName();
                      return eng::engine().activeSceneName() == a[0].text;
                  }};
    for (const char* name : {"active", "inactive"}) {
        const bool want = std::string(name) == "active";
        k[name] = {[](auto& a, auto& err) { needArgs(a, 1, 1, "active|inactive PATH", err); if (err.empty()) needPath(a[0], err); },
                   [want](Runner& r, auto& a, auto& got) {
                       std::string err;
                       eng::SceneObject* o = r.resolve(a[0].text, err);
                       if (!o) {
                           got = err;
                           return false;
                       }
                       got = o->activeInHierarchy() ? "active" : "inactive";
                       return o->activeInHierarchy() == want;
                   }};
    }
    for (const char* name : {"interactable", "noninteractable"}) {
        const bool want = std::string(name) == "interactable";
        k[name] = {[](auto& a, auto& err) { needArgs(a, 1, 1, "interactable|noninteractable PATH", err); if (err.empty()) needPath(a[0], err); },
                   [want](Runner& r, auto& a, auto& got) {
                       std::string err;
                       eng::SceneObject* o = r.resolve(a[0].text, err);
                       eng::Button* b = buttonOf(o);
                       if (!b) {
                           got = o ? "no button" : err;
                           return false;
                       }
                       const bool on = buttonInteractable(b);
                       got = on ? "interactable" : "noninteractable";
                       return on == want;
                   }};
    }
    k["text"] = {[](auto& a, auto& err) {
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
                     if (!found) {
                         got = o ? "no text" : err;
                         return false;
                     }
                     got = "\"" + t + "\"";
                     return a[1].text == "==" ? t == a[2].text : t.find(a[2].text) != std::string::npos;
                 }};
    k["pref"] = {[](auto& a, auto& err) {
                     if (!a.empty() && a[0].text == "missing") {
                         needArgs(a, 2, 2, "pref missing KEY", err);
                         return;
                     }
                     needArgs(a, 4, 4, "pref int|float|string KEY OP VALUE", err);
                     if (!err.empty()) return;
                     if (a[0].text == "int") {
                         if (!isCompareOp(a[2].text) || a[2].text == "~=") err = "bad comparison " + a[2].text;
                         needNumber(a[3], err);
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
                     if (a[0].text == "missing") {
                         got = p.hasKey(a[1].text) ? "present" : "missing";
                         return !p.hasKey(a[1].text);
                     }
                     if (a[0].text == "string") {
                         got = "\"" + p.getString(a[1].text) + "\"";
                         return p.getString(a[1].text) == a[3].text;
                     }
                     double want = 0;
                     Runner::parseNumber(a[3].text, want);
                     const double have = a[0].text == "int" ? static_cast<double>(p.getInt(a[1].text)) : static_cast<double>(p.getFloat(a[1].text));
                     got = eng::Value(have).describe();
                     return compareNumbers(have, a[2].text, want);
                 }};
    k["static"] = {[](auto& a, auto& err) { needArgs(a, 3, 3, "static NAME == VALUE", err); if (err.empty() && a[1].text != "==") err = "statics compare with =="; if (err.empty()) needValue(a[2], err); },
                   [](Runner&, auto& a, auto& got) {
                       eng::Value have, want;
                       if (!handover::get(a[0].text, have)) {
                           got = "no static " + a[0].text;
                           return false;
                       }
                       Runner::parseValue(a[2], want);
                       got = have.describe();
                       return valuesEqual(have, want);
                   }};
    k["timescale"] = {[](auto& a, auto& err) { needArgs(a, 2, 2, "timescale == X", err); if (err.empty() && a[0].text != "==") err = "timescale compares with =="; if (err.empty()) needNumber(a[1], err); },
                      [](Runner&, auto& a, auto& got) {
                          double want = 0;
                          Runner::parseNumber(a[1].text, want);
                          got = eng::Value(eng::engine().timeScale).describe();
                          return std::fabs(eng::engine().timeScale - want) <= 1e-6;
                      }};
    k["field"] = {[](auto& a, auto& err) {
                      const bool at = !a.empty() && a[0].text.size() > 1 && a[0].text[0] == '@' && a.size() == 3;
                      if (at) {
                          if (a[0].text.find('.') == std::string::npos) err = "usage: field @COMPONENT.FIELD OP VALUE";
                          if (err.empty() && !isCompareOp(a[1].text)) err = "bad comparison " + a[1].text;
                          if (err.empty()) needValue(a[2], err);
                      } else {
                          needArgs(a, 5, 5, "field PATH COMPONENT FIELD OP VALUE", err);
                          if (err.empty()) needPath(a[0], err);
                          if (err.empty() && !isCompareOp(a[3].text)) err = "bad comparison " + a[3].text;
                          if (err.empty()) needValue(a[4], err);
                      }
                  },
                  [](Runner& r, auto& a, auto& got) {
                      std::string err, type, fieldName, op;
                      eng::Component* comp = nullptr;
                      eng::Value want;
                      if (a.size() == 3) {
                          const std::string spec = a[0].text.substr(1);
                          const size_t dot = spec.find('.');
                          type = spec.substr(0, dot);
                          fieldName = spec.substr(dot + 1);
                          comp = r.component("@" + type, "", err);
                          op = a[1].text;
                          Runner::parseValue(a[2], want);
                      } else {
                          type = a[1].text;
                          fieldName = a[2].text;
                          comp = r.component(a[0].text, type, err);
                          op = a[3].text;
                          Runner::parseValue(a[4], want);
                      }
                      if (!comp) {
                          got = err;
                          return false;
                      }
                      const eng::FieldInfo* f = comp->classInfo().field(fieldName);
                      if (!f) {
                          got = type + " has no field " + fieldName;
                          return false;
                      }
                      const eng::Value have = f->get(comp);
                      got = have.describe();
                      return compareValues(have, op, want);
                  }};
    k["distance"] = {[](auto& a, auto& err) { needArgs(a, 4, 4, "distance PATH PATH OP D", err); if (err.empty()) needPath(a[0], err); if (err.empty()) needPath(a[1], err); if (err.empty() && !isCompareOp(a[2].text)) err = "bad comparison " + a[2].text; if (err.empty()) needNumber(a[3], err); },
                     [](Runner& r, auto& a, auto& got) {
                         std::string err;
                         eng::SceneObject* x = r.resolve(a[0].text, err);
                         eng::SceneObject* y = x ? r.resolve(a[1].text, err) : nullptr;
                         if (!x || !y) {
                             got = err;
                             return false;
                         }
                         const double d = glm::distance(x->transform.position(), y->transform.position());
                         double want = 0;
                         Runner::parseNumber(a[3].text, want);
                         got = "distance " + eng::Value(d).describe();
                         return compareNumbers(d, a[2].text, want);
                     }};
    k["position"] = {[](auto& a, auto& err) {
                         needArgs(a, 7, 7, "position PATH near X Y Z within D", err);
                         if (err.empty()) needPath(a[0], err);
                         if (err.empty() && (a[1].text != "near" || a[5].text != "within")) err = "usage: position PATH near X Y Z within D";
                         for (int i : {2, 3, 4, 6}) needNumber(a[static_cast<size_t>(i)], err);
                     },
                     [](Runner& r, auto& a, auto& got) {
                         std::string err;
                         eng::SceneObject* o = r.resolve(a[0].text, err);
                         if (!o) {
                             got = err;
                             return false;
                         }
                         double x, y, z, d;
                         Runner::parseNumber(a[2].text, x);
                         Runner::parseNumber(a[3].text, y);
                         Runner::parseNumber(a[4].text, z);
                         Runner::parseNumber(a[6].text, d);
                         const eng::Vec3 p = o->transform.position();
                         std::ostringstream s;
                         s << "position " << p.x << " " << p.y << " " << p.z;
                         got = s.str();
                         return glm::distance(p, eng::Vec3(x, y, z)) <= d;
                     }};
}

const bool kBuiltins = (registerBuiltins(), true);

}  // namespace

void addCommand(const std::string& name, CommandSpec spec, bool check) {
    (check ? checks() : commands())[name] = std::move(spec);
}

bool tokenize(const std::string& line, std::vector<Token>& out, std::string& err) {
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        Token t;
        if (line[i] == '"') {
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
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) t.text += line[i++];
        }
        out.push_back(std::move(t));
    }
    return true;
}

Runner::Runner(std::ostream& out) : out_(out) {}

bool Runner::parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

bool Runner::parseValue(const Token& t, eng::Value& out) {
    if (t.quoted) {
        out = eng::Value(t.text);
        return true;
    }
    if (t.text == "true" || t.text == "false") {
        out = eng::Value(t.text == "true");
        return true;
    }
    double d = 0;
    if (!parseNumber(t.text, d)) return false;
    out = eng::Value(d);
    return true;
}

void Runner::frames(int n) {
    for (int i = 0; i < n; ++i) {
        // Worker results (speech, service checks) land in the frame after they were asked
        // for, whatever the machine's load, so a scripted run replays the same way.
        eng::waitForWorkers();
        eng::engine().frame(step_);
    }
}

eng::SceneObject* Runner::resolve(const std::string& path, std::string& err) const {
    std::vector<std::string> parts;
    {
        std::string cur;
        for (char ch : path) {
            if (ch == '/') {
                parts.push_back(cur);
                cur.clear();
            } else {
                cur += ch;
            }
        }
        parts.push_back(cur);
    }
    eng::SceneObject* o = nullptr;
    size_t i = 0;
    if (!parts.empty() && !parts[0].empty() && parts[0][0] == '@') {
        // @Type.field or @Type.field[K]
        const std::string spec = parts[0].substr(1);
        const size_t dot = spec.find('.');
        if (dot == std::string::npos) {
            err = "a path starting with @ names COMPONENT.FIELD: " + path;
            return nullptr;
        }
        const std::string type = spec.substr(0, dot);
        std::string fieldName = spec.substr(dot + 1);
        int index = -1;
        if (const size_t br = fieldName.find('['); br != std::string::npos) {
            index = std::atoi(fieldName.c_str() + br + 1);
            fieldName = fieldName.substr(0, br);
        }
        eng::Component* c = eng::engine().findComponentByName(type);
        if (!c) {
            err = "no active " + type;
            return nullptr;
        }
        const eng::FieldInfo* f = c->classInfo().field(fieldName);
        if (!f || !f->object) {
            err = type + " has no reference field " + fieldName;
            return nullptr;
        }
        o = f->object(c, index);
        if (!o) {
            err = "@" + spec + " refers to nothing";
            return nullptr;
        }
        i = 1;
    } else {
        const std::string& first = parts[0];
        for (eng::SceneObject* r : eng::engine().roots()) {
            if (r->name == first) {
                o = r;
                break;
            }
        }
        if (!o) {
            err = "no object \"" + path + "\"";
            return nullptr;
        }
        i = 1;
    }
    for (; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        eng::SceneObject* next = nullptr;
        if (!p.empty() && p[0] == '#') {
            const int k = std::atoi(p.c_str() + 1);
            if (k >= 0 && k < o->childCount()) next = o->children()[static_cast<size_t>(k)];
        } else {
            for (eng::SceneObject* ch : o->children()) {
                if (ch->name == p) {
                    next = ch;
                    break;
                }
            }
        }
        if (!next) {
            err = "no object \"" + path + "\"";
            return nullptr;
        }
        o = next;
    }
    return o;
}

eng::Component* Runner::component(const std::string& pathOrAt, const std::string& type, std::string& err) const {
    if (pathOrAt.size() > 1 && pathOrAt[0] == '@' && pathOrAt.find_first_of("./") == std::string::npos) {
        const std::string t = pathOrAt.substr(1);
        eng::Component* c = eng::engine().findComponentByName(t);
        if (!c) err = "no active " + t;
        return c;
    }
    eng::SceneObject* o = resolve(pathOrAt, err);
    if (!o) return nullptr;
    eng::Component* c = o->getComponent(type);
    if (!c) err = "\"" + pathOrAt + "\" has no " + type;
    return c;
}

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
            ++n;
            std::vector<Token> tokens;
            std::string err;
            if (!tokenize(raw, tokens, err)) {
                out_ << fileName << ":" << n << ": " << err << '\n';
                return 2;
            }
            if (tokens.empty() || (!tokens[0].quoted && tokens[0].text[0] == '#')) continue;
            // The whole script is checked before anything runs.
            const std::string& cmd = tokens[0].text;
            std::vector<Token> args(tokens.begin() + 1, tokens.end());
            if (cmd == "expect" || cmd == "until") {
                std::vector<Token> checkArgs = args;
                if (cmd == "until" && checkArgs.size() >= 2 && checkArgs[checkArgs.size() - 2].text == "within") {
                    double d = 0;
                    if (!parseNumber(checkArgs.back().text, d)) {
                        out_ << fileName << ":" << n << ": bad number \"" << checkArgs.back().text << "\"\n";
                        return 2;
                    }
                    checkArgs.resize(checkArgs.size() - 2);
                }
                if (checkArgs.empty()) {
                    out_ << fileName << ":" << n << ": " << cmd << " needs a check\n";
                    return 2;
                }
                auto it = checks().find(checkArgs[0].text);
                if (it == checks().end()) {
                    out_ << fileName << ":" << n << ": unknown check \"" << checkArgs[0].text << "\"\n";
                    return 2;
                }
                std::string checkErr;
                std::vector<Token> rest(checkArgs.begin() + 1, checkArgs.end());
                if (it->second.validate) it->second.validate(rest, checkErr);
                if (!checkErr.empty()) {
                    out_ << fileName << ":" << n << ": " << checkErr << '\n';
                    return 2;
                }
            } else {
                auto it = commands().find(cmd);
                if (it == commands().end()) {
                    out_ << fileName << ":" << n << ": unknown command \"" << cmd << "\"\n";
                    return 2;
                }
                std::string argErr;
                if (it->second.validate) it->second.validate(args, argErr);
                if (!argErr.empty()) {
                    out_ << fileName << ":" << n << ": " << argErr << '\n';
                    return 2;
                }
            }
            lines.push_back({n, std::move(tokens)});
        }
    }

    int status = 0;
    for (const Line& line : lines) {
        const std::string& cmd = line.tokens[0].text;
        std::vector<Token> args(line.tokens.begin() + 1, line.tokens.end());
        const std::string where = fileName + ":" + std::to_string(line.number) + ": ";
        if (cmd == "expect" || cmd == "until") {
            double within = 60.0;
            if (cmd == "until" && args.size() >= 2 && args[args.size() - 2].text == "within") {
                parseNumber(args.back().text, within);
                args.resize(args.size() - 2);
            }
            const bool isLog = args[0].text == "log";
            std::string err, got;
            bool scriptError = false;
            bool held = check(args, err, got, scriptError);
            if (cmd == "until") {
                const double deadline = eng::engine().realTime() + within;
                while (!held && eng::engine().realTime() < deadline - 1e-9) {
                    frames(1);
                    held = check(args, err, got, scriptError);
                }
            }
            (void)isLog;
            if (!held) {
                out_ << where << "expected " << joinTokens(args) << (cmd == "until" ? " within " + eng::Value(within).describe() + " s" : "")
                     << " got " << (got.empty() ? err : got) << '\n';
                status = 1;
            }
            continue;
        }
        std::string err;
        const CommandSpec& spec = commands().at(cmd);
        if (!spec.run(*this, args, err)) {
            out_ << where << "expected " << joinTokens(line.tokens) << " to work got " << err << '\n';
            status = 1;
        }
    }
    return status;
}

void dump(std::ostream& out) {
    eng::Engine& e = eng::engine();
    out << "scene: " << e.activeSceneName() << '\n';
    struct Walk {
        static void print(std::ostream& out, eng::SceneObject* o, const std::string& prefix) {
            if (!o->activeInHierarchy()) return;
            const std::string p = prefix.empty() ? o->name : prefix + "/" + o->name;
            out << "  " << p;
            for (const auto& c : o->components()) out << " [" << c->typeName() << "]";
            out << '\n';
            for (eng::SceneObject* ch : o->children()) print(out, ch, p);
        }
    };
    out << "objects:\n";
    for (eng::SceneObject* r : e.roots()) Walk::print(out, r, "");
    out << "statics:\n";
    for (const std::string& n : handover::names()) {
        eng::Value v;
        handover::get(n, v);
        out << "  " << n << " = " << v.describe() << '\n';
    }
    out << "store:\n";
    for (const auto& entry : eng::prefs().entries()) out << "  " << entry.key << " = " << entry.text << '\n';
}

}  // namespace runner
