// The type registry: every component type registers, beside its class, its
// name, its fields (for scene loading and the runner) and its operations
// callable by name (delayed calls, button bindings, the runner's `call`).
//
//   class Door : public eng::Component {
//       ENG_COMPONENT(Door)
//   public:
//       float speed = 1.f;
//       void Open();
//       static void bind(eng::ClassBuilder<Door>& b) { b.field("speed", &Door::speed).op("Open", &Door::Open); }
//   };
//   ENG_REGISTER(Door)   // in the .cpp
#pragma once

#include "platform/core/assets.h"
#include "platform/core/handle.h"
#include "platform/core/hook_list.h"
#include "platform/core/object.h"
#include "platform/core/value.h"

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace eng {

struct SceneDef;

// A stored object blueprint that can be instantiated (a scene file's template).
struct ObjectTemplate {
    std::shared_ptr<const SceneDef> def;
    int object = -1;  // index of the template's root object in def
    std::string name;
    explicit operator bool() const { return def && object >= 0; }
};

// Resolves object paths and template names while fields are set.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    // The object at a path; nullptr with `err` set when missing.
    virtual SceneObject* resolveObject(const std::string& path, std::string& err) = 0;
    virtual ObjectTemplate resolveTemplate(const std::string& name, std::string& err) = 0;
};

// Reading and writing one field type from and to a Value.
template <class T, class Enable = void>
struct FieldTraits;

enum class ArgKind { None, Int, Float, String, Bool };

struct FieldInfo {
    std::string name;
    std::function<bool(void* self, const Value& v, FieldContext& ctx, std::string& err)> set;
    std::function<Value(const void* self)> get;
    // For reference fields and lists of them: the object referred to (entry `index` of a list; -1 for a single
    // reference). Empty for other field types.
    std::function<SceneObject*(const void* self, int index)> object;
    // For record fields and lists of records: the record type, and the record
    // itself (entry `index` of a list, nullptr when out of range; -1 for a single
    // record), so that a field inside it can be reached. Empty otherwise.
    const ClassInfo* record = nullptr;
    std::function<const void*(const void* self, int index)> element;
    // Runtime state: scene files may not set it (code and the test runner still can).
    bool readOnly = false;
};

template <class T>
class RecordBuilder;

namespace detail {
// A plain record type: a struct with `static void bind(eng::RecordBuilder<T>&)`.
template <class F>
concept IsRecord = std::is_class_v<F> && requires(RecordBuilder<F>& b) { F::bind(b); };

template <class F>
struct ObjectOf {
    static constexpr bool kIsRef = false;
};
template <>
struct ObjectOf<ObjRef> {
    static constexpr bool kIsRef = true;
    static SceneObject* get(const ObjRef& r) { return r.get(); }
};
template <class C>
struct ObjectOf<Ref<C>> {
    static constexpr bool kIsRef = std::is_base_of_v<Component, C>;
    static SceneObject* get(const Ref<C>& r) { return r ? &r->object() : nullptr; }
};
}  // namespace detail

// The bytes of a pointer to a member function, so that code can name an
// operation by its method (`invoke(&Door::Open, 1.f)`) and a misspelling
// does not compile.
struct MemberKey {
    std::array<unsigned char, 16> bytes{};
    bool set = false;
    template <class M>
    static MemberKey of(M member) {
        static_assert(sizeof(M) <= 16, "member function pointers are two words here");
        MemberKey k;
        std::memcpy(k.bytes.data(), &member, sizeof(M));
        k.set = true;
        return k;
    }
    bool operator==(const MemberKey&) const = default;
};

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component& self, const Value& arg)> call;
    MemberKey member;  // set for operations without argument
};

