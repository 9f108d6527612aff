// Reading a decimal number from text the same way on every C++ library and in every locale: the
// floating-point std::from_chars is missing from the libc++ that Android's NDK ships.
#pragma once

#include <optional>
#include <string_view>

namespace Qiluan::Engine {

// The whole of `text` as a double, with from_chars' grammar and answers: an optional '-', then digits with
// an optional '.' and an optional exponent ("12", "-.5", "1e-3"), or "inf", "infinity", "nan", "nan(...)"
// in any case. No leading '+', blank or hex. Nullopt for anything else, and for a value beyond the range
// of a double (one that would read as infinity, or as zero although its digits are not all zero).
// Subnormal values are read as they are.
std::optional<double> ReadDecimal(std::string_view text);

} // namespace Qiluan::Engine
