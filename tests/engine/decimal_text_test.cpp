#include "engine/DecimalText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace Qiluan::Engine;

namespace {

// The answers std::from_chars (libstdc++) gives for the whole of each text, which command lines and input
// scripts have always accepted or refused: the reader that replaces it must keep every one.
TEST(DecimalText, ReadsWhatFromCharsReadAndRefusesTheRest) {
    constexpr double Inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* Text;
        std::optional<double> Want;
    };
    const Case cases[] = {
        {"0", 0.0},
        {"-0", -0.0},
        {"00012", 12.0},
        {"0.25", 0.25},
        {".5", 0.5},
        {"5.", 5.0},
        {"-.5", -0.5},
        {"1e+5", 1e5},
        {"1E-5", 1e-5},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"0e500", 0.0},
        {"0.0000e999999999999", 0.0},
        {"4.9e-324", 4.9406564584124654e-324}, // subnormal: a value, although strtod says ERANGE
        {"1e-310", 1e-310},
        {"inf", Inf},
        {"-INF", -Inf},
        {"Infinity", Inf},
        {"iNfInItY", Inf},
        // Beyond a double's range either way.
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
        {"1.797693134862316e308", std::nullopt},
        {"1e-400", std::nullopt},
        {"2e-324", std::nullopt},
        {"1e99999999999999999999", std::nullopt},
        // What strtod would take but from_chars never did.
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"0x10", std::nullopt},
        {"-0x1p3", std::nullopt},
        // Words left over, or no number at all.
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"1 ", std::nullopt},
        {"1..2", std::nullopt},
        {"1.5e3.2", std::nullopt},
        {"1,5", std::nullopt},
        {"infinit", std::nullopt},
        {"infinity ", std::nullopt},
        {"nan(", std::nullopt},
        {"nan(a-b)", std::nullopt},
        {"0.5s", std::nullopt},
        {"\xef\xbc\x91", std::nullopt}, // a full-width digit
    };
    for (const Case& c : cases) {
        const std::optional<double> got = ReadDecimal(c.Text);
        ASSERT_EQ(got.has_value(), c.Want.has_value()) << "'" << c.Text << "'";
        if (c.Want) {
            EXPECT_EQ(*got, *c.Want) << "'" << c.Text << "'";
            EXPECT_EQ(std::signbit(*got), std::signbit(*c.Want)) << "'" << c.Text << "'";
        }
    }
    for (const char* nan : {"nan", "NaN", "-nan", "NaN(abc)", "nan()", "nan(a_b)"}) {
        const std::optional<double> got = ReadDecimal(nan);
        ASSERT_TRUE(got.has_value()) << nan;
        EXPECT_TRUE(std::isnan(*got)) << nan;
    }
}

} // namespace
