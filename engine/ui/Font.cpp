#include "engine/ui/Font.h"

#include <algorithm>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Qiluan::Engine::UI {

struct FontSystemState {
    FT_Library Library = nullptr;
    GlyphAtlas Atlas;
    std::uint64_t GlyphGeneration = 0; // counts the atlas clears
    FontSystemState(int initial, int max) : Atlas(initial, max) {
        if (FT_Init_FreeType(&Library) != 0) {
            Library = nullptr;
        }
    }
    ~FontSystemState() {
        if (Library) {
            FT_Done_FreeType(Library);
        }
    }
    FontSystemState(const FontSystemState&) = delete;
    FontSystemState& operator=(const FontSystemState&) = delete;
};

namespace {

FT_Face AsFace(void* p) {
    return static_cast<FT_Face>(p);
}

// Whole 1/64 pixels make sizes exact cache keys: 16.5 pixels become 1056. The floor of 64 turns
// zero, negative and tiny sizes into one pixel.
int Size64(float pixelSize) {
    return std::max(64, static_cast<int>(std::lround(pixelSize * 64.0f)));
}

// Whether the face opens and has glyphs for the game's name (绮, 鸾): the same test for every platform's
// discovery. -1: the file does not open as a face.
int CoversChinese(FT_Library library, const FontFaceLocation& where) {
    FT_Face face = nullptr;
    if (!library || where.File.empty() ||
        FT_New_Face(library, where.File.c_str(), where.FaceIndex, &face) != 0) {
        return -1;
    }
    const bool covers = FT_Get_Char_Index(face, 0x7EEE) != 0 && FT_Get_Char_Index(face, 0x9E3E) != 0;
    FT_Done_Face(face);
    return covers ? 1 : 0;
}

} // namespace

// 0x2E80 is where the CJK radicals begin: at 20 pixels an 'A' advances 10 and a Chinese character
// 20.
float EstimatedAdvance(char32_t c, float pixelSize) {
    return c < 0x2E80 ? pixelSize * 0.5f : pixelSize;
}

// At 36 pixels this gives an ascender of 32, a descender of -9 and a line height of 47.
FontMetrics EstimatedMetrics(float pixelSize) {
    return {std::round(pixelSize * 0.88f), -std::round(pixelSize * 0.24f), std::round(pixelSize * 1.3f)};
}

Font::Font(std::shared_ptr<FontSystemState> system, std::string family, std::string file, int faceIndex,
           int defaultSize)
    : _system(std::move(system)), _family(std::move(family)), _file(std::move(file)),
      _defaultSize(defaultSize) {
    FT_Face face = nullptr;
    if (_system && _system->Library && !_file.empty() &&
        FT_New_Face(_system->Library, _file.c_str(), faceIndex, &face) == 0) {
        _face = face;
    }
}

Font::~Font() {
    if (_face) {
        FT_Done_Face(AsFace(_face));
    }
}

// A face has one active size, shared by Metrics and Glyph, so both must call this before they read
// from it. Size64 never returns the initial 0 of _currentSize, so the first call always sets a
// size.
void Font::SelectSize(int size64) {
    if (_face && size64 != _currentSize) {
        // At 72 dpi one point is one pixel, so this is the em size in 26.6 pixels.
        FT_Set_Char_Size(AsFace(_face), 0, size64, 72, 72);
        _currentSize = size64;
    }
}

FontMetrics Font::Metrics(float pixelSize) {
    const int size64 = Size64(pixelSize);
    if (auto it = _metrics.find(size64); it != _metrics.end()) {
        return it->second;
    }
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
    return _system ? _system->GlyphGeneration : 0;
}

const GlyphInfo& Font::Glyph(char32_t c, float pixelSize) {
    if (_system && _glyphGeneration != _system->GlyphGeneration) {
        // The atlas was cleared: every cached region points at glyphs that are gone.
        _glyphs.clear();
        _glyphGeneration = _system->GlyphGeneration;
    }
    const int size64 = Size64(pixelSize);
    const std::uint64_t key = (static_cast<std::uint64_t>(size64) << 32) | c;
    if (auto it = _glyphs.find(key); it != _glyphs.end()) {
        return it->second;
    }
    GlyphInfo info;
    if (!_face) {
        // No font at all: keep layout plausible.
        info.Advance = EstimatedAdvance(c, static_cast<float>(size64) / 64.0f);
        return _glyphs.emplace(key, info).first->second;
    }
    SelectSize(size64);
    FT_Face face = AsFace(_face);
    const FT_UInt index = FT_Get_Char_Index(face, c);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        info.Advance = static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
        info.Left = slot->bitmap_left;
        info.Top = slot->bitmap_top;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.width > 0 && bm.rows > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            if (auto region =
                    _system->Atlas.Allocate(static_cast<int>(bm.width), static_cast<int>(bm.rows))) {
                info.Region = *region;
                _system->Atlas.WriteCoverage(*region, bm.buffer, bm.pitch);
            }
        }
    }
    return _glyphs.emplace(key, info).first->second;
}

