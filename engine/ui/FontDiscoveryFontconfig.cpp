// Desktop Linux: fontconfig's view of the installed fonts.
#ifndef __ANDROID__

#include "engine/ui/FontDiscovery.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>

namespace Qiluan::Engine::UI {

namespace {

// Fontconfig is process-global: initialise it with the first user and release it with the last, so nothing it
// cached outlives the fonts.
int FontconfigUsers = 0;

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
    if (FcPatternGetString(p, object, 0, &value) == FcResultMatch && value) {
        return reinterpret_cast<const char*>(value);
    }
    return {};
}

int GetInt(FcPattern* p, const char* object, int fallback) {
    int value = fallback;
    FcPatternGetInteger(p, object, 0, &value);
    return value;
}

bool CoversChinese(FcPattern* p) {
    FcCharSet* cs = nullptr;
    if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) {
        return false;
    }
    return FcCharSetHasChar(cs, 0x7EEE) && FcCharSetHasChar(cs, 0x9E3E); // 绮, 鸾
}

class FontconfigDiscovery final : public FontDiscovery {
public:
    FontconfigDiscovery() {
        if (FontconfigUsers++ == 0) {
            FcInit();
        }
    }
    ~FontconfigDiscovery() override {
        if (--FontconfigUsers == 0) {
            FcFini();
        }
    }
    FontconfigDiscovery(const FontconfigDiscovery&) = delete;
    FontconfigDiscovery& operator=(const FontconfigDiscovery&) = delete;

    std::vector<FontFaceLocation> FacesOfFamily(const std::string& family) const override {
        // FcFontList never substitutes, unlike FcFontMatch, so an absent family really yields nothing.
        PatternPtr pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
            FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_CHARSET, FC_SLANT, nullptr));
        std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontList(nullptr, pattern.get(), objects.get()));
        std::vector<std::pair<int, FontFaceLocation>> scored;
        if (!set) {
            return {};
        }
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            std::string file = GetString(p, FC_FILE);
            if (file.empty()) {
                continue;
            }
            int score = std::abs(GetInt(p, FC_WEIGHT, FC_WEIGHT_REGULAR) - FC_WEIGHT_REGULAR);
            score += GetInt(p, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN ? 1000 : 0;
            score += CoversChinese(p) ? 0 : 10000;
            scored.push_back({score, FontFaceLocation{family, std::move(file), GetInt(p, FC_INDEX, 0)}});
        }
        std::stable_sort(scored.begin(), scored.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<FontFaceLocation> faces;
        for (auto& s : scored) {
            faces.push_back(std::move(s.second));
        }
        return faces;
    }

    std::vector<FontFaceLocation> GenericFamilyFaces(const std::string& generic) const override {
        return Match(generic + ":lang=zh-cn");
    }

    std::vector<FontFaceLocation> DefaultChineseFaces() const override {
        return Match("sans-serif:lang=zh-cn");
    }

    std::string Describe() const override { return "fontconfig"; }

private:
    // What fontconfig picks for a pattern (with its usual substitutions).
    static std::vector<FontFaceLocation> Match(const std::string& query) {
        PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>(query.c_str())));
        if (!pattern) {
            return {};
        }
        FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
        if (!match || result != FcResultMatch || GetString(match.get(), FC_FILE).empty()) {
            return {};
        }
        return {FontFaceLocation{GetString(match.get(), FC_FAMILY), GetString(match.get(), FC_FILE),
                                 GetInt(match.get(), FC_INDEX, 0)}};
    }
};

} // namespace

std::unique_ptr<FontDiscovery> MakeFontconfigDiscovery() {
    return std::make_unique<FontconfigDiscovery>();
}

std::unique_ptr<FontDiscovery> MakeSystemFontDiscovery() {
    return MakeFontconfigDiscovery();
}

} // namespace Qiluan::Engine::UI

#endif // __ANDROID__
