#include "TestSupport.h"

#include "engine/BakedFiles.h"
#include "engine/ResourceFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace Qiluan::Engine;

namespace {

// The checksum is the one coreutils' cksum prints, which scripts/bake-resources writes.
TEST(BakedFiles, TheChecksumIsPosixCksums) {
    const std::string digits = "123456789";
    EXPECT_EQ(PosixCksum(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()), 930766865u);
    EXPECT_EQ(PosixCksum(nullptr, 0), 4294967295u);
}

TEST(BakedFiles, ManifestLinesAreFoundByTheirWholeName) {
    const std::string manifest = "# CRC BYTES NAME\n12 34 a.ogg\r\n56 78 b.ogg\nnot a line\n9 x c.ogg\n"
                                 "1 2 with space.ogg\n3 4 tail.ogg";
    struct Case {
        const char* Name;
        bool Found;
        uint32_t Checksum;
        uint64_t Bytes;
    };
    const Case cases[] = {
        {"a.ogg", true, 12, 34},    {"b.ogg", true, 56, 78}, {"with space.ogg", true, 1, 2},
        {"tail.ogg", true, 3, 4},   {"c.ogg", false, 0, 0},  {"ogg", false, 0, 0},
        {"a.ogg.bak", false, 0, 0}, {"", false, 0, 0},       {"NAME", false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto entry = FindBakedFileEntry(manifest, c.Name);
        ASSERT_EQ(entry.has_value(), c.Found) << c.Name;
        if (entry) {
            EXPECT_EQ(entry->Checksum, c.Checksum) << c.Name;
            EXPECT_EQ(entry->Bytes, c.Bytes) << c.Name;
        }
    }
}

// The committed manifests describe the committed files, every one of them (a bake that forgot to rewrite
// them would make the game refuse its own resources).
TEST(BakedFiles, TheCommittedManifestsListEveryBakedFileAsItIs) {
    for (const char* folder : {"Backdrops", "Audio"}) {
        const std::filesystem::path dir = std::filesystem::path(QILUAN_TEST_RESOURCE_DIR) / folder;
        const auto manifest = ReadResourceBytes(dir / BakedFilesManifestName, 1u << 16);
        ASSERT_TRUE(manifest.has_value()) << dir;
        const std::string text(manifest->begin(), manifest->end());
        int files = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name == BakedFilesManifestName) {
                continue;
            }
            ++files;
            EXPECT_TRUE(FindBakedFileEntry(text, name).has_value()) << name << " is not in the manifest";
            EXPECT_EQ(CheckBakedFile(e.path(), 64u << 20), "") << name;
        }
        EXPECT_EQ(files, 6) << folder;
    }
}

} // namespace
