// What the C++20 code takes from the standard library and Emscripten 3.1.6's libc++ lacks: std::bit_cast and
// floating-point to_chars and from_chars; and glibc's malloc_trim. Included before every file of the browser build
// (cmake/web.cmake).
#pragma once

#ifdef __cplusplus
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>
#include <version>

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
#endif

#if !defined(__cpp_lib_to_chars)
// The shortest text that reads back as the same float, as the standard's to_chars writes.
inline to_chars_result to_chars(char* first, char* last, float value) {
    char text[32];
    int n = 0;
    for (int digits = 1; digits <= 9; ++digits) {
        n = std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value || value != value) break;
    }
    if (n < 0 || n > last - first) return {last, errc::value_too_large};
    for (int i = 0; i < n; ++i) first[i] = text[i];
    return {first + n, errc()};
}

// A number in JSON's form; strtod reads it in the "C" locale a program starts in, and tells too large apart.
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    const string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    const char* stop = first + (end - text.c_str());
    if (end == text.c_str()) return {first, errc::invalid_argument};
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = v;
    return {stop, errc()};
}
#endif

}  // namespace std

// glibc's handing of free heap pages back to the system: a WebAssembly memory never shrinks, so there is nothing to
// hand back.
inline int malloc_trim(size_t) { return 0; }
#endif
