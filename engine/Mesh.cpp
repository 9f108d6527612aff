#include "engine/Mesh.h"

#include <utility>

namespace Qiluan::Engine {

Mesh::Mesh(MeshData data) {
    SetData(std::move(data));
}

std::shared_ptr<Mesh> Mesh::Create(MeshData data) {
    return std::make_shared<Mesh>(std::move(data));
}

void Mesh::SetData(MeshData data) {
    _data = std::move(data);
    _data.RecalculateBounds();
    // With 65535 vertices the highest index is 65534, which still fits 16 bits.
    _indexFormat = _data.Positions.size() <= 65535 ? IndexFormat::UInt16 : IndexFormat::UInt32;
    ++_version;
}

void Mesh::SwapData(MeshData& data) {
    std::swap(_data, data);
    _data.RecalculateBounds();
    _indexFormat = _data.Positions.size() <= 65535 ? IndexFormat::UInt16 : IndexFormat::UInt32;
    ++_version;
}

} // namespace Qiluan::Engine
