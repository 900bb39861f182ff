// What the runner's command files share: argument checks, comparisons,
// field reads by path and the statics a script can set and check.
#pragma once

#include "app/runner/runner.h"
#include "platform/core/math.h"
#include "platform/core/value.h"

#include <functional>
#include <string>
#include <vector>

namespace runner {

// The tolerance of `~=` without `within`.
inline constexpr double kDefaultTolerance = 1e-4;

// OP is one of ==, !=, <, <=, >, >=, ~= (within `tolerance`). A single-precision
// value is compared at that precision.
bool compareNumbers(double a, const std::string& op, double b, double tolerance);
bool isCompareOp(const std::string& op);
// OP is one of ==, !=, <, <=, >, >= (any other is false), at full precision.
bool compareExactly(double a, const std::string& op, double b);
// Whether OP is one of those six.
bool isOrderOp(const std::string& op);
// Numbers by OP; booleans, strings and lists by == and !=; `~=` also number by
// number through lists (colours, vectors, line points).
bool compareValues(const eng::Value& a, const std::string& op, const eng::Value& b, double tolerance);

// Argument checks for validators: each leaves an error already set alone.
void needArgs(const std::vector<Token>& a, size_t min, size_t max, const std::string& usage, std::string& err);
void needNumber(const Token& t, std::string& err);
void needInt(const Token& t, long long lo, long long hi, std::string& err);
void needPath(const Token& t, std::string& err);
void needValue(const Token& t, std::string& err);

// The parts of an object path between its slashes ("a//b" has an empty one in the middle).
std::vector<std::string> splitPath(const std::string& path);

// The object that a path starting with "@" names: "@Type" the object of the first
// active component of that type, "@Type.field", "@Type.list[K]" the object a
// reference field refers to, "@Type.records[K].field" a reference inside a record.
eng::SceneObject* resolveFieldPath(const std::string& spec, std::string& err);

// Reads a field by name, with entries of lists and fields of records after it:
// "cash", "CityLevels[2]", "missionsData[0].currentValue".
bool readField(const eng::Component& c, const std::string& chain, eng::Value& out, std::string& err);

// Whether a player's finger could press the object now: the widget on top at
// the centre of its rectangle is it or inside it; false with the reason.
bool fingerReaches(const eng::SceneObject& o, std::string& why);
// Where a finger touching the object lands (the centre of its rectangle, screen pixels); false, with why, when
// it is on no screen.
bool touchPointOf(const eng::SceneObject& o, eng::Vec2& at, std::string& why);
// The widget that catches a touch at that screen point (pixels), or nullptr.
eng::SceneObject* widgetUnderFinger(float x, float y);

// A static the runner reaches besides the hand-over statics.
struct ExtraStatic {
    std::string name;
    std::function<eng::Value()> get;
    std::function<bool(const eng::Value&)> set;  // false: a value of the wrong kind
    std::string alias;                            // the engine's own name for it ("AudioListener.volume")
};
std::vector<ExtraStatic>& extraStatics();
const ExtraStatic* extraStatic(const std::string& name);
bool setStatic(const std::string& name, const eng::Value& v);
bool getStatic(const std::string& name, eng::Value& out);
std::vector<std::string> staticNames();

}  // namespace runner
