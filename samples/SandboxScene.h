// The sandbox scene: lit cubes with per-renderer colours, a textured quad, a line loop, embers, a task-driven
// bobbing sphere and a cube that changes colour when tapped.
#pragma once

#include "engine/Engine.h"

namespace Qiluan::Sandbox {

struct SandboxObjects {
    Engine::GameObjectHandle Camera;
    Engine::GameObjectHandle TapCube; // the clickable one
    Engine::GameObjectHandle Bobber;  // moved by a task
    Engine::GameObjectHandle Embers;
};

SandboxObjects BuildSandboxScene(Engine::Engine& engine);

// Colour of the tap cube before and after a tap (it toggles between the two).
inline constexpr Engine::Color TapCubeIdle{0.85f, 0.25f, 0.22f, 1.0f};
inline constexpr Engine::Color TapCubeTapped{0.25f, 0.8f, 0.45f, 1.0f};

} // namespace Qiluan::Sandbox
