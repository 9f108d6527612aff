// The chapter backdrops: one painting per chapter from its palette and theme — sky, stars, the moon
// or sun where the theme has one, layered mountains and clouds in aerial perspective, and the motif
// its name promises, set high in the frame where the palace does not stand.
#pragma once

#include "core/LevelDefinition.h"
#include "tools/paint/Canvas.h"

namespace Qiluan::Tools {

inline constexpr int BackdropWidth = 1080;
inline constexpr int BackdropHeight = 1920;

Canvas PaintBackdrop(const Core::LevelDefinition& level);

} // namespace Qiluan::Tools
