// The part of the screen that a display cutout and the system bars leave free, as the platform reports it:
// Android's activity measures it (services/android/JniSafeAreaInsets.cpp); elsewhere there is none.
#pragma once

#include "engine/SafeArea.h"
#include "engine/ui/UiTypes.h"

#include <glm/vec2.hpp>

#include <optional>

namespace Qiluan::Services {

// Pixels covered at each edge of the window: the engine's own, so that the app can hand them to it.
using SafeAreaInsets = Engine::SafeAreaInsets;

// The insets the platform last reported, or nothing (desktop, browser, or before Android's first report).
std::optional<SafeAreaInsets> PlatformSafeAreaInsets();

// The free rectangle of a screen of `screen` pixels, origin bottom-left as the interface lays out. Empty
// (the interface's "the whole screen") without insets, or when insets leave nothing of the screen.
Engine::UI::Rect SafeRectFromInsets(glm::vec2 screen, const std::optional<SafeAreaInsets>& insets);

} // namespace Qiluan::Services
