// Font discovery on both platforms: Android's fonts.xml read from a sample list, the Android search run
// against a stand-in /system/fonts made of this machine's fonts, and the same choices as fontconfig.
#include "engine/ui/Font.h"
#include "engine/ui/FontDiscovery.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

using namespace Qiluan::Engine::UI;
namespace fs = std::filesystem;

const fs::path SampleXml = fs::path(QILUAN_UI_TEST_DATA_DIR) / "fonts.xml";
const fs::path InstalledSerifCjk = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc";
const fs::path InstalledSansCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const fs::path InstalledLatin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(AndroidFontsXml, ReadsFamiliesFontsAndAliases) {
    const SystemFontList list = ParseAndroidFontsXml(ReadAll(SampleXml));
    EXPECT_EQ(list.Error, "");
    ASSERT_EQ(list.Families.size(), 9u);
    const SystemFontFamily& sans = list.Families[0];
    EXPECT_EQ(sans.Name, "sans-serif");
    ASSERT_EQ(sans.Fonts.size(), 4u);
    // The file name is the text before the <axis> children.
    EXPECT_EQ(sans.Fonts[0].File, "Roboto-Regular.ttf");
    EXPECT_EQ(sans.Fonts[0].Weight, 100);
    EXPECT_TRUE(sans.Fonts[2].Italic);
    EXPECT_EQ(sans.Fonts[2].File, "Roboto-Italic.ttf");

    const SystemFontFamily& hans = list.Families[4];
    EXPECT_EQ(hans.Name, "");
    EXPECT_EQ(hans.Lang, "zh-Hans");
    ASSERT_EQ(hans.Fonts.size(), 2u);
    EXPECT_EQ(hans.Fonts[0].File, "NotoSansCJK-Regular.ttc");
    EXPECT_EQ(hans.Fonts[0].Index, 2);
    EXPECT_EQ(hans.Fonts[1].FallbackFor, "serif");
    EXPECT_EQ(list.Families[5].Lang, "zh-Hant,zh-Bopo");

    ASSERT_EQ(list.Aliases.size(), 4u);
    EXPECT_EQ(list.Aliases[1].Name, "arial");
    EXPECT_EQ(list.Aliases[1].To, "sans-serif");
}

TEST(AndroidFontsXml, DamagedListsSayWhyAndKeepWhatCameBefore) {
    struct Case {
        const char* Text;
        size_t Families; // read before the damage
    };
    const Case cases[] = {
        {"", 0},
        {"<html><body>not a font list</body></html>", 0},
        {"<familyset><family name=\"a\"><font weight=\"400\">A.ttf</font></family><family name=\"b", 1},
        {"<familyset><family name=a><font>A.ttf</font></family></familyset>", 0},
        {"<familyset><!-- never closed <family name=\"a\"/>", 0},
        {"<familyset><family name=\"a\"><font weight=\"400\">A.ttf</font></family><", 1},
        {"<familyset><family name=\"a\"><font weight=\"x\" index=\"-3\">A.ttf</font></family></familyset>",
         1},
    };
    for (const Case& c : cases) {
        const SystemFontList list = ParseAndroidFontsXml(c.Text);
        EXPECT_EQ(list.Families.size(), c.Families) << c.Text;
        if (c.Families == 1 && std::string_view(c.Text).find("weight=\"x\"") != std::string_view::npos) {
            // Bad numbers fall back to the defaults; the list itself is sound.
            EXPECT_EQ(list.Error, "");
            EXPECT_EQ(list.Families[0].Fonts.at(0).Weight, 400);
            EXPECT_EQ(list.Families[0].Fonts.at(0).Index, 0);
        } else {
            EXPECT_NE(list.Error, "") << c.Text;
        }
    }
}

// A stand-in /system: the sample list and a font directory of links to this machine's font files.
class AndroidFontSearch : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& f : {InstalledSerifCjk, InstalledSansCjk, InstalledLatin}) {
            if (!fs::exists(f)) {
                GTEST_SKIP() << f << " is not installed";
            }
        }
        _dir.emplace("fonts");
        _root = _dir->Path();
        fs::create_directories(FontDir());
    }
    void TearDown() override { _dir.reset(); }
    fs::path FontDir() const { return _root / "system" / "fonts"; }
    void Link(const fs::path& target, const char* name) const {
        fs::create_symlink(target, FontDir() / name);
    }
    void LinkPhoneFonts() const {
        Link(InstalledSerifCjk, "NotoSerifCJK-Regular.ttc");
        Link(InstalledSansCjk, "NotoSansCJK-Regular.ttc");
        Link(InstalledLatin, "Roboto-Regular.ttf");
    }
    FontLibrary Library(const fs::path& xml) const {
        return FontLibrary(64, 256, MakeAndroidFontDiscovery(xml, FontDir()));
    }

    std::optional<Qiluan::TestSupport::TempDir> _dir;
    fs::path _root;
};

