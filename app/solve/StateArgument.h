// Reading qiluan-solve's number arguments, kept apart from main() so the fuzzer can drive the --state parser.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Qiluan::Solve {

// Decimal, or hex with a 0x prefix; nothing else (no sign, spaces or trailing characters, no overflow).
template <typename T>
bool ParseUnsigned(std::string_view text, T& value) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty()) {
        return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return ec == std::errc() && end == text.data() + text.size();
}

// The packed state of --state: a number whose bits 48-63 are zero. Nullopt with the message in `error`.
std::optional<uint64_t> ParsePackedStateArgument(std::string_view text, std::string* error);

} // namespace Qiluan::Solve
