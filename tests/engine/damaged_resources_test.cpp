// The shipped pictures and bad files in their place: every backdrop and the key art decode at their
// size; a corrupt, truncated or empty copy, or a directory, gives one warning and no texture (the
// atmosphere then paints its gradient, the title shows no key art) and never a crash. Files are read
// through one door that takes regular files only, up to a cap.
#include "TestSupport.h"

#include "engine/BakedFiles.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/ResourceFile.h"
#include "engine/Resources.h"
#include "engine/ShaderRegistry.h"
#include "engine/Texture.h"

#include <fstream>

using namespace Qiluan::Engine;
using Qiluan::Engine::Testing::TempDir;

namespace {

struct Shipped {
    const char* Path;
    int Width;
    int Height;
};
constexpr Shipped ShippedPictures[] = {
    {"Backdrops/BG_L1_Penglai", 1080, 1920},         {"Backdrops/BG_L2_StarDragon", 1080, 1920},
    {"Backdrops/BG_L3_DunhuangFeitian", 1080, 1920}, {"Backdrops/BG_L4_MoonGuanghan", 1080, 1920},
    {"Backdrops/BG_L5_TaijiPhoenix", 1080, 1920},    {"Backdrops/BG_MainMenu_YunShang", 1440, 2560},
};

std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The ways a picture arrives broken: a download cut short, a disk flipping bits, a zero-length file.
std::vector<std::pair<std::string, std::vector<uint8_t>>> DamagedCopies(const std::vector<uint8_t>& good) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
    out.emplace_back("empty", std::vector<uint8_t>{});
    out.emplace_back("header only",
                     std::vector<uint8_t>(good.begin(), good.begin() + std::min<size_t>(30, good.size())));
    out.emplace_back("cut in half", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2));
    std::vector<uint8_t> flipped = good;
    for (size_t i = 12; i < flipped.size(); i += 61) {
        flipped[i] ^= 0xA5;
    }
    out.emplace_back("bits flipped", flipped);
    return out;
}

struct Collected {
    std::vector<std::string> Warnings;
};

} // namespace

TEST(ShippedPictures, EveryBackdropAndTheKeyArtDecodeAtTheirSize) {
    Log log{LogLevel::Silent};
    Resources res({QILUAN_TEST_RESOURCE_DIR}, log);
    for (const Shipped& s : ShippedPictures) {
        const auto texture = res.LoadTexture(s.Path);
        ASSERT_NE(texture, nullptr) << s.Path;
        EXPECT_EQ(texture->Width(), s.Width) << s.Path;
        EXPECT_EQ(texture->Height(), s.Height) << s.Path;
    }
}

TEST(ShippedPictures, DamagedCopiesWarnOnceAndFallBack) {
    for (const Shipped& s : ShippedPictures) {
        const auto source = Resources({QILUAN_TEST_RESOURCE_DIR}, Log{LogLevel::Silent})
                                .Find(s.Path, Resources::PictureExtensions());
        ASSERT_TRUE(source.has_value()) << s.Path;
        const std::vector<uint8_t> good = ReadAll(*source);
        for (const auto& [how, bytes] : DamagedCopies(good)) {
            SCOPED_TRACE(std::string(s.Path) + ": " + how);
            TempDir dir;
            WriteAll(dir.Path() / (std::string(s.Path) + source->extension().string()), bytes);
            Collected seen;
            Log log{LogLevel::Warning};
            log.SetSink([&](LogLevel, std::string_view m) { seen.Warnings.emplace_back(m); });
            Resources res({dir.Path()}, log);
            const auto texture = res.LoadTexture(s.Path);
            // A flipped bit may land in a place the decoder tolerates; what it must never do is crash or
            // hand back a picture of the wrong size.
            if (texture) {
                EXPECT_EQ(texture->Width(), s.Width);
                EXPECT_EQ(texture->Height(), s.Height);
                EXPECT_TRUE(seen.Warnings.empty());
            } else {
                ASSERT_EQ(seen.Warnings.size(), 1u);
                EXPECT_NE(seen.Warnings[0].find(s.Path), std::string::npos) << seen.Warnings[0];
                EXPECT_NE(seen.Warnings[0].find("fallback"), std::string::npos) << seen.Warnings[0];
            }
        }
    }
}

