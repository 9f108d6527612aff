// Slot where a render backend keeps the GPU copy of a CPU-side resource (texture, mesh, shader).
#pragma once

#include <cstdint>
#include <memory>

namespace Qiluan::Engine {

// The backend stores its own RAII object type-erased in `Object`; `Version` tells it whether the CPU data
// changed since the last upload. The null backend never fills it.
struct GpuCache {
    std::shared_ptr<void> Object;
    uint64_t UploadedVersion = 0;
    const void* Owner = nullptr; // the device that made Object, so two devices never share one
};

} // namespace Qiluan::Engine
