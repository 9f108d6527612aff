/*
 * Tests materials and the draw order of renderers as plain data, without a GL context. The first
 * test follows property values through a material, its copy and a renderer's property block. The
 * second fills a scene with opaque, transparent and undrawable renderers, calls BuildRenderList
 * for one camera and checks what ends up in each list and in which order.
 */
#include "TestSupport.h"

#include "engine/Camera.h"
#include "engine/MeshRenderer.h"
#include "engine/RenderList.h"

using namespace Qiluan::Engine;

TEST(Materials, CopiesAreIndependentAndBlocksLeaveTheSharedMaterialAlone) {
    auto shader = std::make_shared<Shader>("s", "", "", ShaderState{});
    auto tmpl = Material::Create(shader);
    tmpl->SetColor("_Color", {1, 0, 0, 1});
    tmpl->SetFloat("_FogBottomY", -4.0f);
    // A copy takes over the property values set so far and shares the shader, but has its own Id.
    // Changes to either one afterwards do not reach the other.
    auto copy = Material::CopyOf(*tmpl);
    copy->SetColor("_Color", {0, 1, 0, 1});
    EXPECT_EQ(tmpl->GetColor("_Color"), Color(1, 0, 0, 1));
    EXPECT_EQ(copy->GetColor("_Color"), Color(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(copy->GetFloat("_FogBottomY"), -4.0f);
    EXPECT_NE(copy->Id(), tmpl->Id());
    EXPECT_EQ(copy->GetShader(), tmpl->GetShader());
    // A property that was never set returns the fallback given by the caller.
    EXPECT_FLOAT_EQ(tmpl->GetFloat("_Missing", 7.0f), 7.0f);

    Time time;
    Scene scene(time);
    auto& r = scene.CreateObject("o").AddComponent<MeshRenderer>(Mesh::Create(Primitives::Cube()), tmpl);
    // The block belongs to the renderer, so other users of the same material do not see this
    // value.
    r.GetPropertyBlock().SetColor("_EmissionColor", {1, 0.92f, 0.76f, 1});
    EXPECT_TRUE(r.HasPropertyBlock());
    EXPECT_FALSE(tmpl->Has("_EmissionColor"));
}

TEST(RenderList, OpaqueGroupedByStateThenTransparentBackToFront) {
    Time time;
    Scene scene(time);
    GameObject& camObj = scene.CreateObject("cam");
    Camera& cam = camObj.AddComponent<Camera>(); // at the origin looking +z
    auto opaqueShader = std::make_shared<Shader>("o", "", "", ShaderState{});
    ShaderState blended;
    blended.Blend = BlendMode::Alpha;
    blended.Queue = RenderQueue::Transparent;
    auto alphaShader = std::make_shared<Shader>("a", "", "", blended);
    // Both materials use one shader, so the grouping checked below must go by material and not
    // just by shader.
    auto m1 = Material::Create(opaqueShader), m2 = Material::Create(opaqueShader);
    auto glass = Material::Create(alphaShader);
    auto mesh = Mesh::Create(Primitives::Quad());
    auto add = [&](const char* name, std::shared_ptr<Material> m, float z) {
        GameObject& o = scene.CreateObject(name);
        o.GetTransform().SetLocalPosition({0, 0, z});
        o.AddComponent<MeshRenderer>(mesh, m);
        return &o;
    };
    // The m1 objects stand on both sides of m2 in creation order and in depth. Only sorting by
    // material brings them together.
    add("o1", m1, 5);
    add("o2", m2, 6);
    add("o3", m1, 7);
    add("near glass", glass, 2);
    add("far glass", glass, 9);
    add("mid glass", glass, 4);
    add("no material", nullptr, 3);
    // This renderer and the one without a material must both be left out, which leaves three of
    // the five added with no glass.
    scene.CreateObject("inactive").AddComponent<MeshRenderer>(mesh, m1).Owner().SetActive(false);

    RenderList list;
    BuildRenderList(scene, cam, list);
    ASSERT_EQ(list.Opaque.size(), 3u);
    // Same material adjacent, so uniforms are sent once per material.
    EXPECT_EQ(list.Opaque[0].Mat, list.Opaque[1].Mat);
    EXPECT_NE(list.Opaque[1].Mat, list.Opaque[2].Mat);
    ASSERT_EQ(list.Transparent.size(), 3u);
    // Blending needs farther surfaces drawn first. The camera is at the origin looking along +z,
    // so Depth equals each object's z, and glass created at 2, 9 and 4 comes out as 9, 4, 2.
    EXPECT_FLOAT_EQ(list.Transparent[0].Depth, 9.0f);
    EXPECT_FLOAT_EQ(list.Transparent[1].Depth, 4.0f);
    EXPECT_FLOAT_EQ(list.Transparent[2].Depth, 2.0f);
}
