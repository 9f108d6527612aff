#include "engine/StaticBatching.h"

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mesh.h"

#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>
#include <map>

namespace Qiluan::Engine {

namespace {

void Collect(GameObject& object, std::vector<MeshRenderer*>& out) {
    for (const auto& c : object.Components()) {
        if (auto* r = dynamic_cast<MeshRenderer*>(c.get())) {
            out.push_back(r);
        }
    }
    for (GameObject* child : object.GetTransform().Children()) {
        Collect(*child, out);
    }
}

} // namespace

bool IsStaticBatchCandidate(const MeshRenderer& r) {
    const Mesh* mesh = r.GetMesh().get();
    return r.Enabled() && !r.IsDestroyPending() && r.Owner().ActiveInHierarchy() &&
           !r.Owner().IsDestroyPending() && r.GetMaterial() && r.GetMaterial()->GetShader() &&
           mesh != nullptr && !mesh->Dynamic && !mesh->Data().Indices.empty() && !r.HasPropertyBlock() &&
           !r.SeeThrough;
}

glm::mat4 StaticBatch::BatchFromSource(const MeshRenderer& r) const {
    return _batchFromWorld * r.GetTransform().LocalToWorld();
}

bool StaticBatch::Eligible(const MeshRenderer& r) const {
    return r.Owner().ActiveInHierarchy() && !r.HasPropertyBlock() && !r.SeeThrough &&
           r.GetMaterial() == GetMaterial();
}

void StaticBatch::AddSource(MeshRenderer& renderer) {
    _batchFromWorld = GetTransform().WorldToLocal();
    const MeshData& d = renderer.GetMesh()->Data();
    Source s;
    s.Renderer = &renderer;
    s.BakedMesh = renderer.GetMesh().get();
    s.FirstVertex = static_cast<uint32_t>(_data.Positions.size());
    s.VertexCount = static_cast<uint32_t>(d.Positions.size());
    _data.Positions.resize(_data.Positions.size() + d.Positions.size());
    _data.Normals.resize(_data.Positions.size(), glm::vec3(0, 1, 0));
    _data.Colors.resize(_data.Positions.size(), glm::vec4(1.0f));
    if (!d.UVs.empty() || !_data.UVs.empty()) {
        _data.UVs.resize(_data.Positions.size(), glm::vec2(0.0f));
    }
    _firstIndex.push_back(static_cast<uint32_t>(_sourceIndices.size()));
    for (uint32_t i : d.Indices) {
        _sourceIndices.push_back(s.FirstVertex + i);
    }
    for (size_t i = 0; i < d.Colors.size() && i < s.VertexCount; ++i) {
        _data.Colors[s.FirstVertex + i] = d.Colors[i];
    }
    for (size_t i = 0; i < d.UVs.size() && i < s.VertexCount; ++i) {
        _data.UVs[s.FirstVertex + i] = d.UVs[i];
    }
    const glm::mat4 m = BatchFromSource(renderer);
    Bake(s, m);
    s.LastSeen = m;
    renderer.SetEnabled(false);
    _sources.push_back(s);
    _dirty = true;
}

void StaticBatch::Bake(Source& s, const glm::mat4& m) {
    const MeshData& d = s.BakedMesh->Data();
    const glm::mat3 nm = glm::inverseTranspose(glm::mat3(m));
    for (uint32_t i = 0; i < s.VertexCount; ++i) {
        _data.Positions[s.FirstVertex + i] = glm::vec3(m * glm::vec4(d.Positions[i], 1.0f));
        if (i < d.Normals.size()) {
            const glm::vec3 n = nm * d.Normals[i];
            const float len = glm::length(n);
            _data.Normals[s.FirstVertex + i] = len > 1e-8f ? n / len : n;
        }
    }
    s.Baked = m;
}

void StaticBatch::Rebuild() {
    _data.Indices.clear();
    for (size_t k = 0; k < _sources.size(); ++k) {
        if (!_sources[k].Merged) {
            continue;
        }
        const uint32_t from = _firstIndex[k];
        const uint32_t to =
            k + 1 < _firstIndex.size() ? _firstIndex[k + 1] : static_cast<uint32_t>(_sourceIndices.size());
        _data.Indices.insert(_data.Indices.end(), _sourceIndices.begin() + from, _sourceIndices.begin() + to);
    }
    if (!_mesh) {
        _mesh = Mesh::Create(MeshData{});
    }
    MeshData copy = _data;
    copy.Name = "StaticBatch";
    _mesh->SetData(std::move(copy));
    _dirty = false;
}

size_t StaticBatch::MergedCount() const {
    return static_cast<size_t>(
        std::count_if(_sources.begin(), _sources.end(), [](const Source& s) { return s.Merged; }));
}

void StaticBatch::LateUpdate(float /*deltaTime*/) {
    _batchFromWorld = GetTransform().WorldToLocal();
    for (Source& s : _sources) {
        if (s.Gone) {
            continue;
        }
        MeshRenderer* r = s.Renderer.Get();
        if (r == nullptr || r->GetMesh().get() != s.BakedMesh) {
            // Destroyed or given another mesh: its vertices are stale for good.
            if (s.Merged) {
                s.Merged = false;
                _dirty = true;
            }
            if (r != nullptr && !r->IsDestroyPending()) {
                r->SetEnabled(true);
            }
            s.Gone = true;
            continue;
        }
        const glm::mat4 m = BatchFromSource(*r);
        const bool resting = m == s.LastSeen;
        s.LastSeen = m;
        const bool eligible = Eligible(*r);
        if (s.Merged) {
            if (!eligible || m != s.Baked) {
                // It moves (or now draws differently): cut it out and let its own renderer draw it.
                s.Merged = false;
                r->SetEnabled(true);
                _dirty = true;
            }
        } else if (eligible && resting) {
            // At rest again, wherever it came to rest: bake it in there.
            if (m != s.Baked) {
                Bake(s, m);
            }
            s.Merged = true;
            r->SetEnabled(false);
            _dirty = true;
        }
    }
    if (_dirty) {
        Rebuild();
    }
}

void StaticBatch::OnDestroy() {
    // Whatever outlives the batch draws on its own again.
    for (Source& s : _sources) {
        if (MeshRenderer* r = s.Renderer.Get(); r != nullptr && !s.Gone) {
            r->SetEnabled(true);
        }
    }
}

bool StaticBatch::Prepare(const Camera& /*camera*/, DrawSource& out) {
    if (!_mesh || _mesh->Data().Indices.empty()) {
        return false;
    }
    out.MeshToDraw = _mesh.get();
    out.ObjectToWorld = GetTransform().LocalToWorld();
    return true;
}

int CombineStaticMeshes(Transform& root, const std::function<bool(const MeshRenderer&)>& filter) {
    std::vector<MeshRenderer*> renderers;
    Collect(root.Owner(), renderers);
    // One batch per material, in the order materials are first met, so the result is deterministic.
    std::vector<const Material*> order;
    std::map<const Material*, std::vector<MeshRenderer*>> groups;
    for (MeshRenderer* r : renderers) {
        if (!IsStaticBatchCandidate(*r) || (filter && !filter(*r))) {
            continue;
        }
        auto [it, inserted] = groups.try_emplace(r->GetMaterial().get());
        if (inserted) {
            order.push_back(r->GetMaterial().get());
        }
        it->second.push_back(r);
    }
    int merged = 0;
    for (const Material* m : order) {
        std::vector<MeshRenderer*>& list = groups[m];
        if (list.size() < 2) {
            continue; // nothing to save
        }
        GameObject& object = root.Owner().GetScene().CreateObject("StaticBatch_" + m->Name, &root);
        auto& batch = object.AddComponent<StaticBatch>();
        batch.SetMaterial(list.front()->GetMaterial());
        for (MeshRenderer* r : list) {
            batch.AddSource(*r);
        }
        batch.Rebuild();
        merged += static_cast<int>(list.size());
    }
    return merged;
}

} // namespace Qiluan::Engine
