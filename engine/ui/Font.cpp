#include "engine/ui/Font.h"

#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace Qiluan::Engine::UI {

namespace {
// Fontconfig is process-global: initialise it with the first font system and release it with the last, so
// nothing it cached outlives the fonts.
int FontconfigUsers = 0;
} // namespace

struct FontSystemState {
    FT_Library library = nullptr;
    GlyphAtlas atlas;
    std::uint64_t glyphGeneration = 0; // counts the atlas clears
    FontSystemState(int initial, int max) : atlas(initial, max) {
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
        if (FontconfigUsers++ == 0)
            FcInit();
    }
    ~FontSystemState() {
        if (library)
            FT_Done_FreeType(library);
        if (--FontconfigUsers == 0)
            FcFini();
    }
    FontSystemState(const FontSystemState&) = delete;
    FontSystemState& operator=(const FontSystemState&) = delete;
};

namespace {

FT_Face AsFace(void* p) {
    return static_cast<FT_Face>(p);
}

int Size64(float pixelSize) {
    return std::max(64, static_cast<int>(std::lround(pixelSize * 64.0f)));
}

// RAII for fontconfig objects.
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* p) const { FcObjectSetDestroy(p); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* p) const { FcFontSetDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

std::string GetString(FcPattern* p, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(p, object, 0, &value) == FcResultMatch && value)
        return reinterpret_cast<const char*>(value);
    return {};
}

int GetInt(FcPattern* p, const char* object, int fallback) {
    int value = fallback;
    FcPatternGetInteger(p, object, 0, &value);
    return value;
}

bool CoversChinese(FcPattern* p) {
    FcCharSet* cs = nullptr;
    if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) != FcResultMatch || !cs)
        return false;
    return FcCharSetHasChar(cs, 0x7EEE) && FcCharSetHasChar(cs, 0x9E3E); // 绮, 鸾
}

} // namespace

float EstimatedAdvance(char32_t c, float pixelSize) {
    return c < 0x2E80 ? pixelSize * 0.5f : pixelSize;
}

FontMetrics EstimatedMetrics(float pixelSize) {
    return {std::round(pixelSize * 0.88f), -std::round(pixelSize * 0.24f), std::round(pixelSize * 1.3f)};
}

Font::Font(std::shared_ptr<FontSystemState> system, std::string family, std::string file, int faceIndex,
           int defaultSize)
    : _system(std::move(system)), _family(std::move(family)), _file(std::move(file)),
      _defaultSize(defaultSize) {
    FT_Face face = nullptr;
    if (_system && _system->library && !_file.empty() &&
        FT_New_Face(_system->library, _file.c_str(), faceIndex, &face) == 0)
        _face = face;
}

Font::~Font() {
    if (_face)
        FT_Done_Face(AsFace(_face));
}

void Font::SelectSize(int size64) {
    if (_face && size64 != _currentSize) {
        // At 72 dpi one point is one pixel, so this is the em size in 26.6 pixels.
        FT_Set_Char_Size(AsFace(_face), 0, size64, 72, 72);
        _currentSize = size64;
    }
}

FontMetrics Font::Metrics(float pixelSize) {
    const int size64 = Size64(pixelSize);
    if (auto it = _metrics.find(size64); it != _metrics.end())
        return it->second;
    FontMetrics m;
    if (_face) {
        SelectSize(size64);
        const FT_Size_Metrics& sm = AsFace(_face)->size->metrics;
        m = {static_cast<float>(sm.ascender) / 64.0f, static_cast<float>(sm.descender) / 64.0f,
             static_cast<float>(sm.height) / 64.0f};
    } else {
        m = EstimatedMetrics(static_cast<float>(size64) / 64.0f);
    }
    _metrics.emplace(size64, m);
    return m;
}

std::uint64_t Font::GlyphGeneration() const {
    return _system ? _system->glyphGeneration : 0;
}

const GlyphInfo& Font::Glyph(char32_t c, float pixelSize) {
    if (_system && _glyphGeneration != _system->glyphGeneration) {
        // The atlas was cleared: every cached region points at glyphs that are gone.
        _glyphs.clear();
        _glyphGeneration = _system->glyphGeneration;
    }
    const int size64 = Size64(pixelSize);
    const std::uint64_t key = (static_cast<std::uint64_t>(size64) << 32) | c;
    if (auto it = _glyphs.find(key); it != _glyphs.end())
        return it->second;
    GlyphInfo info;
    if (!_face) {
        // No font at all: keep layout plausible.
        info.advance = EstimatedAdvance(c, static_cast<float>(size64) / 64.0f);
        return _glyphs.emplace(key, info).first->second;
    }
    SelectSize(size64);
    FT_Face face = AsFace(_face);
    const FT_UInt index = FT_Get_Char_Index(face, c);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        info.advance = static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
        info.left = slot->bitmap_left;
        info.top = slot->bitmap_top;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.width > 0 && bm.rows > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            if (auto region =
                    _system->atlas.Allocate(static_cast<int>(bm.width), static_cast<int>(bm.rows))) {
                info.region = *region;
                _system->atlas.WriteCoverage(*region, bm.buffer, bm.pitch);
            }
        }
    }
    return _glyphs.emplace(key, info).first->second;
}

