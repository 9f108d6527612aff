// Pictures from files: decoded straight into the GPU's row order, kept by the CPU only until uploaded,
// read from their file again when needed, and decoded off the game thread by the picture loader.
#include "TestSupport.h"

#include "engine/App.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/PictureLoader.h"
#include "engine/Resources.h"
#include "engine/Texture.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace Qiluan::Engine;
using Qiluan::Engine::Testing::TempDir;

namespace {

const std::filesystem::path ShippedBackdrop =
    std::filesystem::path(QILUAN_TEST_RESOURCE_DIR) / "Backdrops/BG_L1_Penglai.webp";

// A 3 × 2 picture whose every pixel differs, so a row or channel out of place shows.
Image Distinct() {
    Image img;
    img.Width = 3;
    img.Height = 2;
    for (int i = 0; i < 6; ++i) {
        img.Pixels.insert(img.Pixels.end(), {uint8_t(40 * i), uint8_t(255 - 30 * i), uint8_t(7 * i), 255});
    }
    return img;
}

void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Asks the loader until the picture is ready (its decoder runs on another thread).
std::shared_ptr<Texture> RequestUntilReady(PictureLoader& loader, std::string_view path) {
    for (int i = 0; i < 500; ++i) {
        if (auto ready = loader.Request(path)) {
            return *ready;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << path << " never became ready";
    return nullptr;
}

} // namespace

TEST(PictureDecode, BottomUpRowsAreTheFileRowsReversedForEveryFormat) {
    TempDir dir;
    const auto png = dir.Path() / "distinct.png";
    ASSERT_TRUE(WritePng(png, Distinct()));
    for (const auto& file : {png, ShippedBackdrop}) {
        SCOPED_TRACE(file.string());
        const auto topDown = ReadImageFile(file);
        const auto bottomUp = ReadImageFile(file, nullptr, RowOrder::BottomUp);
        ASSERT_TRUE(topDown.has_value());
        ASSERT_TRUE(bottomUp.has_value());
        EXPECT_EQ(bottomUp->Width, topDown->Width);
        EXPECT_EQ(bottomUp->Height, topDown->Height);
        EXPECT_TRUE(bottomUp->Pixels == topDown->FlippedVertically().Pixels);
        // And a texture made from the file holds exactly what the flipping path gave it.
        const auto direct = Texture::FromFile(file);
        const auto flipped = Texture::FromImage(*topDown);
        ASSERT_NE(direct, nullptr);
        EXPECT_TRUE(direct->Pixels() == flipped->Pixels());
    }
}

TEST(PictureDecode, ADamagedWebpIsRefusedWithAReason) {
    std::ifstream in(ShippedBackdrop, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 2000u);
    bytes.resize(bytes.size() / 2); // the header is whole, the picture data stops halfway
    for (RowOrder rows : {RowOrder::TopDown, RowOrder::BottomUp}) {
        std::string error;
        EXPECT_FALSE(DecodeImage(bytes.data(), bytes.size(), &error, rows).has_value());
        EXPECT_FALSE(error.empty());
    }
}

TEST(PictureTexture, LetsGoOfItsPixelsAndReadsItsFileAgain) {
    TempDir dir;
    const auto file = dir.Path() / "p.png";
    ASSERT_TRUE(WritePng(file, Distinct()));
    auto texture = Texture::FromFile(file);
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->ReloadsFromFile());
    const std::vector<uint8_t> original = texture->Pixels();
    const uint64_t version = texture->Version();

    texture->ReleasePixels();
    EXPECT_FALSE(texture->PixelsResident());
    EXPECT_EQ(texture->Width(), 3);
    EXPECT_EQ(texture->Height(), 2);
    EXPECT_TRUE(texture->Pixels() == original);
    EXPECT_EQ(texture->Version(), version) << "reading the file again is no change";
    // File pictures are bottom row first like every texture: (0, 0) is the file's bottom-left pixel.
    EXPECT_FLOAT_EQ(texture->GetPixel(0, 0).r, 40 * 3 / 255.0f);

    texture->SetWrap(texture->Options().Wrap);
    EXPECT_EQ(texture->Version(), version) << "setting the same wrap must not ask for an upload";
}

TEST(PictureTexture, AnEditedPictureKeepsItsPixelsAndAGoneFileLeavesItClear) {
    TempDir dir;
    const auto file = dir.Path() / "p.png";
    ASSERT_TRUE(WritePng(file, Distinct()));

    auto edited = Texture::FromFile(file);
    edited->ReleasePixels();
    edited->SetPixel(1, 1, Color(0, 0, 1, 1));
    EXPECT_FALSE(edited->ReloadsFromFile()) << "the pixels are no longer the file's";
    edited->ReleasePixels();
    EXPECT_TRUE(edited->PixelsResident());
    EXPECT_FLOAT_EQ(edited->GetPixel(1, 1).b, 1.0f);
    EXPECT_FLOAT_EQ(edited->GetPixel(0, 0).r, 40 * 3 / 255.0f) << "the rest came from the file";

    auto orphan = Texture::FromFile(file);
    orphan->Unload();
    std::filesystem::remove(file);
    ASSERT_EQ(orphan->Pixels().size(), 3u * 2u * 4u);
    for (uint8_t byte : orphan->Pixels()) {
        ASSERT_EQ(byte, 0);
    }
    EXPECT_FALSE(orphan->ReloadsFromFile());

    // Textures made from pixels have nothing to read again: letting go is refused.
    auto plain = Texture::FromPixels(1, 1, {1, 2, 3, 4});
    plain->ReleasePixels();
    plain->Unload();
    EXPECT_TRUE(plain->PixelsResident());
}

class PictureLoaderTest : public ::testing::Test {
protected:
    PictureLoaderTest() {
        log.SetSink([this](LogLevel level, std::string_view message) {
            if (level >= LogLevel::Warning) {
                warnings.emplace_back(message);
            }
        });
        std::filesystem::create_directories(dir.Path() / "Backdrops");
        for (const char* name : {"A", "B", "C"}) {
            EXPECT_TRUE(WritePng(dir.Path() / "Backdrops" / (std::string(name) + ".png"), Distinct()));
        }
        WriteBytes(dir.Path() / "Backdrops/Broken.png", "not a png at all");
    }
    TempDir dir;
    Log log{LogLevel::Info};
    std::vector<std::string> warnings;
    Resources resources{{dir.Path()}, log};
    PictureLoader loader{resources, log};
};

TEST_F(PictureLoaderTest, WaitingForDecodersAnswersAtOnceAndKeepsThePicture) {
    ASSERT_TRUE(loader.WaitsForDecodes());
    const auto first = loader.Request("Backdrops/A");
    ASSERT_TRUE(first.has_value());
    ASSERT_NE(*first, nullptr);
    EXPECT_EQ((*first)->Name, "Backdrops/A");
    EXPECT_TRUE((*first)->ReloadsFromFile());
    EXPECT_EQ(loader.Request("Backdrops/A").value(), *first) << "a restart finds the same picture";
    loader.Prefetch("Backdrops/B");
    EXPECT_EQ(loader.HeldCount(), 1u) << "waiting, there is nothing to gain by starting early";
}

TEST_F(PictureLoaderTest, MissingAndDamagedPicturesAreNullAndOnlyTheDamagedOneIsNamed) {
    EXPECT_EQ(loader.Request("Backdrops/Nowhere").value(), nullptr);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(loader.Request("Backdrops/Broken").value(), nullptr);
    EXPECT_EQ(loader.Request("Backdrops/Broken").value(), nullptr);
    ASSERT_EQ(warnings.size(), 1u) << "named once, not at every request";
    EXPECT_NE(warnings[0].find("Broken.png"), std::string::npos);
    EXPECT_NE(warnings[0].find("using the fallback"), std::string::npos);
}

TEST_F(PictureLoaderTest, OnAPlayersClockAPictureArrivesLaterAndThePrefetchedOneIsKept) {
    loader.SetWaitForDecodes(false);
    const auto a = RequestUntilReady(loader, "Backdrops/A");
    ASSERT_NE(a, nullptr);
    loader.Prefetch("Backdrops/B");
    EXPECT_EQ(loader.HeldCount(), 2u);
    const auto b = RequestUntilReady(loader, "Backdrops/B");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->Pixels() == a->Pixels());