std::string Font::FaceFamilyName() const {
    if (!_face || !AsFace(_face)->family_name) {
        return {};
    }
    return AsFace(_face)->family_name;
}

bool Font::HasGlyph(char32_t c) const {
    return _face && FT_Get_Char_Index(AsFace(_face), c) != 0;
}

float Font::Advance(char32_t c, float pixelSize) {
    return Glyph(c, pixelSize).Advance;
}

const std::shared_ptr<::Qiluan::Engine::Texture>& Font::AtlasTexture(const GlyphInfo& glyph) const {
    return _system->Atlas.Page(glyph.Region.page);
}

FontLibrary::FontLibrary(int atlasInitialSize, int atlasPageSize, std::unique_ptr<FontDiscovery> discovery)
    : _system(std::make_shared<FontSystemState>(atlasInitialSize, atlasPageSize)),
      _discovery(discovery ? std::move(discovery) : MakeSystemFontDiscovery()) {}

FontLibrary::~FontLibrary() = default;

GlyphAtlas& FontLibrary::Atlas() {
    return _system->Atlas;
}

bool FontLibrary::TrimGlyphs(int maxPages) {
    if (_system->Atlas.PageCount() <= std::max(maxPages, 1)) {
        return false;
    }
    _system->Atlas.Clear();
    ++_system->GlyphGeneration;
    return true;
}

std::optional<FontFaceLocation> FontLibrary::FirstUsable(const std::vector<FontFaceLocation>& faces) const {
    // The discovery's order stands, except that a face covering Chinese beats one that does not.
    std::optional<FontFaceLocation> firstOpening;
    for (const auto& where : faces) {
        const int covers = CoversChinese(_system->Library, where);
        if (covers == 1) {
            return where;
        }
        if (covers == 0 && !firstOpening) {
            firstOpening = where;
        }
    }
    return firstOpening;
}

std::optional<FontFaceLocation> FontLibrary::FindInstalledFamily(const std::string& family) const {
    return FirstUsable(_discovery->FacesOfFamily(family));
}

namespace {

bool IsGenericFamily(const std::string& family) {
    return family == "serif" || family == "sans-serif" || family == "sans" || family == "monospace";
}

// Family names compare as fontconfig does: ignoring case and blanks.
std::string FoldFamily(const std::string& family) {
    std::string out;
    for (const char ch : family) {
        if (ch != ' ') {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
    }
    return out;
}

} // namespace

std::optional<FontFaceLocation> FontLibrary::ResolveFamily(const std::string& family) const {
    if (!IsGenericFamily(family)) {
        return FindInstalledFamily(family);
    }
    // A generic name counts only when the system's choice for it really draws Chinese.
    for (const auto& where : _discovery->GenericFamilyFaces(family)) {
        if (CoversChinese(_system->Library, where) == 1) {
            return where;
        }
    }
    return std::nullopt;
}

FontPtr FontLibrary::LoadVerified(const FontFaceLocation& where, bool generic, int defaultSize) {
    auto font = std::make_shared<Font>(_system, where.Family, where.File, where.FaceIndex, defaultSize);
    if (!font->HasFace()) {
        return nullptr;
    }
    if (!generic && FoldFamily(font->FaceFamilyName()) != FoldFamily(where.Family)) {
        return nullptr;
    }
    if (!font->HasGlyph(U'绮') || !font->HasGlyph(U'鸾')) {
        return nullptr;
    }
    return font;
}

FontPtr FontLibrary::LoadFirstInstalled(const std::vector<std::string>& families, int defaultSize) {
    for (const auto& family : families) {
        if (auto where = ResolveFamily(family)) {
            if (auto font = LoadVerified(*where, IsGenericFamily(family), defaultSize)) {
                return font;
            }
        }
    }
    // Built-in fallback: whatever the system would use for Chinese text.
    if (auto where = FirstUsable(_discovery->DefaultChineseFaces())) {
        auto font =
            std::make_shared<Font>(_system, where->Family, where->File, where->FaceIndex, defaultSize);
        if (font->HasFace()) {
            return font;
        }
    }
    if (!_warnedNoFont) {
        _warnedNoFont = true;
        const std::string message = "[UI] no font found through " + _discovery->Describe() +
                                    ": text keeps its layout but is not drawn";
        if (_warn) {
            _warn(message);
        } else {
            std::fprintf(stderr, "%s\n", message.c_str());
        }
    }
    return std::make_shared<Font>(_system, std::string{}, std::string{}, 0, defaultSize);
}

// A file that cannot be opened still gives a font, only without a face.
FontPtr FontLibrary::LoadFile(const std::string& file, int faceIndex, int defaultSize) {
    return std::make_shared<Font>(_system, std::string{}, file, faceIndex, defaultSize);
}

} // namespace Qiluan::Engine::UI
