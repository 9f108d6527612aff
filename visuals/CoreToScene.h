// Puzzle values (palette colours, lattice points and axes) as the scene's glm types: the one place where the
// standard-library-only core meets the engine's vocabulary.
#pragma once

#include "core/Int3.h"
#include "core/TangPaletteUtil.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string_view>

namespace Qiluan::Visuals {

inline glm::vec4 ToColor(Core::Rgba c) {
    return {c.r, c.g, c.b, c.a};
}
inline glm::vec3 ToVec3(Core::Float3 v) {
    return {v.x, v.y, v.z};
}
// A palette string ("#RRGGBB", ...) as a colour; `fallback` when it does not parse.
inline glm::vec4 ParseHexColor(std::string_view hex, glm::vec4 fallback) {
    return ToColor(Core::TangPaletteUtil::ParseHex(hex, {fallback.r, fallback.g, fallback.b, fallback.a}));
}

} // namespace Qiluan::Visuals
