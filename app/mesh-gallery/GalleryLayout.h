// What the mesh gallery shows for one chapter theme and where: every tile style, stairs, ornaments,
// handles, the roof, substructures of several depths and the protagonist, laid out in rows on screen.
#pragma once

#include "core/LevelDefinition.h"
#include "engine/MeshData.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace Qiluan::MeshGallery {

// Per-renderer glow, as the world assembly sets it.
struct Glow {
    glm::vec4 Color{0.0f};
    float Strength = 0.0f;
    float PulseSpeed = 0.0f;
};

struct GalleryItem {
    Engine::MeshData Mesh;
    glm::vec3 Position{0.0f};
    glm::vec3 EulerDegrees{0.0f};
    float Scale = 1.0f;
    Glow Emission;
    std::string Cell; // "row R, column C" of the legend
    std::string Note; // what distinguishes it from its neighbours (style, direction, depth…)
};

struct GalleryLayout {
    std::vector<GalleryItem> Items;
    float ScreenHalfHeight = 8.0f; // orthographic size that frames every row
    glm::vec3 ScreenCenter{0.0f};  // world point at the middle of the picture
};

// A layout point given in screen units (x right, y up) on the ground plane y = 0.
glm::vec3 ScreenPoint(float sx, float sy);

// The isometric camera's screen axes for pitch 35.26439 degrees and yaw 45 degrees.
glm::vec3 ScreenRight();
// The horizontal world direction that moves an object straight up the screen, scaled so one unit of it
// is one unit on screen.
glm::vec3 ScreenUpAlongGround();

GalleryLayout BuildGalleryLayout(Core::ArchTheme theme, const Core::PaletteDef& pal);

} // namespace Qiluan::MeshGallery