TEST_F(AndroidFontSearch, FamiliesAreFoundByNameOrByTheirFilesLanguageFace) {
    LinkPhoneFonts();
    FontLibrary library = Library(SampleXml);
    struct Case {
        const char* Family;
        const char* File; // empty: not installed
        int Index;
    };
    const Case cases[] = {
        {"Noto Serif CJK SC", "NotoSerifCJK-Regular.ttc", 2},
        {"Noto Sans CJK TC", "NotoSansCJK-Regular.ttc", 3},
        {"Noto Sans CJK JP", "NotoSansCJK-Regular.ttc", 0},
        {"Noto Sans CJK", "NotoSansCJK-Regular.ttc", 2},  // no region: the Simplified Chinese face
        {"sans-serif", "Roboto-Regular.ttf", 0},          // regular weight, not the thin one listed first
        {"Arial", "Roboto-Regular.ttf", 0},               // through the alias
        {"mixed-coverage", "NotoSansCJK-Regular.ttc", 2}, // the face that covers Chinese wins over the weight
        {"serif", "", 0},                                 // listed, but its files are not on this phone
        {"STZhongsong", "", 0},
        {"Noto Serif CJK HK", "", 0}, // no such language entry in the list
    };
    for (const Case& c : cases) {
        const auto where = library.FindInstalledFamily(c.Family);
        if (*c.File == '\0') {
            EXPECT_FALSE(where.has_value()) << c.Family << " -> " << (where ? where->File : "");
            continue;
        }
        ASSERT_TRUE(where.has_value()) << c.Family;
        EXPECT_EQ(where->File, (FontDir() / c.File).string()) << c.Family;
        EXPECT_EQ(where->FaceIndex, c.Index) << c.Family;
        EXPECT_EQ(where->Family, c.Family);
    }
}

TEST_F(AndroidFontSearch, PicksTheSameFamilyAsFontconfigFromTheSamePreferenceList) {
    LinkPhoneFonts();
    const std::vector<std::string> preferred = {"STZhongsong",      "KaiTi", "Noto Serif CJK SC",
                                                "Noto Sans CJK SC", "serif", "sans-serif"};
    FontLibrary android = Library(SampleXml);
    FontLibrary desktop(64, 256);
    const auto a = android.LoadFirstInstalled(preferred, 36);
    ASSERT_TRUE(a->HasFace());
    EXPECT_EQ(a->FamilyName(), "Noto Serif CJK SC");
    EXPECT_EQ(a->FilePath(), (FontDir() / "NotoSerifCJK-Regular.ttc").string());
    EXPECT_GT(a->Advance(U'绮', 36), 30.0f);
    const auto d = desktop.LoadFirstInstalled(preferred, 36);
    if (d->FamilyName() == "Noto Serif CJK SC") {
        // The same face on both: the glyphs measure alike.
        EXPECT_FLOAT_EQ(a->Advance(U'鸾', 36), d->Advance(U'鸾', 36));
        EXPECT_FLOAT_EQ(a->Metrics(36).LineHeight, d->Metrics(36).LineHeight);
    }
}

TEST_F(AndroidFontSearch, WithoutAFontListTheKnownChineseFilesServe) {
    Link(InstalledSansCjk, "DroidSansFallbackFull.ttf");
    FontLibrary library = Library(_root / "system" / "etc" / "fonts.xml"); // absent
    std::vector<std::string> warnings;
    library.SetWarningSink([&](const std::string& m) { warnings.push_back(m); });
    const auto font = library.LoadFirstInstalled({"Noto Serif CJK SC"}, 36);
    ASSERT_TRUE(font->HasFace());
    EXPECT_EQ(font->FilePath(), (FontDir() / "DroidSansFallbackFull.ttf").string());
    EXPECT_GT(font->Advance(U'鸾', 36), 30.0f);
    EXPECT_TRUE(warnings.empty()) << "a fallback face is no reason to complain";
}

TEST_F(AndroidFontSearch, NoFontAtAllIsSaidOnceAndTextStillLaysOut) {
    FontLibrary library = Library(_root / "system" / "etc" / "fonts.xml");
    std::vector<std::string> warnings;
    library.SetWarningSink([&](const std::string& m) { warnings.push_back(m); });
    const auto first = library.LoadFirstInstalled({"Noto Serif CJK SC", "sans-serif"}, 36);
    const auto second = library.LoadFirstInstalled({"Noto Sans CJK SC"}, 24);
    EXPECT_FALSE(first->HasFace());
    EXPECT_FALSE(second->HasFace());
    EXPECT_GT(first->Advance(U'云', 36), 0.0f);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no font found"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("cannot read"), std::string::npos) << "says where it looked: " << warnings[0];
}

} // namespace