// Beside the manifest the bake wrote, a copy that is not the baked file is refused even where it would
// still decode (2 KB of garbage mid-file gave a garbled picture and no word): one warning, no texture.
TEST(ShippedPictures, ACopyUnlikeTheBakedOneIsRefusedByItsManifest) {
    for (const Shipped& s : ShippedPictures) {
        const auto source = Resources({QILUAN_TEST_RESOURCE_DIR}, Log{LogLevel::Silent})
                                .Find(s.Path, Resources::PictureExtensions());
        ASSERT_TRUE(source.has_value()) << s.Path;
        const std::vector<uint8_t> good = ReadAll(*source);
        const std::vector<uint8_t> manifest = ReadAll(source->parent_path() / BakedFilesManifestName);
        ASSERT_FALSE(manifest.empty());
        std::vector<uint8_t> garbled = good;
        for (size_t i = 0; i < 2048; ++i) {
            garbled[good.size() / 2 + i] = static_cast<uint8_t>(i * 131 + 7);
        }
        std::vector<uint8_t> longer = good;
        longer.push_back(0);
        const struct {
            const char* How;
            std::vector<uint8_t> Bytes;
            const char* Says;
        } cases[] = {
            {"intact", good, nullptr},
            {"2 KB of garbage mid-file", garbled, "damaged: its checksum differs from the one baked"},
            {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),
             "cut short: "},
            {"a byte longer", longer, " were baked"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(s.Path) + ": " + c.How);
            TempDir dir;
            const auto file = dir.Path() / (std::string(s.Path) + source->extension().string());
            WriteAll(file, c.Bytes);
            WriteAll(file.parent_path() / BakedFilesManifestName, manifest);
            Collected seen;
            Log log{LogLevel::Warning};
            log.SetSink([&](LogLevel, std::string_view m) { seen.Warnings.emplace_back(m); });
            Resources res({dir.Path()}, log);
            const auto texture = res.LoadTexture(s.Path);
            if (c.Says == nullptr) {
                ASSERT_NE(texture, nullptr);
                EXPECT_EQ(texture->Width(), s.Width);
                EXPECT_TRUE(seen.Warnings.empty());
                continue;
            }
            EXPECT_EQ(texture, nullptr);
            ASSERT_EQ(seen.Warnings.size(), 1u);
            EXPECT_NE(seen.Warnings[0].find(c.Says), std::string::npos) << seen.Warnings[0];
            EXPECT_NE(seen.Warnings[0].find("using the fallback"), std::string::npos) << seen.Warnings[0];
            std::string error;
            EXPECT_FALSE(ReadImageFile(file, &error).has_value()); // the title's key art reads it so
            EXPECT_NE(error.find(c.Says), std::string::npos) << error;
        }
    }
}

TEST(ResourceFiles, OnlyRegularFilesWithinTheCapAreRead) {
    TempDir dir;
    WriteAll(dir.Path() / "a.txt", {'h', 'i'});
    std::string error;
    auto bytes = ReadResourceBytes(dir.Path() / "a.txt", 16, &error);
    ASSERT_TRUE(bytes.has_value()) << error;
    EXPECT_EQ(bytes->size(), 2u);

    struct Case {
        std::filesystem::path File;
        size_t Cap;
        const char* Says;
    };
    const Case cases[] = {
        {dir.Path(), 1 << 20, "not a regular file"},
        {"/dev/zero", 1 << 20, "not a regular file"},
        {dir.Path() / "a.txt", 1, "larger than"},
        {dir.Path() / "missing.txt", 1 << 20, "cannot open"},
    };
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(ReadResourceBytes(c.File, c.Cap, &error).has_value()) << c.File;
        EXPECT_NE(error.find(c.Says), std::string::npos) << c.File << ": " << error;
    }
    // Text resources go through the same door: a directory named like a config is not an empty config.
    std::filesystem::create_directories(dir.Path() / "TapPlatformConfig.json");
    Log log{LogLevel::Silent};
    Resources res({dir.Path()}, log);
    EXPECT_FALSE(res.LoadText("TapPlatformConfig").has_value());
    EXPECT_FALSE(ReadTextFile("/dev/zero").has_value());
}

TEST(ResourceFiles, AMissingResourcesFolderIsSaidOnce) {
    std::vector<std::string> warnings;
    Log log{LogLevel::Warning};
    log.SetSink([&](LogLevel, std::string_view m) { warnings.emplace_back(m); });
    Resources res({"/nonexistent/qiluan/resources"}, log);
    EXPECT_EQ(res.LoadTexture("Backdrops/BG_L1_Penglai"), nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no resources folder"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("/nonexistent/qiluan/resources"), std::string::npos) << warnings[0];

    warnings.clear();
    TempDir dir;
    Resources fine({dir.Path()}, log);
    EXPECT_TRUE(warnings.empty());
}

TEST(ResourceFiles, EmptyOrDirectoryShadersAreSaidOnceAndGiveNoShader) {
    TempDir dir;
    WriteAll(dir.Path() / "shaders/Qiluan/Empty.vert", {'v'});
    WriteAll(dir.Path() / "shaders/Qiluan/Empty.frag", {});
    std::filesystem::create_directories(dir.Path() / "shaders/Qiluan/Folder.vert");
    std::filesystem::create_directories(dir.Path() / "shaders/Qiluan/Folder.frag");
    std::vector<std::string> warnings;
    Log log{LogLevel::Warning};
    log.SetSink([&](LogLevel, std::string_view m) { warnings.emplace_back(m); });
    Resources res({dir.Path()}, log);
    ShaderRegistry shaders(res, log);
    for (const char* name : {"Qiluan/Empty", "Qiluan/Folder"}) {
        warnings.clear();
        EXPECT_EQ(shaders.Find(name), nullptr) << name;
        EXPECT_EQ(shaders.Find(name), nullptr) << name; // asked again: still one message
        ASSERT_EQ(warnings.size(), 1u) << name;
        EXPECT_NE(warnings[0].find(name), std::string::npos) << warnings[0];
    }
}