// Everything the engine knows about a component type (or a plain record type).
class ClassInfo {
public:
    std::string name;
    const ClassInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    bool hasUpdate = false;
    bool hasFixedUpdate = false;
    bool hasLateUpdate = false;
    // The type (or a base below Component) handles these hooks; the physics sends stays only to those that do.
    bool hasTriggerStay = false;
    bool hasCollisionStay = false;
    // The C++ type registered under this entry.
    const std::type_info* type = nullptr;
    // Run one per-frame hook over entries [0, count) of a list of started components whose type is exactly `type`,
    // skipping empty entries. Each is set when the type overrides that hook.
    using HookBatch = detail::HookBatch;
    HookBatch updateBatch = nullptr;
    HookBatch fixedUpdateBatch = nullptr;
    HookBatch lateUpdateBatch = nullptr;
    // How far apart two of this type lie when made one after another (0 for types that are not components).
    std::size_t objectStride = 0;

    // Searches this type, then its bases.
    const FieldInfo* field(std::string_view n) const;
    const OperationInfo* operation(std::string_view n) const;
    // The operation registered for that method (no argument), or nullptr.
    const OperationInfo* operationOf(const MemberKey& key) const;
    bool isA(std::string_view typeName) const;
};

// Converts an operation argument; false when the value has the wrong kind.
bool convertArg(ArgKind kind, const Value& in, Value& out);
const char* argKindName(ArgKind k);

