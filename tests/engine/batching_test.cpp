#include "TestSupport.h"

#include "engine/Camera.h"
#include "engine/MeshRenderer.h"
#include "engine/RenderList.h"
#include "engine/StaticBatching.h"
#include "engine/Texture.h"

using namespace Qiluan::Engine;

namespace {

// A scene with a camera at the origin looking +z and an opaque material for the architecture.
struct BatchScene {
    Time time;
    Scene scene{time};
    Camera* cam = &scene.CreateObject("cam").AddComponent<Camera>();
    std::shared_ptr<Shader> opaque = std::make_shared<Shader>("o", "", "", ShaderState{});
    std::shared_ptr<Material> stone = Material::Create(opaque);
    std::shared_ptr<Mesh> cube = Mesh::Create(Primitives::Cube());
    GameObject& root = scene.CreateObject("World");

    MeshRenderer& Add(const char* name, glm::vec3 at, Transform* parent = nullptr) {
        GameObject& o = scene.CreateObject(name, parent != nullptr ? parent : &root.GetTransform());
        o.GetTransform().SetLocalPosition(at);
        return o.AddComponent<MeshRenderer>(cube, stone);
    }
    RenderList Frame() {
        scene.RunUpdate(1.0f / 60.0f);
        scene.RunLateUpdate(1.0f / 60.0f);
        scene.FlushDestroyed();
        RenderList list;
        BuildRenderList(scene, *cam, list);
        return list;
    }
    StaticBatch* Batch() { return root.GetComponentInChildren<StaticBatch>(); }
};

float MinX(const Mesh& m, size_t fromIndex, size_t count) {
    float x = 1e9f;
    for (size_t i = fromIndex; i < fromIndex + count; ++i) {
        x = std::min(x, m.Data().Positions[m.Data().Indices[i]].x);
    }
    return x;
}

} // namespace

TEST(StaticBatching, StaticPiecesSharingAMaterialBecomeOneDraw) {
    BatchScene s;
    s.Add("a", {0, 0, 5});
    s.Add("b", {2, 0, 5});
    s.Add("c", {4, 0, 5});
    MeshRenderer& glowing = s.Add("lantern", {6, 0, 5});
    glowing.GetPropertyBlock().SetColor("_EmissionColor", {1, 0.7f, 0.3f, 1});
    MeshRenderer& shown = s.Add("hero", {8, 0, 5});
    shown.SeeThrough = true;
    EXPECT_EQ(s.Frame().Opaque.size(), 5u);

    EXPECT_EQ(CombineStaticMeshes(s.root.GetTransform()), 3);
    const RenderList list = s.Frame();
    ASSERT_EQ(list.Opaque.size(), 3u) << "one batch, the lantern with its glow, the see-through hero";
    StaticBatch* batch = s.Batch();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->MergedCount(), 3u);
    const MeshData& d = batch->CombinedMesh()->Data();
    EXPECT_EQ(d.Positions.size(), 3 * s.cube->Data().Positions.size());
    EXPECT_EQ(d.Indices.size(), 3 * s.cube->Data().Indices.size());
    // Baked where each one stands.
    EXPECT_NEAR(d.LocalBounds.Min.x, -0.5f, 1e-5f);
    EXPECT_NEAR(d.LocalBounds.Max.x, 4.5f, 1e-5f);
    EXPECT_NEAR(d.LocalBounds.Min.z, 4.5f, 1e-5f);
}

TEST(StaticBatching, WhatMovesDrawsOnItsOwnAndIsBakedBackAtRest) {
    BatchScene s;
    MeshRenderer& a = s.Add("a", {0, 0, 5});
    s.Add("b", {2, 0, 5});
    GameObject& pivot = s.scene.CreateObject("pivot", &s.root.GetTransform());
    MeshRenderer& riding = s.Add("riding", {4, 0, 5}, &pivot.GetTransform());
    ASSERT_EQ(CombineStaticMeshes(s.root.GetTransform()), 3);
    s.Frame();
    const size_t perCube = s.cube->Data().Indices.size();

    // A bounce: the tile moves for a few frames, then comes back exactly.
    a.GetTransform().SetLocalPosition({0, 0.2f, 5});
    RenderList list = s.Frame();
    EXPECT_EQ(list.Opaque.size(), 2u);
    EXPECT_TRUE(a.Enabled());
    EXPECT_EQ(s.Batch()->CombinedMesh()->Data().Indices.size(), 2 * perCube);
    a.GetTransform().SetLocalPosition({0, 0.1f, 5});
    s.Frame();
    EXPECT_EQ(s.Batch()->MergedCount(), 2u) << "still moving";
    a.GetTransform().SetLocalPosition({0, 0, 5});
    s.Frame(); // first frame back at the baked place: it has not rested yet
    list = s.Frame();
    EXPECT_EQ(s.Batch()->MergedCount(), 3u);
    EXPECT_FALSE(a.Enabled());
    EXPECT_EQ(list.Opaque.size(), 1u);

    // A wheel turns the pivot; at rest the tile is baked in at its new place.
    pivot.GetTransform().SetLocalPosition({10, 0, 0});
    s.Frame();
    EXPECT_TRUE(riding.Enabled());
    s.Frame();
    EXPECT_FALSE(riding.Enabled());
    EXPECT_NEAR(s.Batch()->CombinedMesh()->Data().LocalBounds.Max.x, 14.5f, 1e-5f);

    // Overrides added later, a destroyed renderer: both leave the batch for good.
    riding.GetPropertyBlock().SetFloat("_EmissionStrength", 1.0f);
    s.Frame();
    EXPECT_TRUE(riding.Enabled());
    s.scene.Destroy(a.Owner());
    s.Frame();
    list = s.Frame();
    EXPECT_EQ(s.Batch()->MergedCount(), 1u);
    EXPECT_EQ(list.Opaque.size(), 2u);
    EXPECT_NEAR(MinX(*s.Batch()->CombinedMesh(), 0, perCube), 1.5f, 1e-5f);

    // Destroying the batch hands every remaining piece back to its own renderer.
    s.scene.Destroy(s.Batch()->Owner());
    list = s.Frame();
    EXPECT_EQ(list.Opaque.size(), 2u);
}

