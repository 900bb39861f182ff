// Field types beyond the registry's basic ones: fixed-size arrays and
// enumerations that scene files may name by value name.
//
//   enum class LightShadows { None, Hard, Soft };
//   ENG_ENUM_NAMES(LightShadows, {LightShadows::None, "none"}, {LightShadows::Hard, "hard"}, ...)
//
// After that a scene may write "shadows": "soft" (or the number 2), and the
// runner reads the field back as "soft".
#pragma once

#include "platform/core/registry.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace eng {

// A fixed-size array: the scene gives exactly N entries.
template <class E, std::size_t N>
struct FieldTraits<std::array<E, N>> {
    static bool read(std::array<E, N>& out, const Value& v, FieldContext& ctx, std::string& err) {
        if (!v.isList() || v.asList().size() != N) {
            err = "expected a list of " + std::to_string(N) + " entries, got " + v.describe();
            return false;
        }
        std::array<E, N> items = out;
        for (std::size_t i = 0; i < N; ++i) {
            if (!FieldTraits<E>::read(items[i], v.asList()[i], ctx, err)) {
                err = "entry " + std::to_string(i) + ": " + err;
                return false;
            }
        }
        out = items;
        return true;
    }
    static Value write(const std::array<E, N>& in) {
        ValueList l;
        l.reserve(N);
        for (const E& e : in) l.push_back(FieldTraits<E>::write(e));
        return Value(std::move(l));
    }
};

namespace detail {

// Reading and writing an enumeration through a table of its value names.
template <class E, std::size_t N>
struct NamedEnumTraits {
    using Table = std::array<std::pair<E, const char*>, N>;

    static std::string choices(const Table& t) {
        std::string s;
        for (const auto& [e, n] : t) s += (s.empty() ? "\"" : ", \"") + std::string(n) + "\"";
        return s;
    }
    static bool read(const Table& t, E& out, const Value& v, std::string& err) {
        if (v.isString()) {
            for (const auto& [e, n] : t) {
                if (equalsIgnoreCase(v.asString(), n)) {
                    out = e;
                    return true;
                }
            }
        } else if (v.isNumber()) {
            for (const auto& [e, n] : t) {
                if (static_cast<double>(static_cast<int>(e)) == v.asNumber()) {
                    out = e;
                    return true;
                }
            }
        }
        err = "expected one of " + choices(t) + ", got " + v.describe();
        return false;
    }
    static Value write(const Table& t, E in) {
        for (const auto& [e, n] : t) {
            if (e == in) return Value(n);
        }
        return Value(static_cast<int>(in));
    }
    static bool equalsIgnoreCase(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
            if (lower(a[i]) != lower(b[i])) return false;
        }
        return true;
    }
};

}  // namespace detail
}  // namespace eng

// Gives an enumeration value names for scene files; use it in namespace eng,
// right after the enumeration, before any class registers a field of that type.
#define ENG_ENUM_NAMES(E, ...)                                                                     \
    template <>                                                                                    \
    struct FieldTraits<E> {                                                                        \
        static constexpr std::pair<E, const char*> kNames[] = {__VA_ARGS__};                       \
        using Named = ::eng::detail::NamedEnumTraits<E, std::size(kNames)>;                        \
        static typename Named::Table table() {                                                     \
            typename Named::Table t{};                                                             \
            for (std::size_t i = 0; i < std::size(kNames); ++i) t[i] = kNames[i];                  \
            return t;                                                                              \
        }                                                                                          \
        static bool read(E& out, const ::eng::Value& v, ::eng::FieldContext&, std::string& err) { \
            return Named::read(table(), out, v, err);                                              \
        }                                                                                          \
        static ::eng::Value write(E in) { return Named::write(table(), in); }                      \
        static const char* name(E in) {                                                            \
            for (const auto& [e, n] : kNames) {                                                    \
                if (e == in) return n;                                                             \
            }                                                                                      \
            return "?";                                                                            \
        }                                                                                          \
    };
