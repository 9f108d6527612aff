// Gaps of the browser toolchain's C++ library (libc++ 13), filled so the shared sources build unchanged.
// Force-included into every web translation unit; empty with a newer library.
#pragma once

// The toolchain predefines the old `unix` macro, which turns ordinary names into the number 1.
#undef unix

#include <charconv>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string>

namespace std {

// Floating-point from_chars (libc++ 13 has only the integer forms), with from_chars' own rules: no
// leading blanks or '+', no hex prefix, the C locale's decimal point whatever the page's locale.
inline from_chars_result QiluanFromCharsFloat(const char* first, const char* last, double& value) {
    if (first == last || *first == '+' || *first == ' ' || (*first >= '\t' && *first <= '\r')) {
        return {first, errc::invalid_argument};
    }
    std::string copy(first, last);
    // strtod would read "0x1p3" as hex; from_chars (general format) stops after the "0".
    const std::size_t x = copy.find_first_of("xX");
    if (x != std::string::npos) {
        copy.resize(x);
    }
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str()) {
        return {first, errc::invalid_argument};
    }
    const char* stop = first + (end - copy.c_str());
    if (errno == ERANGE) {
        return {stop, errc::result_out_of_range};
    }
    value = parsed;
    return {stop, errc{}};
}

inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return QiluanFromCharsFloat(first, last, value);
}

inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    double wide = 0.0;
    const from_chars_result r = QiluanFromCharsFloat(first, last, wide);
    if (r.ec == errc{}) {
        value = static_cast<float>(wide);
    }
    return r;
}

} // namespace std
#endif