TEST(StaticBatching, SingleRenderersAndFilteredOnesAreLeftAlone) {
    BatchScene s;
    s.Add("a", {0, 0, 5});
    s.Add("b", {2, 0, 5});
    EXPECT_EQ(CombineStaticMeshes(s.root.GetTransform(),
                                  [](const MeshRenderer& r) { return r.Owner().Name() == "a"; }),
              0);
    EXPECT_EQ(s.Batch(), nullptr);
    EXPECT_EQ(s.Frame().Opaque.size(), 2u);
}

// ---- Tint batching of small transparent meshes ----

namespace {

struct TintScene {
    Time time;
    Scene scene{time};
    Camera* cam = &scene.CreateObject("cam").AddComponent<Camera>();
    std::shared_ptr<Shader> sprite = std::make_shared<Shader>(
        "sprite", "", "",
        Shader::ParseState("// qiluan: queue=transparent blend=alpha zwrite=off batch=tint"));
    std::shared_ptr<Texture> glow = Texture::Create(4, 4);
    std::shared_ptr<Material> shared = [&] {
        auto m = Material::Create(sprite);
        m->SetMainTexture(glow);
        return m;
    }();
    std::shared_ptr<Mesh> quad = Mesh::Create(Primitives::Quad());

    MeshRenderer& Add(float z, std::shared_ptr<Material> m, Color tint) {
        GameObject& o = scene.CreateObject("piece");
        o.GetTransform().SetLocalPosition({0, 0, z});
        auto& r = o.AddComponent<MeshRenderer>(quad, std::move(m));
        r.GetPropertyBlock().SetColor("_Color", tint);
        return r;
    }
};

} // namespace

TEST(TintBatching, NeighbouringPiecesMergeWithTheirTintsInVertexColours) {
    TintScene s;
    s.Add(5, s.shared, {1, 0, 0, 1});
    s.Add(4, s.shared, {0, 1, 0, 0.5f});
    // A copy differing only in _Color merges too (the tint of a material without override counts).
    auto copy = Material::CopyOf(*s.shared);
    copy->SetMainColor({0, 0, 1, 0.25f});
    GameObject& plain = s.scene.CreateObject("plain");
    plain.GetTransform().SetLocalPosition({0, 0, 3});
    plain.AddComponent<MeshRenderer>(s.quad, copy);

    RenderList list;
    BuildRenderList(s.scene, *s.cam, list);
    ASSERT_EQ(list.Transparent.size(), 1u);
    const DrawItem& item = list.Transparent[0];
    ASSERT_NE(item.Block, nullptr);
    EXPECT_EQ(item.Block->GetColor("_Color"), Color(1.0f));
    const MeshData& d = item.MeshToDraw->Data();
    ASSERT_EQ(d.Positions.size(), 12u);
    EXPECT_EQ(d.Colors[0], Color(1, 0, 0, 1)); // far to near: the z = 5 piece first
    EXPECT_EQ(d.Colors[4], Color(0, 1, 0, 0.5f));
    EXPECT_EQ(d.Colors[8], Color(0, 0, 1, 0.25f));
    EXPECT_NEAR(d.Positions[0].z, 5.0f, 1e-6f);
    EXPECT_NEAR(d.Positions[8].z, 3.0f, 1e-6f);
    EXPECT_EQ(d.Indices.size(), 18u);
    EXPECT_EQ(d.Indices[6], s.quad->Data().Indices[0] + 4);

    // The next frame reuses the same pooled mesh.
    const Mesh* first = item.MeshToDraw;
    BuildRenderList(s.scene, *s.cam, list);
    EXPECT_EQ(list.Transparent[0].MeshToDraw, first);
}

TEST(TintBatching, RunsBreakWhereDrawingWouldDiffer) {
    struct Case {
        const char* Breaker;
        size_t Draws;
    };
    for (const Case c :
         {Case{"other property", 3}, Case{"other texture", 3}, Case{"big mesh", 3}, Case{"none", 1}}) {
        TintScene s;
        s.Add(5, s.shared, {1, 1, 1, 1});
        MeshRenderer& mid = s.Add(4, s.shared, {1, 1, 1, 1});
        s.Add(3, s.shared, {1, 1, 1, 1});
        const std::string breaker = c.Breaker;
        if (breaker == "other property") {
            mid.GetPropertyBlock().SetFloat("_EmissionStrength", 2.0f);
        } else if (breaker == "other texture") {
            auto m = Material::CopyOf(*s.shared);
            m->SetMainTexture(Texture::Create(2, 2));
            mid.SetMaterial(m);
        } else if (breaker == "big mesh") {
            mid.SetMesh(Mesh::Create(Primitives::Sphere()));
        }
        RenderList list;
        BuildRenderList(s.scene, *s.cam, list);
        EXPECT_EQ(list.Transparent.size(), c.Draws) << breaker;
    }
}
