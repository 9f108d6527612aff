#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace Qiluan::Engine::UI;

// Fixed advances keep the expected lines obvious: CJK 10, Latin 5, space 3.
float FakeAdvance(char32_t c) {
    return c == U' ' ? 3.0f : (IsCjk(c) ? 10.0f : 5.0f);
}

std::vector<std::u32string> Lines(const std::u32string& text, float width,
                                  TextAnchor align = TextAnchor::UpperLeft) {
    TextLayoutSettings s;
    s.Width = width;
    s.Height = 1000;
    s.Alignment = align;
    s.LineHeight = 14;
    s.Ascender = 11;
    const auto r = LayoutText(text, s, FakeAdvance);
    std::vector<std::u32string> out;
    for (const auto& line : r.Lines) {
        std::u32string l;
        for (size_t i = 0; i < line.GlyphCount; ++i) {
            l.push_back(r.Glyphs[line.FirstGlyph + i].Codepoint);
        }
        out.push_back(l);
    }
    return out;
}

TEST(TextLayout, ChineseBreaksBetweenAnyCharactersButKeepsClosingPunctuation) {
    EXPECT_EQ(Lines(U"飞檐接云汉一转隔蓬莱", 50),
              (std::vector<std::u32string>{U"飞檐接云汉", U"一转隔蓬莱"}));
    // "，" may not start a line: the character before it moves down with it.
    EXPECT_EQ(Lines(U"飞檐接云汉，一转", 50), (std::vector<std::u32string>{U"飞檐接云", U"汉，一转"}));
    EXPECT_EQ(Lines(U"天机。", 20), (std::vector<std::u32string>{U"天", U"机。"}));
    // An opening bracket stays with what follows.
    EXPECT_EQ(Lines(U"甲乙丙（丁）", 40), (std::vector<std::u32string>{U"甲乙丙", U"（丁）"}));
}

TEST(TextLayout, LatinBreaksAtSpacesAndSplitsOverlongWords) {
    // "ab cd ef": 5+5+3+5+5 = 23 fits 25, adding " ef" would not.
    EXPECT_EQ(Lines(U"ab cd ef", 25), (std::vector<std::u32string>{U"abcd", U"ef"}));
    EXPECT_EQ(Lines(U"abcdefgh", 20), (std::vector<std::u32string>{U"abcd", U"efgh"}));
    // Mixed: a break is allowed between a Latin letter and a CJK character.
    EXPECT_EQ(Lines(U"TapTap天机", 35), (std::vector<std::u32string>{U"TapTap", U"天机"}));
    EXPECT_EQ(Lines(U"看激励视频领 3 步指引", 60).size(), 2u);
}

TEST(TextLayout, ExplicitBreaksAndNoWrap) {
    EXPECT_EQ(Lines(U"飞檐\n一转隔蓬莱", 1000), (std::vector<std::u32string>{U"飞檐", U"一转隔蓬莱"}));
    TextLayoutSettings s;
    s.Width = 10;
    s.Wrap = false;
    s.LineHeight = 14;
    EXPECT_EQ(LayoutText(U"一二三四", s, FakeAdvance).Lines.size(), 1u);
    EXPECT_EQ(LayoutText(U"", s, FakeAdvance).Lines.size(), 1u);
}

TEST(TextLayout, AlignmentPlacesLinesInTheRectangle) {
    TextLayoutSettings s;
    s.Width = 100;
    s.Height = 60;
    s.LineHeight = 20;
    s.Ascender = 15;
    struct Case {
        TextAnchor Align;
        float x, Baseline;
    };
    // One line "一二" is 20 wide and 20 high.
    for (const Case& c : {Case{TextAnchor::UpperLeft, 0, 15}, Case{TextAnchor::MiddleCenter, 40, 35},
                          Case{TextAnchor::LowerRight, 80, 55}, Case{TextAnchor::UpperCenter, 40, 15}}) {
        s.Alignment = c.Align;
        const auto r = LayoutText(U"一二", s, FakeAdvance);
        ASSERT_EQ(r.Glyphs.size(), 2u);
        EXPECT_FLOAT_EQ(r.Glyphs[0].x, c.x) << static_cast<int>(c.Align);
        EXPECT_FLOAT_EQ(r.Glyphs[0].Baseline, c.Baseline) << static_cast<int>(c.Align);
        EXPECT_FLOAT_EQ(r.Glyphs[1].x, c.x + 10);
    }
    // Line spacing spreads lines; truncation drops those below the rectangle.
    s.Alignment = TextAnchor::UpperLeft;
    s.LineSpacing = 1.5f;
    const auto two = LayoutText(U"一\n二", s, FakeAdvance);
    EXPECT_FLOAT_EQ(two.Glyphs[1].Baseline - two.Glyphs[0].Baseline, 30);
    s.LineSpacing = 1.0f;
    s.TruncateVertical = true;
    EXPECT_EQ(LayoutText(U"一\n二\n三\n四", s, FakeAdvance).Lines.size(), 3u);
}

