/*
 * Keeps the process-wide table of component types and converts between scene values and C++
 * fields. A type is first announced with just a build function; the first lookup runs that
 * function, which hands the finished entry to Registry::add, and later lookups find it in the
 * table. Calls by name go from the component's entry through convertArg to the stored function.
 * The field readers return false and put the reason in `err`, to which callers may add where it
 * happened.
 */
#include "platform/core/registry.h"

#include "platform/core/log.h"

#include <cmath>
#include <map>
#include <mutex>
#include <typeinfo>
#include <unordered_map>

namespace eng {

namespace detail {

// Asking for a kind creates its empty table. The returned reference stays valid as other kinds are
// added, since std::map does not move its nodes.
std::map<std::string, std::shared_ptr<AssetBase>, std::less<>>& assetTable(const char* kind) {
    static std::map<std::string, std::map<std::string, std::shared_ptr<AssetBase>, std::less<>>> tables;
    return tables[kind];
}

bool readNumber(double& out, const Value& v, std::string& err) {
    if (!v.isNumber()) {
        err = "expected a number, got " + v.describe();
        return false;
    }
    out = v.asNumber();
    return true;
}

// A null value succeeds with a null `out`, meaning "no object"; a path that resolves to nothing
// also leaves `out` null but returns false. Callers must therefore go by the result, not by the
// pointer.
bool readObjectPath(SceneObject*& out, const Value& v, FieldContext& ctx, std::string& err) {
    if (v.isNull()) {
        out = nullptr;
        return true;
    }
    if (!v.isString()) {
        err = "expected an object path, got " + v.describe();
        return false;
    }
    out = ctx.resolveObject(v.asString(), err);
    return out != nullptr;
}

Value objectPathValue(const SceneObject* o) { return o ? Value(o->path()) : Value(); }

}  // namespace detail

namespace {

std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>>& table() {
    static std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> t;
    return t;
}

// The count must match exactly. A bad entry stops the loop with the earlier ones already written
// to `out`, so the callers read into a local array and set the field only on success.
bool readFloats(const Value& v, float* out, int n, std::string& err) {
    if (!v.isList() || static_cast<int>(v.asList().size()) != n) {
        err = "expected " + std::to_string(n) + " numbers, got " + v.describe();
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const Value& e = v.asList()[static_cast<size_t>(i)];
        if (!e.isNumber()) {
            err = "expected " + std::to_string(n) + " numbers, got " + v.describe();
            return false;
        }
        out[i] = static_cast<float>(e.asNumber());
    }
    return true;
}

Value floats(const float* in, int n) {
    ValueList l;
    for (int i = 0; i < n; ++i) l.emplace_back(in[i]);
    return Value(std::move(l));
}

}  // namespace

namespace {

// What is known of a type before its entry exists: the function that builds it, and its C++ type
// for telling a repeated announcement from a name clash.
struct Announced {
    const ClassInfo& (*build)();
    const std::type_info* type;
};

// Announced types by name; the names are the types' own string literals.
std::unordered_map<std::string_view, Announced>& announced() {
    static std::unordered_map<std::string_view, Announced> a;
    return a;
}

// Guards the table and the announcements. No type is built while it is held: building one takes the type's own
// once-only guard, and another thread may be inside that guard waiting for this lock.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

// Runs during static initialisation through ENG_REGISTER, so it only records the type. The
// constant result gives the macro's static variable something to be initialised with.
bool Registry::announce(const char* name, const ClassInfo& (*build)(), const std::type_info& type) {
    bool taken = false;
    {
        std::lock_guard lock(registryMutex());
        const auto [it, added] = announced().try_emplace(name, Announced{build, &type});
        // The type_info objects are compared, not their addresses, because one type may have more
        // than one such object.
        taken = !added && *it->second.type != type;
    }
    // A second type under a taken name is built now, so that the clash is reported at start-up as before.
    if (taken) build();
    return true;
}

bool Registry::isAnnounced(std::string_view name) {
    std::lock_guard lock(registryMutex());
    return announced().contains(name) || table().contains(name);
}

const ClassInfo* Registry::find(std::string_view name) {
    const ClassInfo& (*build)() = nullptr;
    {
        std::lock_guard lock(registryMutex());
        if (auto it = table().find(name); it != table().end()) return it->second.get();
        auto a = announced().find(name);
        if (a == announced().end()) return nullptr;
        build = a->second.build;
    }
    // Runs without the lock, since building ends in Registry::add, which takes the same
    // non-recursive mutex. The table is then searched again, as the entry got there during this
    // call or in another thread.
    build();
    std::lock_guard lock(registryMutex());
    auto it = table().find(name);
    return it == table().end() ? nullptr : it->second.get();
}

// Copies the build functions under the lock and runs them after releasing it, for the same reason
// as in find. The announcements have no fixed order, but the result is sorted by name because it
// is read from the table.
std::vector<const ClassInfo*> Registry::all() {
    std::vector<const ClassInfo& (*)()> builds;
    {
        std::lock_guard lock(registryMutex());
        for (const auto& [name, a] : announced()) builds.push_back(a.build);
    }
    for (auto build : builds) build();
    std::lock_guard lock(registryMutex());
    std::vector<const ClassInfo*> out;
    for (auto& [k, v] : table()) out.push_back(v.get());
    return out;
}

// Takes over a finished entry. Suppose types A and B share the name "Door" and A was announced
// first. If B is built first, add finds A's announcement, builds A, and A's own add enters the
// table; B then finds the name taken and goes to `shadowed`.
void Registry::add(std::unique_ptr<ClassInfo> info) {
    const std::string name = info->name;
    // The type announced under this name keeps it, also when another type under the same name is built first.
    const ClassInfo& (*first)() = nullptr;
    {
        std::lock_guard lock(registryMutex());
        auto a = announced().find(name);
        if (a != announced().end() && info->type && *a->second.type != *info->type && !table().contains(name)) {
            first = a->second.build;
        }
    }
    // This nests one level at most for a name: the inner add carries the announced type itself, so
    // it finds no difference and goes straight to the table.
    if (first) first();
    // Every entry lives for the whole run: a type's staticClass() keeps pointing at its own.
    // A second type under a taken name is kept alive but not found by name.
    static std::vector<std::unique_ptr<ClassInfo>> shadowed;
    std::lock_guard lock(registryMutex());
    auto it = table().find(name);
    if (it != table().end()) {
        log::error("two component types are registered as \"" + name + "\"; the first one keeps the name");
        // Moving the unique_ptr leaves the ClassInfo where it is, so the reference that define
        // returns stays valid. The lock taken above also guards this list.
        shadowed.push_back(std::move(info));
        return;
    }
    table()[name] = std::move(info);
}

// The most derived type is searched first, so its field hides a base's field of the same name.
const FieldInfo* ClassInfo::field(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base) {
        for (const FieldInfo& f : c->fields) {
            if (f.name == n) return &f;
        }
    }
    return nullptr;
}

const OperationInfo* ClassInfo::operation(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base) {
        for (const OperationInfo& o : c->operations) {
            if (o.name == n) return &o;
        }
    }
    return nullptr;
}

