// A loosely typed value, the common currency of scene files, the runner's
// `set`/`field` commands and operation arguments: null, bool, number, string,
// list or record.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

struct Value;
using ValueList = std::vector<Value>;
using ValueRecord = std::vector<std::pair<std::string, Value>>;

struct Value {
    std::variant<std::monostate, bool, double, std::string, ValueList, ValueRecord> v;

    Value() = default;
    Value(bool b) : v(b) {}
    Value(int i) : v(static_cast<double>(i)) {}
    Value(float f) : v(static_cast<double>(f)) {}
    Value(double d) : v(d) {}
    Value(const char* s) : v(std::string(s)) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(ValueList l) : v(std::move(l)) {}
    Value(ValueRecord r) : v(std::move(r)) {}

    bool isNull() const { return v.index() == 0; }
    bool isBool() const { return v.index() == 1; }
    bool isNumber() const { return v.index() == 2; }
    bool isString() const { return v.index() == 3; }
    bool isList() const { return v.index() == 4; }
    bool isRecord() const { return v.index() == 5; }

    bool asBool() const { return std::get<bool>(v); }
    double asNumber() const { return std::get<double>(v); }
    const std::string& asString() const { return std::get<std::string>(v); }
    const ValueList& asList() const { return std::get<ValueList>(v); }
    const ValueRecord& asRecord() const { return std::get<ValueRecord>(v); }

    // The entry of a record by key, or nullptr.
    const Value* get(std::string_view key) const;

    // Short human-readable form for messages and `dump`.
    std::string describe() const;
};

}  // namespace eng