// Calls a registered operation on a component; an unknown name or a wrong
// argument is an error line naming the component and the name. Returns
// whether it was called.
bool callOperation(Component& c, std::string_view op, const Value& arg = {});

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class B>
    ClassBuilder& base() {
        info_.base = &B::staticClass();
        return *this;
    }

    template <class F>
    ClassBuilder& field(std::string name, F T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.set = [member](void* self, const Value& v, FieldContext& ctx, std::string& err) {
            return FieldTraits<F>::read(static_cast<T*>(self)->*member, v, ctx, err);
        };
        f.get = [member](const void* self) { return FieldTraits<F>::write(static_cast<const T*>(self)->*member); };
        if constexpr (detail::ObjectOf<F>::kIsRef) {
            f.object = [member](const void* self, int) -> SceneObject* {
                return detail::ObjectOf<F>::get(static_cast<const T*>(self)->*member);
            };
        } else if constexpr (requires { typename F::value_type; } && !std::is_same_v<F, std::string>) {
            if constexpr (detail::ObjectOf<typename F::value_type>::kIsRef) {
                f.object = [member](const void* self, int index) -> SceneObject* {
                    const F& list = static_cast<const T*>(self)->*member;
                    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
                    return detail::ObjectOf<typename F::value_type>::get(list[static_cast<size_t>(index)]);
                };
            } else if constexpr (detail::IsRecord<typename F::value_type>) {
                f.record = &FieldTraits<typename F::value_type>::info();
                f.element = [member](const void* self, int index) -> const void* {
                    const F& list = static_cast<const T*>(self)->*member;
                    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
                    return &list[static_cast<size_t>(index)];
                };
            }
        } else if constexpr (detail::IsRecord<F>) {
            f.record = &FieldTraits<F>::info();
            f.element = [member](const void* self, int index) -> const void* {
                return index < 0 ? &(static_cast<const T*>(self)->*member) : nullptr;
            };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A field read and written through member functions, for values that the
    // setter checks, clamps or reacts to.
    template <class G, class A>
    ClassBuilder& property(std::string name, G (T::*getter)() const, void (T::*setter)(A)) {
        using F = std::remove_cvref_t<G>;
        FieldInfo f;
        f.name = std::move(name);
        f.set = [getter, setter](void* self, const Value& v, FieldContext& ctx, std::string& err) {
            T& t = *static_cast<T*>(self);
            F value = (t.*getter)();
            if (!FieldTraits<F>::read(value, v, ctx, err)) return false;
            (t.*setter)(std::move(value));
            return true;
        };
        f.get = [getter](const void* self) { return FieldTraits<F>::write((static_cast<const T*>(self)->*getter)()); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    ClassBuilder& op(std::string name, void (T::*fn)()) {
        add(std::move(name), ArgKind::None, [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); });
        info_.operations.back().member = MemberKey::of(fn);
        return *this;
    }
    // Marks the field registered last as runtime state that scene files may not set.
    ClassBuilder& readOnly() {
        if (!info_.fields.empty()) info_.fields.back().readOnly = true;
        return *this;
    }
    ClassBuilder& op(std::string name, void (T::*fn)(int)) {
        return add(std::move(name), ArgKind::Int,
                   [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(static_cast<int>(v.asNumber())); });
    }
    ClassBuilder& op(std::string name, void (T::*fn)(float)) {
        return add(std::move(name), ArgKind::Float,
                   [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(static_cast<float>(v.asNumber())); });
    }
    ClassBuilder& op(std::string name, void (T::*fn)(bool)) {
        return add(std::move(name), ArgKind::Bool,
                   [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(v.asBool()); });
    }
    ClassBuilder& op(std::string name, void (T::*fn)(std::string)) {
        return add(std::move(name), ArgKind::String,
                   [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(v.asString()); });
    }
    ClassBuilder& op(std::string name, void (T::*fn)(const std::string&)) {
        return add(std::move(name), ArgKind::String,
                   [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(v.asString()); });
    }

private:
    ClassBuilder& add(std::string name, ArgKind k, std::function<void(Component&, const Value&)> fn) {
        info_.operations.push_back({std::move(name), k, std::move(fn), MemberKey{}});
        return *this;
    }
    ClassInfo& info_;
};

// Builder for the fields of a plain record type (a nested struct in a scene file).
template <class T>
class RecordBuilder {
public:
    explicit RecordBuilder(ClassInfo& info) : info_(info) {}
    template <class F>
    RecordBuilder& field(std::string name, F T::*member) {
        ClassBuilder<T>(info_).field(std::move(name), member);
        return *this;
    }

private:
    ClassInfo& info_;
};

namespace detail {
// The hook loops of one type.
template <class T>
void updateBatch(HookList& l, std::size_t count) {
    runHookList<T>(l, count, [](T& c) { c.T::update(); });
}
template <class T>
void fixedUpdateBatch(HookList& l, std::size_t count) {
    runHookList<T>(l, count, [](T& c) { c.T::fixedUpdate(); });
}
template <class T>
void lateUpdateBatch(HookList& l, std::size_t count) {
    runHookList<T>(l, count, [](T& c) { c.T::lateUpdate(); });
}
}  // namespace detail

class Registry {
public:
    // The registered type with that name, or nullptr.
    static const ClassInfo* find(std::string_view name);
    static std::vector<const ClassInfo*> all();
    // Makes a type known by name at start-up; its entry is built the first time it is asked for (by name, by
    // `all`, or by the type's staticClass()), so that starting the program does not build every type's fields.
    // The type announced first under a name keeps it.
    static bool announce(const char* name, const ClassInfo& (*build)(), const std::type_info& type);
    // Whether a type was announced under that name (without building its entry).
    static bool isAnnounced(std::string_view name);

    template <class T>
    static const ClassInfo& define(const char* name) {
        auto info = std::make_unique<ClassInfo>();
        info->name = name;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            info->create = [] { return std::unique_ptr<Component>(new T()); };
        }
        info->hasUpdate = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
        info->hasFixedUpdate = !std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>;
        info->hasLateUpdate = !std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>;
        info->hasTriggerStay = !std::is_same_v<decltype(&T::onTriggerStay), void (Component::*)(Collider&)>;
        info->hasCollisionStay =
            !std::is_same_v<decltype(&T::onCollisionStay), void (Component::*)(const Collision&)>;
        info->type = &typeid(T);
        if constexpr (!std::is_abstract_v<T>) {
            info->objectStride = detail::componentStride(sizeof(T));
            if (info->hasUpdate) info->updateBatch = &detail::updateBatch<T>;
            if (info->hasFixedUpdate) info->fixedUpdateBatch = &detail::fixedUpdateBatch<T>;
            if (info->hasLateUpdate) info->lateUpdateBatch = &detail::lateUpdateBatch<T>;
        }
        ClassInfo& ref = *info;
        if constexpr (requires(ClassBuilder<T>& b) { T::bind(b); }) {
            ClassBuilder<T> b(ref);
            T::bind(b);
        }
        add(std::move(info));
        return ref;
    }

    template <class T>
    static const ClassInfo& defineRecord(const char* name) {
        static ClassInfo info = [&] {
            ClassInfo i;
            i.name = name;
            RecordBuilder<T> b(i);
            T::bind(b);
            return i;
        }();
        return info;
    }

private:
    static void add(std::unique_ptr<ClassInfo> info);
};

// ---- field traits ----

template <>
struct FieldTraits<bool> {
    static bool read(bool& out, const Value& v, FieldContext&, std::string& err);
    static Value write(bool in) { return Value(in); }
};
template <>
struct FieldTraits<int> {
    static bool read(int& out, const Value& v, FieldContext&, std::string& err);
    static Value write(int in) { return Value(in); }
};
template <>
struct FieldTraits<float> {
    static bool read(float& out, const Value& v, FieldContext&, std::string& err);
    static Value write(float in) { return Value(in); }
};
template <>
struct FieldTraits<double> {
    static bool read(double& out, const Value& v, FieldContext&, std::string& err);
    static Value write(double in) { return Value(in); }
};
template <>
struct FieldTraits<std::string> {
    static bool read(std::string& out, const Value& v, FieldContext&, std::string& err);
    static Value write(const std::string& in) { return Value(in); }
};
template <>
struct FieldTraits<Vec2> {
    static bool read(Vec2& out, const Value& v, FieldContext&, std::string& err);
    static Value write(Vec2 in);
};
template <>
struct FieldTraits<Vec3> {
    static bool read(Vec3& out, const Value& v, FieldContext&, std::string& err);
    static Value write(Vec3 in);
};
template <>
struct FieldTraits<Vec4> {
    static bool read(Vec4& out, const Value& v, FieldContext&, std::string& err);
    static Value write(Vec4 in);
};
template <>
struct FieldTraits<Quat> {
    // Three numbers are Euler degrees; four are x, y, z, w.
    static bool read(Quat& out, const Value& v, FieldContext&, std::string& err);
    static Value write(Quat in);
};
template <>
struct FieldTraits<ObjRef> {
    static bool read(ObjRef& out, const Value& v, FieldContext& ctx, std::string& err);
    static Value write(const ObjRef& in);
};
template <>
struct FieldTraits<ObjectTemplate> {
    static bool read(ObjectTemplate& out, const Value& v, FieldContext& ctx, std::string& err);
    static Value write(const ObjectTemplate& in) { return in ? Value(in.name) : Value(); }
};

namespace detail {
bool readObjectPath(SceneObject*& out, const Value& v, FieldContext& ctx, std::string& err);
Value objectPathValue(const SceneObject* o);
bool readNumber(double& out, const Value& v, std::string& err);
}  // namespace detail

// A reference to a component: the scene names the object; its first component of type C is meant.
template <class C>
struct FieldTraits<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static bool read(Ref<C>& out, const Value& v, FieldContext& ctx, std::string& err) {
        SceneObject* o = nullptr;
        if (!detail::readObjectPath(o, v, ctx, err)) return false;
        if (!o) {
            out.reset();
            return true;
        }
        C* c = o->getComponent<C>();
        if (!c) {
            err = "object \"" + o->path() + "\" has no " + C::staticClass().name;
            return false;
        }
        out = Ref<C>(c);
        return true;
    }
    static Value write(const Ref<C>& in) { return detail::objectPathValue(in ? &in->object() : nullptr); }
};

