#include "engine/RenderList.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

#include <algorithm>

namespace Qiluan::Engine {

namespace {

bool OnlyColor(const PropertyBlock* block) {
    if (block == nullptr) {
        return true;
    }
    for (const MaterialProperty& p : block->All()) {
        if (p.Name != "_Color") {
            return false;
        }
    }
    return true;
}

bool TintBatchable(const DrawItem& item) {
    return !item.SeeThrough && item.Shade->State().TintBatching && OnlyColor(item.Block) &&
           item.MeshToDraw->Data().Positions.size() <= MaxTintBatchVertices;
}

// Two materials draw alike but for their tint: same shader, same queue, every other property equal.
bool SameButTint(const Material& a, const Material& b) {
    if (&a == &b) {
        return true;
    }
    if (a.GetShader() != b.GetShader() || a.RenderQueueValue() != b.RenderQueueValue()) {
        return false;
    }
    const auto covers = [](const Material& x, const Material& y) {
        for (const MaterialProperty& p : x.All()) {
            if (p.Name == "_Color") {
                continue;
            }
            const MaterialProperty* q = y.FindProperty(p.Name);
            if (q == nullptr || q->Kind != p.Kind || q->Value != p.Value || q->Tex != p.Tex) {
                return false;
            }
        }
        return true;
    };
    return covers(a, b) && covers(b, a);
}

Color EffectiveTint(const DrawItem& item) {
    if (item.Block != nullptr) {
        if (const MaterialProperty* p = item.Block->FindProperty("_Color")) {
            return p->Value;
        }
    }
    if (const MaterialProperty* p = item.Mat->FindProperty("_Color")) {
        return p->Value;
    }
    for (const auto& [name, value] : item.Shade->Defaults()) {
        if (name == "_Color") {
            return value;
        }
    }
    return Color(1.0f);
}

// Bakes items [from, to) into one world-space mesh of the list's pool and returns the draw for it.
DrawItem MergeRun(RenderList& list, const std::vector<DrawItem>& items, size_t from, size_t to) {
    const size_t k = list.BatchesUsed++;
    if (list.BatchMeshes.size() <= k) {
        // Both buffers of a pool slot are made at full size: runs are capped at that, so they never grow.
        const auto reserved = [] {
            MeshData d;
            d.Positions.reserve(MaxTintBatchRunVertices);
            d.Normals.reserve(MaxTintBatchRunVertices);
            d.Colors.reserve(MaxTintBatchRunVertices);
            d.UVs.reserve(MaxTintBatchRunVertices);
            d.Indices.reserve(MaxTintBatchRunVertices * 3);
            return d;
        };
        auto mesh = Mesh::Create(reserved());
        mesh->Dynamic = true;
        list.BatchMeshes.push_back(std::move(mesh));
        list.BatchScratch.push_back(reserved());
    }
    MeshData& m = list.BatchScratch[k];
    m.Name = "TintBatch";
    m.Positions.clear();
    m.Normals.clear();
    m.Colors.clear();
    m.UVs.clear();
    m.Indices.clear();
    for (size_t i = from; i < to; ++i) {
        const DrawItem& item = items[i];
        const MeshData& d = item.MeshToDraw->Data();
        const uint32_t base = static_cast<uint32_t>(m.Positions.size());
        const glm::mat4& xf = item.ObjectToWorld;
        const glm::mat3 nm(xf);
        const Color tint = EffectiveTint(item);
        for (size_t v = 0; v < d.Positions.size(); ++v) {
            m.Positions.push_back(glm::vec3(xf * glm::vec4(d.Positions[v], 1.0f)));
            m.Normals.push_back(v < d.Normals.size() ? nm * d.Normals[v] : glm::vec3(0, 0, -1));
            m.Colors.push_back((v < d.Colors.size() ? d.Colors[v] : Color(1.0f)) * tint);
            m.UVs.push_back(v < d.UVs.size() ? d.UVs[v] : glm::vec2(0.0f));
        }
        for (uint32_t index : d.Indices) {
            m.Indices.push_back(base + index);
        }
    }
    list.BatchMeshes[k]->SwapData(m);
    DrawItem merged = items[from];
    merged.MeshToDraw = list.BatchMeshes[k].get();
    merged.ObjectToWorld = glm::mat4(1.0f);
    merged.Block = &list.WhiteTint;
    return merged;
}

void MergeTintRuns(RenderList& list) {
    if (list.WhiteTint.Empty()) {
        list.WhiteTint.SetColor("_Color", Color(1.0f));
    }
    list.BatchesUsed = 0;
    std::vector<DrawItem>& t = list.Transparent;
    size_t write = 0;
    for (size_t i = 0; i < t.size();) {
        size_t j = i + 1;
        if (TintBatchable(t[i])) {
            while (j < t.size() && t[j].Queue == t[i].Queue && t[j].Shade == t[i].Shade &&
                   TintBatchable(t[j]) && SameButTint(*t[i].Mat, *t[j].Mat)) {
                ++j;
            }
        }
        t[write++] = j - i >= 2 ? MergeRun(list, t, i, j) : t[i];
        i = j;
    }
    t.resize(write);
}

} // namespace

void BuildRenderList(Scene& scene, const Camera& camera, RenderList& out) {
    out.Clear();
    const glm::vec3 camPos = camera.GetTransform().Position();
    const glm::vec3 camFwd = camera.GetTransform().Forward();
    uint64_t order = 0;
    for (GameObject* o : scene.Objects()) {
        if (o->IsDestroyPending() || !o->ActiveInHierarchy()) {
            continue;
        }
        for (const auto& c : o->Components()) {
            auto* r = dynamic_cast<Renderer*>(c.get());
            if (!r || !r->Enabled()) {
                continue;
            }
            const Material* mat = r->GetMaterial().get();
            if (!mat || !mat->GetShader()) {
                continue;
            }
            DrawSource src;
            if (!r->Prepare(camera, src) || !src.MeshToDraw) {
                continue;
            }
            DrawItem item;
            item.MeshToDraw = src.MeshToDraw;
            item.Mat = mat;
            item.Shade = mat->GetShader().get();
            item.Block = r->HasPropertyBlock() ? &r->GetPropertyBlock() : nullptr;
            item.ObjectToWorld = src.ObjectToWorld;
            item.Queue = mat->RenderQueueValue();
            const glm::vec3 centre =
                glm::vec3(src.ObjectToWorld * glm::vec4(src.MeshToDraw->LocalBounds().Center(), 1.0f));
            item.Depth = glm::dot(centre - camPos, camFwd);
            item.Order = order++;
            item.SeeThrough = r->SeeThrough;
            item.SilhouetteTint = r->SilhouetteTint;
            (item.Queue < 2500 ? out.Opaque : out.Transparent).push_back(item);
            if (item.SeeThrough) {
                out.SeeThrough.push_back(item);
            }
        }
    }
    // Opaque: group state changes (shader, then material, then mesh); depth does not matter with z-buffer.
    std::sort(out.Opaque.begin(), out.Opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.Queue != b.Queue) {
            return a.Queue < b.Queue;
        }
        if (a.Shade != b.Shade) {
            return a.Shade < b.Shade;
        }
        if (a.Mat->Id() != b.Mat->Id()) {
            return a.Mat->Id() < b.Mat->Id();
        }
        if (a.MeshToDraw != b.MeshToDraw) {
            return a.MeshToDraw < b.MeshToDraw;
        }
        return a.Order < b.Order;
    });
    // Transparent: far to near so blending composes correctly; equal depth keeps creation order.
    std::sort(out.Transparent.begin(), out.Transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.Queue != b.Queue) {
            return a.Queue < b.Queue;
        }
        if (a.Depth != b.Depth) {
            return a.Depth > b.Depth;
        }
        return a.Order < b.Order;
    });
    MergeTintRuns(out);
}

} // namespace Qiluan::Engine