TEST(TextLayout, PreferredWidthIgnoresWrappingAndTrailingSpaces) {
    EXPECT_FLOAT_EQ(PreferredTextWidth(U"0", FakeAdvance), 5);
    EXPECT_FLOAT_EQ(PreferredTextWidth(U"一二三 ", FakeAdvance), 30);
    EXPECT_FLOAT_EQ(PreferredTextWidth(U"一\n一二三四", FakeAdvance), 40);
    TextLayoutSettings s;
    s.Width = 15;
    s.LineHeight = 14;
    EXPECT_FLOAT_EQ(LayoutText(U"一二三四", s, FakeAdvance).PreferredWidth, 40);
}

TEST(TextLayout, Utf8DecodingReplacesBrokenBytes) {
    EXPECT_EQ(DecodeUtf8("绮 鸾"), U"绮 鸾");
    EXPECT_EQ(DecodeUtf8("a\xE7\xBB"), U"a\uFFFD\uFFFD");
    EXPECT_EQ(DecodeUtf8("\xFF"
                         "b"),
              U"\uFFFDb");
    // Well-formed bit patterns that are still not characters: overlong forms, surrogates, past U+10FFFF.
    const char* notCharacters[] = {"\xC0\xAF", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                   "\xF7\xBF\xBF\xBF"};
    for (const char* bytes : notCharacters) {
        const std::u32string decoded = DecodeUtf8(bytes);
        EXPECT_FALSE(decoded.empty()) << bytes;
        for (const char32_t c : decoded) {
            EXPECT_EQ(c, U'\uFFFD') << bytes;
        }
    }
    EXPECT_EQ(DecodeUtf8("\xF0\x9F\x8C\x99"), U"\U0001F319"); // the highest plane still decodes
}

class FontTest : public ::testing::Test {
protected:
    FontLibrary library{64, 256};
};

TEST_F(FontTest, FirstReallyInstalledFamilyWinsOverSubstitutes) {
    if (!library.FindInstalledFamily("Noto Serif CJK SC")) {
        GTEST_SKIP() << "Noto Serif CJK SC is not installed";
    }
    EXPECT_FALSE(library.FindInstalledFamily("STZhongsong").has_value());
    EXPECT_FALSE(library.FindInstalledFamily("serif").has_value());
    const auto font =
        library.LoadFirstInstalled({"STZhongsong", "KaiTi", "Noto Serif CJK SC", "Noto Sans CJK SC"}, 36);
    ASSERT_TRUE(font->HasFace());
    EXPECT_EQ(font->FamilyName(), "Noto Serif CJK SC");
    EXPECT_GT(font->Advance(U'绮', 36), 30.0f);
    EXPECT_GT(font->Metrics(36).LineHeight, 36.0f);
}

TEST_F(FontTest, NoInstalledFamilyFallsBackAndAtlasGrowsOnDemand) {
    const auto font = library.LoadFirstInstalled({"No Such Family 123"}, 36);
    ASSERT_NE(font, nullptr);
    // Advances stay usable even when no face exists at all.
    EXPECT_GT(font->Advance(U'云', 36), 0.0f);
    if (!font->HasFace()) {
        GTEST_SKIP() << "no fonts on this machine";
    }
    const int before = library.Atlas().GrowCount();
    const auto firstPage = library.Atlas().Page(0);
    const std::u32string poem = U"飞檐接云汉一转隔蓬莱绮鸾云阶天机指引序一二三四五六七八九";
    for (char32_t c : poem) {
        font->Glyph(c, 80);
    }
    // 64 px doubles up to a 256 px page, then further pages are added.
    EXPECT_GT(library.Atlas().GrowCount(), before);
    EXPECT_NE(library.Atlas().Page(0), firstPage);
    EXPECT_EQ(library.Atlas().Page(0)->Width(), 256);
    EXPECT_GT(library.Atlas().PageCount(), 1);
    // A glyph placed before growth keeps its pixels at the same place in the grown texture.
    const GlyphInfo& g = font->Glyph(U'飞', 80);
    ASSERT_GT(g.Region.width, 0);
    EXPECT_EQ(g.Region.page, 0);
    int ink = 0;
    const auto& tex = *font->AtlasTexture(g);
    for (int y = g.Region.y; y < g.Region.y + g.Region.height; ++y) {
        for (int x = g.Region.x; x < g.Region.x + g.Region.width; ++x) {
            ink += tex.Pixels()[(static_cast<size_t>(y) * tex.Width() + x) * 4 + 3] > 128 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 200);
    // One glyph each, plus the 36 px "云" measured above.
    EXPECT_EQ(font->CachedGlyphCount(), std::set<char32_t>(poem.begin(), poem.end()).size() + 1);
}

} // namespace
