// Merges the static meshes under a root that share a material into one combined mesh per material, drawn
// as one draw call. The merged renderers stay in the scene (disabled), so views, colliders and pointers to
// them keep working; when one moves (a bounce, a turning wheel), changes mesh or gains per-renderer
// overrides, its part of the combined mesh is cut out and the renderer draws on its own again, and once it
// has come to rest without overrides it is baked back in at its new place.
#pragma once

#include "engine/MeshRenderer.h"
#include "engine/Scene.h"

#include <functional>
#include <memory>
#include <vector>

namespace Qiluan::Engine {

class StaticBatch : public Renderer {
public:
    struct Source {
        ComponentRef<MeshRenderer> Renderer;
        const Mesh* BakedMesh = nullptr;
        uint32_t FirstVertex = 0;
        uint32_t VertexCount = 0;
        glm::mat4 Baked{1.0f};    // source-to-batch matrix its vertices were baked with
        glm::mat4 LastSeen{1.0f}; // last frame's, to tell a resting renderer from a moving one
        bool Merged = true;       // drawn by the batch (its own renderer disabled)
        bool Gone = false;        // destroyed, or its mesh changed: never merged again
    };

    // Appends a renderer's mesh (called by CombineStaticMeshes before the first frame).
    void AddSource(MeshRenderer& renderer);
    // Rebuilds the combined mesh from the merged sources.
    void Rebuild();

    // Cuts out sources that moved, changed or gained overrides; bakes back those at rest.
    void LateUpdate(float deltaTime) override;
    void OnDestroy() override;
    bool Prepare(const Camera& camera, DrawSource& out) override;

    size_t SourceCount() const { return _sources.size(); }
    size_t MergedCount() const;
    const Mesh* CombinedMesh() const { return _mesh.get(); }

private:
    glm::mat4 BatchFromSource(const MeshRenderer& r) const;
    void Bake(Source& s, const glm::mat4& m);
    bool Eligible(const MeshRenderer& r) const;

    std::vector<Source> _sources;
    MeshData _data; // every source's vertices, merged or not; indices only of the merged ones
    std::vector<uint32_t> _sourceIndices; // per source, its own mesh's indices (offset by FirstVertex)
    std::vector<uint32_t> _firstIndex;    // where each source's indices start in _sourceIndices
    std::shared_ptr<Mesh> _mesh;
    glm::mat4 _batchFromWorld{1.0f};
    bool _dirty = false;
};

// Whether a renderer may be merged: a mesh renderer with a material, a non-empty static mesh, no
// per-renderer overrides and no see-through silhouette, enabled and active. `filter` may narrow it further.
bool IsStaticBatchCandidate(const MeshRenderer& renderer);

// Merges every candidate renderer below `root` (root included) that `filter` accepts (all when empty) into
// one StaticBatch per material, each on a child object of `root`. Call once the world is built. Returns the
// number of renderers merged.
int CombineStaticMeshes(Transform& root, const std::function<bool(const MeshRenderer&)>& filter = {});

} // namespace Qiluan::Engine
