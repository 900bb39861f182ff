// The headless runner: plays the real game loop at a fixed frame step and
// reads one command per line from a scenario script. Later subsystems add
// their own commands and checks (drive, ads, event...) through addCommand.
#pragma once

#include "platform/core/value.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class SceneObject;
class Component;
}  // namespace eng

namespace runner {

// One token of a script line: a word, a number, a quoted string or a
// bracketed list ("(1, 0.5, 0)" or "[\"a\", \"b\"]", kept whole).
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
    // One line of `busgame --help`: how it is written (without the leading name) and what it does.
    std::string usage;
    std::string help;
};
// Registers `NAME` as a script command (or `expect NAME` as a check when `check` is set).
// A second registration under a taken name replaces the first.
void addCommand(const std::string& name, CommandSpec spec, bool check = false);

// The commands and checks one line each ("  NAME USAGE  HELP"), in name order, for `--help`.
std::string helpText();

// A static service that a script can `call SERVICE OPERATION [ARG...]`, as game code calls it.
struct StaticOperation {
    std::string name;
    int args = 0;  // how many arguments it takes; each is passed as text
    std::function<void(const std::vector<std::string>& args)> call;
};
void addStaticService(const std::string& name, std::vector<StaticOperation> operations);

class Runner {
public:
    explicit Runner(std::ostream& out);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Runs a whole script; returns the exit code: 0 all held, 1 an expectation failed, 2 the script is wrong.
    int run(const std::string& text, const std::string& fileName);
    // Reads and checks a whole script without running it: 0 when it is well formed, 2 (with the message) when not.
    int validate(const std::string& text, const std::string& fileName);

    // Runs frames of the fixed step. When a frame swapped the scene, the new
    // scene's start steps run before this returns, as the player's first
    // sight of it would show them.
    void frames(long n);
    // Runs the start steps of a scene that has just been put in place.
    void settleScene();
    float step() const { return step_; }
    void setStep(float s) { step_ = s; }
    bool started() const { return started_; }
    std::ostream& out() { return out_; }
    // Index of the first log line that the next `log` or `no log` check reads.
    size_t& logCursor() { return logCursor_; }
    // Index of the first analytics event that the next `event` or `no event` check reads.
    size_t& eventCursor() { return eventCursor_; }

    // Resolves an object path ("A/B", "A/#2", "@Type", "@Type.field[3]/Child",
    // "@Type.records[0].field"); nullptr with `err`.
    eng::SceneObject* resolve(const std::string& path, std::string& err) const;
    // A component by type name on an object, or the first active one for "@Type".
    eng::Component* component(const std::string& pathOrAt, const std::string& type, std::string& err) const;

    // Parses an argument: a number, true/false, a quoted string or a bracketed list of those.
    static bool parseValue(const Token& t, eng::Value& out);
    // A number as scripts write it: optional sign, digits, optional fraction
    // ("-2", "0.25", ".5"). No exponent, hexadecimal, inf or nan.
    static bool parseNumber(const std::string& s, double& out);
    // A whole number of that form within lo..hi.
    static bool parseInt(const std::string& s, long long lo, long long hi, long long& out);

private:
    bool check(const std::vector<Token>& tokens, std::string& err, std::string& got, bool& scriptError);

    std::ostream& out_;
    float step_ = 1.f / 60.f;
    bool started_ = false;
    bool validateOnly_ = false;
    size_t logCursor_ = 0;
    size_t eventCursor_ = 0;
    struct SceneWatch;
    std::unique_ptr<SceneWatch> sceneWatch_;
};

// Splits a line into tokens; false with `err` on an unclosed quote or bracket.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& err);

// Prints the active scene, the tree of active objects (siblings that share a
// name counted on one line), the statics and the store.
void dump(std::ostream& out);

}  // namespace runner