// An enumeration is stored as its number.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool read(E& out, const Value& v, FieldContext& ctx, std::string& err) {
        int i = 0;
        if (!FieldTraits<int>::read(i, v, ctx, err)) return false;
        out = static_cast<E>(i);
        return true;
    }
    static Value write(E in) { return Value(static_cast<int>(in)); }
};

// A named asset.
template <class A>
struct FieldTraits<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<AssetBase, A>>> {
    static bool read(std::shared_ptr<A>& out, const Value& v, FieldContext&, std::string& err) {
        if (v.isNull()) {
            out.reset();
            return true;
        }
        if (!v.isString()) {
            err = "expected an asset name, got " + v.describe();
            return false;
        }
        out = asset<A>(v.asString());
        return true;
    }
    static Value write(const std::shared_ptr<A>& in) { return in ? Value(in->name) : Value(); }
};

template <class E>
struct FieldTraits<std::vector<E>> {
    static bool read(std::vector<E>& out, const Value& v, FieldContext& ctx, std::string& err) {
        if (!v.isList()) {
            err = "expected a list, got " + v.describe();
            return false;
        }
        std::vector<E> items(v.asList().size());
        for (size_t i = 0; i < items.size(); ++i) {
            if (!FieldTraits<E>::read(items[i], v.asList()[i], ctx, err)) {
                err = "entry " + std::to_string(i) + ": " + err;
                return false;
            }
        }
        out = std::move(items);
        return true;
    }
    static Value write(const std::vector<E>& in) {
        ValueList l;
        l.reserve(in.size());
        for (const E& e : in) l.push_back(FieldTraits<E>::write(e));
        return Value(std::move(l));
    }
};

