/*
 * Checks how resources are found under a root directory and turned into text, textures and
 * shaders. Tests write small files into a temporary directory and ask for them by path without
 * extension. What is missing or unusable is reported as an empty optional or a null pointer, not
 * by an exception. Shaders go through a ShaderRegistry on top of Resources, and the last test
 * handles texture pixels without any files.
 */
#include "TestSupport.h"

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/ShaderRegistry.h"
#include "engine/Texture.h"

#include <fstream>

using namespace Qiluan::Engine;
using Qiluan::Engine::Testing::TempDir;

namespace {
// Creates missing parent directories first, since opening a stream does not. Binary mode keeps
// line endings exactly as given.
void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
}
} // namespace

class ResourcesTest : public ::testing::Test {
protected:
    // The order of these members matters: the resources are built from the directory and the log,
    // and are destroyed before them.
    TempDir dir;
    Log log{LogLevel::Silent};
    Resources res{{dir.Path()}, log};
};

TEST_F(ResourcesTest, MissingResourcesAreReportedAbsent) {
    EXPECT_FALSE(res.LoadText("TapPlatformConfig").has_value());
    EXPECT_EQ(res.LoadTexture("Backdrops/BG_L1_Penglai"), nullptr);
    EXPECT_FALSE(res.FindAudio("Audio/BGM_MainMenu").has_value());
    EXPECT_FALSE(res.LoadText("").has_value());
}

TEST_F(ResourcesTest, FindsByPathWithoutExtension) {
    WriteFile(dir.Path() / "TapPlatformConfig.json", "{\"a\":1}");
    // Four bytes are no playable sound, but FindAudio only has to locate the file.
    WriteFile(dir.Path() / "Audio/BGM_MainMenu.ogg", "OggS");
    Image img;
    img.Width = 2;
    img.Height = 1;
    // Pixels hold four bytes each in RGBA order, row by row: one red and one blue pixel make 8
    // bytes.
    img.Pixels = {255, 0, 0, 255, 0, 0, 255, 255};
    std::filesystem::create_directories(dir.Path() / "Backdrops");
    ASSERT_TRUE(WritePng(dir.Path() / "Backdrops/BG_L1_Penglai.png", img));

    EXPECT_EQ(res.LoadText("TapPlatformConfig").value_or(""), "{\"a\":1}");
    EXPECT_TRUE(res.FindAudio("Audio/BGM_MainMenu").has_value());
    auto tex = res.LoadTexture("Backdrops/BG_L1_Penglai");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->Width(), 2);
    EXPECT_EQ(tex->Height(), 1);
    EXPECT_FLOAT_EQ(tex->GetPixel(0, 0).r, 1.0f);
    EXPECT_FLOAT_EQ(tex->GetPixel(1, 0).b, 1.0f);
}

TEST_F(ResourcesTest, UndecodablePicturesAndEscapingPathsAreAbsent) {
    // The file exists but cannot be decoded, and the caller gets the same null as for a missing
    // one.
    WriteFile(dir.Path() / "Backdrops/Broken.png", "not a png at all");
    EXPECT_EQ(res.LoadTexture("Backdrops/Broken"), nullptr);
    WriteFile(dir.Path() / "inner/x.txt", "secret");
    // Seen from inner/root, the name ../x points to inner/x.txt, one level outside the root. Names
    // that climb out count as absent, and so do absolute paths.
    Resources inner({dir.Path() / "inner" / "root"}, log);
    EXPECT_FALSE(inner.LoadText("../x").has_value());
    EXPECT_FALSE(res.LoadText("/etc/hostname").has_value());
}

TEST_F(ResourcesTest, ShadersByNameWithTheirDeclaredState) {
    WriteFile(dir.Path() / "shaders/Qiluan/Glow.vert", "#version 300 es\nvoid main() {}\n");
    // Render state and property defaults are declared in comment lines of the fragment source, so
    // the registry has to read them from the text.
    WriteFile(
        dir.Path() / "shaders/Qiluan/Glow.frag",
        "#version 300 es\n// qiluan: blend=additive zwrite=off\n// qiluan-default: _Color 1 0.5 0.25 1\n");
    // A shader needs both stages. This one has no .frag file, so Find returns null for it.
    WriteFile(dir.Path() / "shaders/Qiluan/HalfPair.vert", "#version 300 es\n");
    ShaderRegistry shaders(res, log);
    auto glow = shaders.Find("Qiluan/Glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->State().Blend, BlendMode::Additive);
    EXPECT_EQ(glow->State().Queue, RenderQueue::Transparent); // blended shaders go to the transparent pass
    EXPECT_FALSE(glow->State().ZWrite);
    ASSERT_EQ(glow->Defaults().size(), 1u);
    EXPECT_EQ(glow->Defaults()[0].first, "_Color");
    // The default's four numbers are kept in order as a vector, so y is the second one, 0.5.
    EXPECT_FLOAT_EQ(glow->Defaults()[0].second.y, 0.5f);
    EXPECT_EQ(shaders.Find("Qiluan/Glow"), glow); // cached
    EXPECT_EQ(shaders.Find("Qiluan/HalfPair"), nullptr);
    EXPECT_EQ(shaders.Find("Qiluan/TangArchitectureMissing"), nullptr);
}

// Loads the two built-in shaders from the test resource directory instead of a temporary one, so a
// missing or misdeclared shader file fails here.
TEST(DefaultShaders, ShipWithTheEngine) {
    Log log{LogLevel::Silent};
    Resources res({QILUAN_TEST_RESOURCE_DIR}, log);
    ShaderRegistry shaders(res, log);
    auto sprite = shaders.Find(ShaderRegistry::DefaultSprite);
    auto diffuse = shaders.Find(ShaderRegistry::DefaultDiffuse);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(diffuse, nullptr);
    EXPECT_EQ(sprite->State().Blend, BlendMode::Alpha);
    // FirstTransparent is the boundary between the passes: queues from it upwards are transparent,
    // lower ones opaque.
    EXPECT_GE(sprite->State().Queue, RenderQueue::FirstTransparent);
    EXPECT_EQ(diffuse->State().Blend, BlendMode::Opaque);
    EXPECT_LT(diffuse->State().Queue, RenderQueue::FirstTransparent);
}

TEST(TextureData, PixelArraysAreCheckedAndRowsRunBottomUp) {
    // A 2 × 2 texture needs 2 × 2 × 4 = 16 bytes, so 15 are refused and no texture is made.
    EXPECT_EQ(Texture::FromPixels(2, 2, std::vector<uint8_t>(15)), nullptr);
    Image img; // top row red, bottom row blue (file order)
    img.Width = 1;
    img.Height = 2;
    img.Pixels = {255, 0, 0, 255, 0, 0, 255, 255};
    // Image rows run from the top and texture rows from the bottom, so the conversion turns the
    // picture over: blue, the last row in the image, becomes row 0.
    auto t = Texture::FromImage(img);
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->GetPixel(0, 0).b, 1.0f); // row 0 = bottom
    EXPECT_FLOAT_EQ(t->GetPixel(0, 1).r, 1.0f);
    const uint64_t v = t->Version();
    t->SetPixel(0, 0, {0, 1, 0, 1});
    // Writing a pixel raises the version, which lets a holder of the texture notice that its
    // contents changed.
    EXPECT_GT(t->Version(), v);
    // The 1 × 2 texture needs 8 bytes. An array of the wrong size is refused with false.
    EXPECT_FALSE(t->SetPixels(std::vector<uint8_t>(3)));
}
