#include "engine/SafeArea.h"

#include <array>
#include <charconv>

namespace Qiluan::Engine {

std::optional<SafeAreaInsets> ParseSafeAreaInsets(std::string_view text, std::string* error) {
    std::array<int, 4> values{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::size_t comma = i + 1 < values.size() ? text.find(',', start) : text.size();
        const std::string_view word =
            comma == std::string_view::npos ? std::string_view{} : text.substr(start, comma - start);
        int value = -1;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (comma == std::string_view::npos || word.empty() || ec != std::errc() ||
            end != word.data() + word.size() || value < 0 || value > 16384) {
            if (error != nullptr) {
                *error =
                    "needs TOP,RIGHT,BOTTOM,LEFT (each 0 to 16384 pixels), got '" + std::string(text) + "'";
            }
            return std::nullopt;
        }
        values[i] = value;
        start = comma + 1;
    }
    return SafeAreaInsets{values[3], values[0], values[1], values[2]};
}

std::string FormatSafeAreaInsets(const SafeAreaInsets& insets) {
    return std::to_string(insets.Top) + "," + std::to_string(insets.Right) + "," +
           std::to_string(insets.Bottom) + "," + std::to_string(insets.Left);
}

} // namespace Qiluan::Engine
