#include "engine/DecimalText.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace Qiluan::Engine {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// True when `text` starts with `word`, in any case.
bool StartsWithWord(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) {
        return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) {
            return false;
        }
    }
    return true;
}

// "nan" or "nan(" letters, digits and '_' ")" (the n-char-sequence of C).
bool IsNanText(std::string_view text) {
    if (!StartsWithWord(text, "nan")) {
        return false;
    }
    std::string_view rest = text.substr(3);
    if (rest.empty()) {
        return true;
    }
    if (rest.front() != '(' || rest.back() != ')') {
        return false;
    }
    for (char c : rest.substr(1, rest.size() - 2)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
            return false;
        }
    }
    return true;
}

// Digits with an optional '.', at least one digit, then an optional exponent with at least one digit.
bool IsDecimalText(std::string_view text) {
    size_t i = 0;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        size_t exponentDigits = 0;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return false;
        }
    }
    return i == text.size();
}

} // namespace

std::optional<double> ReadDecimal(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view body = negative ? text.substr(1) : text;
    const double sign = negative ? -1.0 : 1.0;
    if (body.size() == 3 || body.size() == 8) {
        if (StartsWithWord(body, body.size() == 3 ? "inf" : "infinity")) {
            return sign * std::numeric_limits<double>::infinity();
        }
    }
    if (IsNanText(body)) {
        return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
    }
    if (!IsDecimalText(body)) {
        return std::nullopt;
    }
    // The grammar is checked above, so strtod sees only digits, one point, 'e' and signs; its point is the
    // current locale's, whatever some library may have set it to.
    std::string c(text);
    if (const auto dot = c.find('.'); dot != std::string::npos) {
        const char* point = std::localeconv()->decimal_point;
        c.replace(dot, 1, point != nullptr && *point != '\0' ? point : ".");
    }
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(c.c_str(), &end);
    if (end != c.c_str() + c.size()) {
        return std::nullopt;
    }
    // strtod also says ERANGE for a subnormal result, which is a value all the same.
    if (errno == ERANGE && (std::isinf(value) || value == 0.0)) {
        return std::nullopt;
    }
    return value;
}

} // namespace Qiluan::Engine