    // A third picture makes room by letting go of the one used longest ago, never the one asked for.
    loader.Prefetch("Backdrops/C");
    EXPECT_EQ(loader.HeldCount(), PictureLoader::Capacity);
    EXPECT_EQ(loader.Request("Backdrops/B").value_or(nullptr), b) << "B is in use and stays";
    loader.Release("Backdrops/B");
    loader.Release("Backdrops/C"); // let go of while (perhaps) still decoding: no wait, no leak
    EXPECT_EQ(loader.HeldCount(), 0u);
}

// The GPU keeps the only copy of a picture from a file; a new GL context reads the file again and the
// frame is the same, as it is after the picture was let go of altogether.
TEST(PictureOnGpu, APictureDrawnOnceLivesOnTheGpuAloneAndSurvivesANewContext) {
    AppConfig config = OffscreenGlConfig(64, 48);
    config.MsaaSamples = 0;
    App app(config);
    if (!app.Ok() || !app.HasGpu()) {
        GTEST_SKIP() << "no GL context could be made (set SDL_VIDEODRIVER=offscreen)";
    }
    auto picture = Texture::FromFile(ShippedBackdrop);
    ASSERT_NE(picture, nullptr);
    auto draw = [&] {
        app.GetEngine().Overlay().Clear();
        app.GetEngine().Overlay().AddQuad({0, 0}, {64, 48}, {0, 0}, {1, 1}, Color(1, 1, 1, 1), picture);
        return app.RenderAndCapture();
    };
    const auto before = draw();
    ASSERT_TRUE(before.has_value());
    EXPECT_FALSE(picture->PixelsResident()) << "uploaded, the CPU copy is let go of";

    ASSERT_TRUE(app.ReplaceGpuContext());
    const auto afterLoss = draw();
    ASSERT_TRUE(afterLoss.has_value());
    EXPECT_EQ(ImageMismatchFraction(*before, *afterLoss, 0), 0.0);
    EXPECT_FALSE(picture->PixelsResident());

    picture->Unload();
    const auto afterUnload = draw();
    ASSERT_TRUE(afterUnload.has_value());
    EXPECT_EQ(ImageMismatchFraction(*before, *afterUnload, 0), 0.0);
}
