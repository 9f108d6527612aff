// The part of the window a display cutout, rounded corners and the system bars leave free, as insets in
// drawable pixels: what the platform reports (the page's CSS insets, Android's activity), or what
// `--safe-area` sets for captures and tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Qiluan::Engine {

// Pixels covered at each edge of the window.
struct SafeAreaInsets {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const SafeAreaInsets&) const = default;
};

// "T,R,B,L" (CSS's order), four whole numbers of pixels from 0 to 16384; nullopt with `error` otherwise.
std::optional<SafeAreaInsets> ParseSafeAreaInsets(std::string_view text, std::string* error = nullptr);
// The same words back, for the log: "120,0,60,0".
std::string FormatSafeAreaInsets(const SafeAreaInsets& insets);

} // namespace Qiluan::Engine
