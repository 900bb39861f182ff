// The headless runner: plays the real game loop at a fixed frame step and
// reads one command per line from a scenario script. Later subsystems add
// their own commands and checks (drive, ads, event...) through addCommand.
#pragma once

#include "platform/core/value.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace eng {
class SceneObject;
class Component;
}  // namespace eng

namespace runner {

// One token of a script line: a word, a number or a quoted string.
struct Token {
    std::string text;
    bool quoted = false;
};

class Runner;

// A command handler: returns false with `err` set when the step failed (exit 1).
// Syntax errors are reported by the validator (exit 2).
struct CommandSpec {
    // Checks the arguments before the script runs; empty `err` means fine.
    std::function<void(const std::vector<Token>& args, std::string& err)> validate;
    std::function<bool(Runner& r, const std::vector<Token>& args, std::string& err)> run;
};
// Registers `NAME` as a script command (or `expect NAME` as a check when `check` is set).
void addCommand(const std::string& name, CommandSpec spec, bool check = false);

class Runner {
public:
    explicit Runner(std::ostream& out);

    // Runs a whole script; returns the exit code: 0 all held, 1 an expectation failed, 2 the script is wrong.
    int run(const std::string& text, const std::string& fileName);

    // Runs frames of the fixed step.
    void frames(int n);
    float step() const { return step_; }
    void setStep(float s) { step_ = s; }
    bool started() const { return started_; }
    std::ostream& out() { return out_; }
    // Index of the first log line that the next `log` check reads.
    size_t& logCursor() { return logCursor_; }
    // Index of the first analytics event that the next `event` check reads.
    size_t& eventCursor() { return eventCursor_; }

    // Resolves an object path ("A/B", "A/#2", "@Type.field[3]/Child"); nullptr with `err`.
    eng::SceneObject* resolve(const std::string& path, std::string& err) const;
    // A component by type name on an object, or the first active one for "@Type".
    eng::Component* component(const std::string& pathOrAt, const std::string& type, std::string& err) const;

    // Parses an argument: a number, true/false or a quoted string.
    static bool parseValue(const Token& t, eng::Value& out);
    static bool parseNumber(const std::string& s, double& out);

private:
    bool runLine(const std::vector<Token>& tokens, std::string& err, bool& scriptError);
    bool check(const std::vector<Token>& tokens, std::string& err, std::string& got, bool& scriptError);

    std::ostream& out_;
    float step_ = 1.f / 60.f;
    bool started_ = false;
    size_t logCursor_ = 0;
    size_t eventCursor_ = 0;
};

// Splits a line into tokens; false with `err` on an unclosed quote.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& err);

// Prints the active scene, the tree of active objects, the statics and the store.
void dump(std::ostream& out);

}  // namespace runner