std::string Font::FaceFamilyName() const {
    if (!_face || !AsFace(_face)->family_name)
        return {};
    return AsFace(_face)->family_name;
}

bool Font::HasGlyph(char32_t c) const {
    return _face && FT_Get_Char_Index(AsFace(_face), c) != 0;
}

float Font::Advance(char32_t c, float pixelSize) {
    return Glyph(c, pixelSize).advance;
}

const std::shared_ptr<::Qiluan::Engine::Texture>& Font::AtlasTexture(const GlyphInfo& glyph) const {
    return _system->atlas.Page(glyph.region.page);
}

FontLibrary::FontLibrary(int atlasInitialSize, int atlasPageSize)
    : _system(std::make_shared<FontSystemState>(atlasInitialSize, atlasPageSize)) {}

FontLibrary::~FontLibrary() = default;

GlyphAtlas& FontLibrary::Atlas() {
    return _system->atlas;
}

bool FontLibrary::TrimGlyphs(int maxPages) {
    if (_system->atlas.PageCount() <= std::max(maxPages, 1)) {
        return false;
    }
    _system->atlas.Clear();
    ++_system->glyphGeneration;
    return true;
}

std::optional<FontFaceLocation> FontLibrary::FindInstalledFamily(const std::string& family) const {
    // FcFontList never substitutes, unlike FcFontMatch, so an absent family really yields nothing.
    PatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
        FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_CHARSET, FC_SLANT, nullptr));
    std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!set)
        return std::nullopt;
    FcPattern* best = nullptr;
    int bestScore = 1 << 30;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        if (GetString(p, FC_FILE).empty())
            continue;
        int score = std::abs(GetInt(p, FC_WEIGHT, FC_WEIGHT_REGULAR) - FC_WEIGHT_REGULAR);
        score += GetInt(p, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN ? 1000 : 0;
        score += CoversChinese(p) ? 0 : 10000;
        if (score < bestScore) {
            bestScore = score;
            best = p;
        }
    }
    if (!best)
        return std::nullopt;
    return FontFaceLocation{family, GetString(best, FC_FILE), GetInt(best, FC_INDEX, 0)};
}

namespace {

bool IsGenericFamily(const std::string& family) {
    return family == "serif" || family == "sans-serif" || family == "sans" || family == "monospace";
}

// Family names compare as fontconfig does: ignoring case and blanks.
std::string FoldFamily(const std::string& family) {
    std::string out;
    for (const char ch : family)
        if (ch != ' ')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

} // namespace

std::optional<FontFaceLocation> FontLibrary::ResolveFamily(const std::string& family) const {
    if (!IsGenericFamily(family))
        return FindInstalledFamily(family);
    const std::string query = family + ":lang=zh-cn";
    PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>(query.c_str())));
    if (!pattern)
        return std::nullopt;
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match || result != FcResultMatch || !CoversChinese(match.get()) ||
        GetString(match.get(), FC_FILE).empty())
        return std::nullopt;
    return FontFaceLocation{GetString(match.get(), FC_FAMILY), GetString(match.get(), FC_FILE),
                            GetInt(match.get(), FC_INDEX, 0)};
}

FontPtr FontLibrary::LoadVerified(const FontFaceLocation& where, bool generic, int defaultSize) {
    auto font = std::make_shared<Font>(_system, where.family, where.file, where.faceIndex, defaultSize);
    if (!font->HasFace())
        return nullptr;
    if (!generic && FoldFamily(font->FaceFamilyName()) != FoldFamily(where.family))
        return nullptr;
    if (!font->HasGlyph(U'绮') || !font->HasGlyph(U'鸾'))
        return nullptr;
    return font;
}

FontPtr FontLibrary::LoadFirstInstalled(const std::vector<std::string>& families, int defaultSize) {
    for (const auto& family : families)
        if (auto where = ResolveFamily(family))
            if (auto font = LoadVerified(*where, IsGenericFamily(family), defaultSize))
                return font;
    // Built-in fallback: whatever the system would use for Chinese sans-serif text.
    PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn")));
    if (pattern) {
        FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
        if (match && result == FcResultMatch) {
            auto font = std::make_shared<Font>(_system, GetString(match.get(), FC_FAMILY),
                                               GetString(match.get(), FC_FILE),
                                               GetInt(match.get(), FC_INDEX, 0), defaultSize);
            if (font->HasFace())
                return font;
        }
    }
    return std::make_shared<Font>(_system, std::string{}, std::string{}, 0, defaultSize);
}

FontPtr FontLibrary::LoadFile(const std::string& file, int faceIndex, int defaultSize) {
    return std::make_shared<Font>(_system, std::string{}, file, faceIndex, defaultSize);
}

} // namespace Qiluan::Engine::UI
