/*
 * Looks up record entries by a linear scan and renders any value as text, recursing through lists
 * and records; the case numbers are variant indexes, so they must follow the order of its
 * alternatives.
 */
#include "platform/core/value.h"

#include <cmath>
#include <cstdio>

namespace eng {

// With duplicate keys the first entry wins. The pointer leads into this value's own record, so
// changing the record can invalidate it.
const Value* Value::get(std::string_view key) const {
    if (!isRecord()) return nullptr;
    for (const auto& [k, val] : asRecord()) {
        if (k == key) return &val;
    }
    return nullptr;
}

std::string Value::describe() const {
    switch (v.index()) {
        case 0: return "null";
        case 1: return asBool() ? "true" : "false";
        case 2: {
            const double d = asNumber();
            char buf[64];
            // Keeps 1000000 from printing as "1e+06"; fractions, huge numbers, infinities and NaN
            // take the %g branch.
            if (std::floor(d) == d && std::fabs(d) < 1e15) {
                std::snprintf(buf, sizeof buf, "%.0f", d);
            } else {
                std::snprintf(buf, sizeof buf, "%g", d);
            }
            return buf;
        }
        case 3: return "\"" + asString() + "\"";
        case 4: {
            std::string s = "[";
            bool first = true;
            for (const Value& e : asList()) {
                if (!first) s += ", ";
                first = false;
                s += e.describe();
            }
            return s + "]";
        }
        default: {
            std::string s = "{";
            bool first = true;
            for (const auto& [k, e] : asRecord()) {
                if (!first) s += ", ";
                first = false;
                s += k + ": " + e.describe();
            }
            return s + "}";
        }
    }
}

}  // namespace eng