const OperationInfo* ClassInfo::operationOf(const MemberKey& key) const {
    for (const ClassInfo* c = this; c; c = c->base) {
        for (const OperationInfo& o : c->operations) {
            // Operations with an argument keep an unset key of zero bytes; checking `set` keeps an
            // equally unset `key` from matching them.
            if (o.member.set && o.member == key) return &o;
        }
    }
    return nullptr;
}

namespace detail {

// The view points into the type's entry, which lives for the whole run. An empty result makes the
// Component templates for delayed calls do nothing.
std::string_view operationName(const ClassInfo& info, const MemberKey& key) {
    if (const OperationInfo* op = info.operationOf(key)) return op->name;
    log::error(info.name + ": a delayed call names a method that is not registered as an operation; call skipped");
    return {};
}

}  // namespace detail

// A type counts as its own kind, and the comparison is by name, not by C++ type.
bool ClassInfo::isA(std::string_view typeName) const {
    for (const ClassInfo* c = this; c; c = c->base) {
        if (c->name == typeName) return true;
    }
    return false;
}

const char* argKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "no argument";
        case ArgKind::Int: return "an int";
        case ArgKind::Float: return "a float";
        case ArgKind::String: return "a string";
        case ArgKind::Bool: return "a bool";
    }
    return "?";
}

// Numbers are checked but not cast: `out` keeps the value as given, and the function stored by
// ClassBuilder::op casts it. With ArgKind::None, whatever was passed is dropped and the call goes
// ahead.
bool convertArg(ArgKind kind, const Value& in, Value& out) {
    switch (kind) {
        case ArgKind::None:
            out = Value();
            return true;
        case ArgKind::Int:
            // A number beyond an int's range would not convert to one.
            if (!in.isNumber() || !fitsInt(in.asNumber())) return false;
            out = in;
            return true;
        case ArgKind::Float:
            if (!in.isNumber()) return false;
            out = in;
            return true;
        case ArgKind::String:
            if (!in.isString()) return false;
            out = in;
            return true;
        case ArgKind::Bool:
            if (!in.isBool()) return false;
            out = in;
            return true;
    }
    return false;
}

bool callOperation(Component& c, std::string_view op, const Value& arg) {
    const OperationInfo* info = c.classInfo().operation(op);
    if (!info) {
        log::error(c.typeName() + " has no operation \"" + std::string(op) + "\"");
        return false;
    }
    Value a;
    if (!convertArg(info->arg, arg, a)) {
        log::error(c.typeName() + "." + std::string(op) + " takes " + argKindName(info->arg) +
                   (info->arg == ArgKind::Int ? " (a whole number within an int's range)" : "") + ", not " +
                   arg.describe());
        return false;
    }
    // The stored function reads the value without checking its kind, so it must run only after
    // convertArg has accepted the argument.
    info->call(c, a);
    return true;
}

