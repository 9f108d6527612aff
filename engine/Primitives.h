// Built-in primitive meshes in the usual unit sizes, wound clockwise seen from outside.
#pragma once

#include "engine/MeshData.h"

namespace Qiluan::Engine {

enum class PrimitiveType { Cube, Sphere, Cylinder, Quad };

namespace Primitives {
MeshData Cube();                      // 1 × 1 × 1, centred; UVs per face
MeshData Sphere(int segments = 24);   // diameter 1, centred
MeshData Cylinder(int segments = 24); // diameter 1, height 2 (y from -1 to 1), capped
MeshData Quad();                      // 1 × 1 in the xy plane, facing -z (towards a default camera)
MeshData Build(PrimitiveType type);
} // namespace Primitives

} // namespace Qiluan::Engine
