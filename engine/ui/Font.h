// Operating-system fonts for UI text: the platform's font discovery (fontconfig, Android's font list) finds
// the face, FreeType rasterises glyphs on demand into a shared, growing glyph atlas at the exact pixel size
// they are drawn at.
#pragma once

#include "engine/ui/FontDiscovery.h"
#include "engine/ui/GlyphAtlas.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Qiluan::Engine::UI {

struct GlyphInfo {
    float Advance = 0.0f; // pixels, unhinted
    int Left = 0;         // bitmap offset from the pen position
    int Top = 0;          // bitmap top above the baseline
    AtlasRegion Region;   // empty for blank glyphs (spaces) or glyphs that did not fit
};

struct FontMetrics {
    float Ascender = 0.0f;
    float Descender = 0.0f; // negative, below the baseline
    float LineHeight = 0.0f;
};

// Stand-ins when there is no face to ask: CJK glyphs square, Latin half width, typical line metrics.
float EstimatedAdvance(char32_t c, float pixelSize);
FontMetrics EstimatedMetrics(float pixelSize);

struct FontSystemState; // FreeType library and the glyph atlas, shared by every font

class Font {
public:
    Font(std::shared_ptr<FontSystemState> system, std::string family, std::string file, int faceIndex,
         int defaultSize);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& FamilyName() const { return _family; }
    const std::string& FilePath() const { return _file; }
    int DefaultSize() const { return _defaultSize; }
    // False when no face could be opened: text still lays out (with estimated advances) but draws nothing.
    bool HasFace() const { return _face != nullptr; }
    // The family the opened face calls itself (FreeType's name table), empty without a face.
    std::string FaceFamilyName() const;
    // Whether the face has a real glyph (not the missing-glyph box) for the character.
    bool HasGlyph(char32_t c) const;

    // Sizes are em sizes in (possibly fractional) pixels, resolved to 1/64 pixel.
    FontMetrics Metrics(float pixelSize);
    // Unhinted advance, so a text keeps its proportions (and line breaks) at every canvas scale.
    float Advance(char32_t c, float pixelSize);
    // Rasterises the glyph into the atlas on first use.
    const GlyphInfo& Glyph(char32_t c, float pixelSize);
    // The atlas page texture a glyph lives on.
    const std::shared_ptr<::Qiluan::Engine::Texture>& AtlasTexture(const GlyphInfo& glyph) const;
    std::size_t CachedGlyphCount() const { return _glyphs.size(); }
    // Changes whenever the shared atlas was cleared: laid-out text must rasterise its glyphs again.
    std::uint64_t GlyphGeneration() const;

private:
    void SelectSize(int size64);

    std::shared_ptr<FontSystemState> _system;
    std::string _family;
    std::string _file;
    int _defaultSize = 36;
    void* _face = nullptr; // FT_Face, owned
    int _currentSize = 0;
    std::unordered_map<std::uint64_t, GlyphInfo> _glyphs;
    std::uint64_t _glyphGeneration = 0; // of the atlas the cached glyphs live in
    std::unordered_map<int, FontMetrics> _metrics;
};

using FontPtr = std::shared_ptr<Font>;

class FontLibrary {
public:
    // Finds faces through `discovery` (the platform's own when null).
    explicit FontLibrary(int atlasInitialSize = 512, int atlasPageSize = 1024,
                         std::unique_ptr<FontDiscovery> discovery = nullptr);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The installed face of exactly this family (never a substitute), preferring the regular weight and a
    // face that covers Chinese (checked in the font file itself); empty when the family is not installed.
    std::optional<FontFaceLocation> FindInstalledFamily(const std::string& family) const;
    // A named family as FindInstalledFamily; a generic name ("serif", "sans-serif", "monospace") as the
    // system's choice for Chinese text, only when that face really covers Chinese.
    std::optional<FontFaceLocation> ResolveFamily(const std::string& family) const;
    // Opens a resolved location and checks it is what was asked for: the face opens, calls itself by the
    // requested family (generic names excepted) and draws Chinese. Null when any check fails.
    FontPtr LoadVerified(const FontFaceLocation& where, bool generic, int defaultSize);
    // First family of the list that resolves and passes LoadVerified wins; otherwise the system's default
    // face for Chinese text; with no fonts at all, a font without a face, and a warning (once per library)
    // on stderr or to the sink given to SetWarningSink.
    FontPtr LoadFirstInstalled(const std::vector<std::string>& families, int defaultSize);
    void SetWarningSink(std::function<void(const std::string&)> sink) { _warn = std::move(sink); }
    FontPtr LoadFile(const std::string& file, int faceIndex, int defaultSize);

    GlyphAtlas& Atlas();
    // Glyphs are kept per exact pixel size, so every new canvas scale (a window being resized) adds more.
    // Past `maxPages` atlas pages everything is forgotten and the text on screen rasterises afresh; true
    // when that happened. Call between frames, never while a draw list is being built.
    bool TrimGlyphs(int maxPages);

private:
    std::optional<FontFaceLocation> FirstUsable(const std::vector<FontFaceLocation>& faces) const;

    std::shared_ptr<FontSystemState> _system;
    std::unique_ptr<FontDiscovery> _discovery;
    std::function<void(const std::string&)> _warn;
    bool _warnedNoFont = false;
};

} // namespace Qiluan::Engine::UI
