// A drawable mesh: CPU MeshData the renderer uploads on first use (16-bit indices when they fit).
#pragma once

#include "engine/GpuCache.h"
#include "engine/MeshData.h"

#include <memory>

namespace Qiluan::Engine {

enum class IndexFormat { UInt16, UInt32 };

class Mesh {
public:
    explicit Mesh(MeshData data);
    static std::shared_ptr<Mesh> Create(MeshData data);

    const MeshData& Data() const { return _data; }
    // Replaces the data (bounds are recomputed); the GPU copy is refreshed before the next draw.
    void SetData(MeshData data);
    // Swaps the data with `data` (bounds recomputed, GPU copy refreshed): a caller that rebuilds every frame
    // keeps the previous buffers in `data` and refills them next time, so no frame allocates once warm.
    void SwapData(MeshData& data);
    const Bounds& LocalBounds() const { return _data.LocalBounds; }
    IndexFormat GetIndexFormat() const { return _indexFormat; }
    const std::string& Name() const { return _data.Name; }

    // Frequently rewritten meshes (lines, particles) ask the backend for a streaming buffer.
    bool Dynamic = false;
    uint64_t Version() const { return _version; }
    GpuCache& Gpu() const { return _gpu; }

private:
    MeshData _data;
    IndexFormat _indexFormat = IndexFormat::UInt16;
    uint64_t _version = 1;
    mutable GpuCache _gpu;
};

} // namespace Qiluan::Engine