// ---- field traits ----

bool FieldTraits<bool>::read(bool& out, const Value& v, FieldContext&, std::string& err) {
    if (v.isBool()) {
        out = v.asBool();
        return true;
    }
    err = "expected true or false, got " + v.describe();
    return false;
}

bool FieldTraits<int>::read(int& out, const Value& v, FieldContext&, std::string& err) {
    double d;
    if (!detail::readNumber(d, v, err)) return false;
    // 3.0 passes and 2.5 does not. NaN fails the first test because it differs from itself, and
    // infinity fails the range tests; casting either to int would be undefined.
    if (std::floor(d) != d || d < -2147483648.0 || d > 2147483647.0) {
        err = "expected a whole number, got " + v.describe();
        return false;
    }
    out = static_cast<int>(d);
    return true;
}

bool FieldTraits<float>::read(float& out, const Value& v, FieldContext&, std::string& err) {
    double d;
    if (!detail::readNumber(d, v, err)) return false;
    out = static_cast<float>(d);
    return true;
}

bool FieldTraits<double>::read(double& out, const Value& v, FieldContext&, std::string& err) {
    return detail::readNumber(out, v, err);
}

bool FieldTraits<std::string>::read(std::string& out, const Value& v, FieldContext&, std::string& err) {
    if (v.isString()) {
        out = v.asString();
        return true;
    }
    err = "expected a string, got " + v.describe();
    return false;
}

bool FieldTraits<Vec2>::read(Vec2& out, const Value& v, FieldContext&, std::string& err) {
    float f[2];
    if (!readFloats(v, f, 2, err)) return false;
    out = {f[0], f[1]};
    return true;
}
// Reads y as the float after x, so it relies on the vector's members lying next to each other; the
// Vec3 and Vec4 writers do the same.
Value FieldTraits<Vec2>::write(Vec2 in) { return floats(&in.x, 2); }

bool FieldTraits<Vec3>::read(Vec3& out, const Value& v, FieldContext&, std::string& err) {
    float f[3];
    if (!readFloats(v, f, 3, err)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}
Value FieldTraits<Vec3>::write(Vec3 in) { return floats(&in.x, 3); }

bool FieldTraits<Vec4>::read(Vec4& out, const Value& v, FieldContext&, std::string& err) {
    float f[4];
    // A list of three gets a fourth component of 1: (1 0.5 0) becomes (1 0.5 0 1). Any other
    // length than three or four ends in the error for four.
    if (v.isList() && v.asList().size() == 3) {
        if (!readFloats(v, f, 3, err)) return false;
        out = {f[0], f[1], f[2], 1.f};
        return true;
    }
    if (!readFloats(v, f, 4, err)) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}
Value FieldTraits<Vec4>::write(Vec4 in) { return floats(&in.x, 4); }

bool FieldTraits<Quat>::read(Quat& out, const Value& v, FieldContext&, std::string& err) {
    float f[4];
    if (v.isList() && v.asList().size() == 3) {
        if (!readFloats(v, f, 3, err)) return false;
        out = fromEuler({f[0], f[1], f[2]});
        return true;
    }
    if (!readFloats(v, f, 4, err)) return false;
    // The constructor takes w first while the list has it last, hence f[3] in front. Normalising
    // lets hand-written numbers be slightly off unit length.
    out = glm::normalize(Quat(f[3], f[0], f[1], f[2]));
    return true;
}
// Writes three angles rather than four components, so reading the value back takes the Euler
// branch above.
Value FieldTraits<Quat>::write(Quat in) {
    const Vec3 e = toEuler(in);
    return floats(&e.x, 3);
}

bool FieldTraits<ObjRef>::read(ObjRef& out, const Value& v, FieldContext& ctx, std::string& err) {
    SceneObject* o = nullptr;
    if (!detail::readObjectPath(o, v, ctx, err)) return false;
    out = ObjRef(o);
    return true;
}
Value FieldTraits<ObjRef>::write(const ObjRef& in) { return detail::objectPathValue(in.get()); }

bool FieldTraits<ObjectTemplate>::read(ObjectTemplate& out, const Value& v, FieldContext& ctx, std::string& err) {
    if (v.isNull()) {
        out = {};
        return true;
    }
    if (!v.isString()) {
        err = "expected a template name, got " + v.describe();
        return false;
    }
    out = ctx.resolveTemplate(v.asString(), err);
    // Null was dealt with above, so an empty template here means that the name was not resolved.
    return static_cast<bool>(out);
}

}  // namespace eng
