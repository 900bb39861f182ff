/*
 * Gives access by name to the hand-over variables through one table of pointers, which set, get
 * and names all walk. The table points at the variables themselves, so code that uses them
 * directly sees the same values. resetAll assigns them one by one, so a new variable needs a line
 * there as well as a table row.
 */
#include "state/handover.h"

#include "platform/core/math.h"

#include <cmath>

namespace handover {

namespace {

// Exactly one of i and s is set in a row: set and get test i, and otherwise dereference s without
// a check.
struct Entry {
    const char* name;
    int* i;
    std::string* s;
};

const Entry kEntries[] = {
    {"LevelIndex", &LevelIndex, nullptr},   {"Modename", nullptr, &Modename},
    {"weathername", nullptr, &weathername}, {"CheckTruck", &CheckTruck, nullptr},
    {"steeringIndex", &steeringIndex, nullptr}, {"charactersindex", &charactersindex, nullptr},
};

const Entry* findEntry(std::string_view name) {
    for (const Entry& e : kEntries) {
        if (name == e.name) return &e;
    }
    return nullptr;
}

}  // namespace

void resetAll() {
    LevelIndex = 0;
    Modename = "CityMode";
    weathername = "sunny";
    CheckTruck = 0;
    steeringIndex = 0;
    charactersindex = 0;
}

bool set(std::string_view name, const eng::Value& v) {
    const Entry* e = findEntry(name);
    if (!e) return false;
    if (e->i) {
        // The range test comes before the cast, since converting an out-of-range floating value to
        // int is undefined. A refused value leaves the variable as it was.
        if (!v.isNumber() || !eng::fitsInt(v.asNumber())) return false;
        *e->i = static_cast<int>(v.asNumber());
        return true;
    }
    if (!v.isString()) return false;
    *e->s = v.asString();
    return true;
}

bool get(std::string_view name, eng::Value& out) {
    const Entry* e = findEntry(name);
    if (!e) return false;
    out = e->i ? eng::Value(*e->i) : eng::Value(*e->s);
    return true;
}

std::vector<std::string> names() {
    std::vector<std::string> n;
    for (const Entry& e : kEntries) n.emplace_back(e.name);
    return n;
}

}  // namespace handover