// A plain record type: a struct with `static void bind(eng::RecordBuilder<T>&)`
// and `static constexpr const char* kRecordName`.
template <class R>
struct FieldTraits<R, std::enable_if_t<std::is_class_v<R> && requires(RecordBuilder<R>& b) { R::bind(b); }>> {
    static const ClassInfo& info() { return Registry::defineRecord<R>(R::kRecordName); }
    static bool read(R& out, const Value& v, FieldContext& ctx, std::string& err) {
        if (!v.isRecord()) {
            err = "expected a record, got " + v.describe();
            return false;
        }
        for (const auto& [k, fv] : v.asRecord()) {
            const FieldInfo* f = info().field(k);
            if (!f) {
                err = std::string("record ") + info().name + " has no field \"" + k + "\"";
                return false;
            }
            if (!f->set(&out, fv, ctx, err)) {
                err = k + ": " + err;
                return false;
            }
        }
        return true;
    }
    static Value write(const R& in) {
        ValueRecord r;
        for (const FieldInfo& f : info().fields) r.emplace_back(f.name, f.get(&in));
        return Value(std::move(r));
    }
};

namespace detail {
// The registered name of a method of T without argument; empty (with an error line) when it is not an operation.
std::string_view operationName(const ClassInfo& info, const MemberKey& key);
}  // namespace detail

template <class T>
void Component::invoke(void (T::*method)(), float delaySeconds) {
    const std::string_view n = detail::operationName(T::staticClass(), MemberKey::of(method));
    if (!n.empty()) invoke(n, delaySeconds);
}
template <class T>
void Component::invokeRepeating(void (T::*method)(), float delaySeconds, float repeatSeconds) {
    const std::string_view n = detail::operationName(T::staticClass(), MemberKey::of(method));
    if (!n.empty()) invokeRepeating(n, delaySeconds, repeatSeconds);
}
template <class T>
void Component::cancelInvoke(void (T::*method)()) {
    const std::string_view n = detail::operationName(T::staticClass(), MemberKey::of(method));
    if (!n.empty()) cancelInvoke(n);
}
template <class T>
bool Component::isInvoking(void (T::*method)()) const {
    const std::string_view n = detail::operationName(T::staticClass(), MemberKey::of(method));
    return !n.empty() && isInvoking(n);
}

}  // namespace eng

// Declares the registry hooks inside a component class.
#define ENG_COMPONENT(T)                                          \
public:                                                           \
    static const ::eng::ClassInfo& staticClass();                 \
    const ::eng::ClassInfo& classInfo() const override { return staticClass(); } \
                                                                  \
private:

// Registers a component type; put it in the type's .cpp, in its namespace.
#define ENG_REGISTER(T)                                                          \
    const ::eng::ClassInfo& T::staticClass() {                                   \
        static const ::eng::ClassInfo& info = ::eng::Registry::define<T>(#T);    \
        return info;                                                             \
    }                                                                            \
    [[maybe_unused]] static const bool eng_registered_##T =                      \
        ::eng::Registry::announce(#T, &T::staticClass, typeid(T));
