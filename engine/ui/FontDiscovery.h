// Where the operating system keeps its font files: fontconfig on desktop Linux, the system font list
// (/system/etc/fonts.xml) on Android. FontLibrary asks one of these and makes the same choices on both.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Qiluan::Engine::UI {

// Where an installed family lives on disk.
struct FontFaceLocation {
    std::string Family;
    std::string File;
    int FaceIndex = 0;
};

class FontDiscovery {
public:
    virtual ~FontDiscovery() = default;
    // The faces of exactly this family (never a substitute), best first: regular weight, upright, and (where
    // the backend can tell) covering Chinese. Empty when the family is not installed.
    virtual std::vector<FontFaceLocation> FacesOfFamily(const std::string& family) const = 0;
    // The system's choice for Simplified Chinese text under a generic name ("serif", "sans-serif", "sans",
    // "monospace"), best first.
    virtual std::vector<FontFaceLocation> GenericFamilyFaces(const std::string& generic) const = 0;
    // What the system itself would use for Simplified Chinese text, best first.
    virtual std::vector<FontFaceLocation> DefaultChineseFaces() const = 0;
    // "fontconfig", "Android font list /system/etc/fonts.xml": for messages.
    virtual std::string Describe() const = 0;
};

// The discovery of the platform this was built for.
std::unique_ptr<FontDiscovery> MakeSystemFontDiscovery();
#ifndef __ANDROID__
std::unique_ptr<FontDiscovery> MakeFontconfigDiscovery();
#endif

// ---- Android's system font list ----

struct SystemFontFile {
    std::string File; // as written, relative to the font directory
    int Index = 0;    // face inside a collection (.ttc)
    int Weight = 400;
    bool Italic = false;
    std::string FallbackFor; // "serif" on the serif variant of a fallback family
};

struct SystemFontFamily {
    std::string Name; // empty for fallback families, which carry a language instead
    std::string Lang; // "zh-Hans", "ja", "und-Zsye"...
    std::vector<SystemFontFile> Fonts;
};

struct SystemFontAlias {
    std::string Name;
    std::string To;
};

struct SystemFontList {
    std::vector<SystemFontFamily> Families;
    std::vector<SystemFontAlias> Aliases;
    std::string Error; // empty when the whole text was understood
};

// Reads fonts.xml (Android 5 and later): <familyset> of <family name|lang> of <font weight style index>file
// </font>, and <alias name to>. Unknown elements are skipped; malformed markup sets `error` and keeps what
// was read before it.
SystemFontList ParseAndroidFontsXml(std::string_view xml);

// Font discovery from a fonts.xml and its font directory (on a phone /system/etc/fonts.xml and
// /system/fonts). A family is found by name, or (fallback families are unnamed) by its file name: "Noto
// Serif CJK SC" is the Simplified Chinese face of NotoSerifCJK-*.ttc. With no usable list, the known CJK
// files of the directory are the default faces.
std::unique_ptr<FontDiscovery>
MakeAndroidFontDiscovery(std::filesystem::path fontsXml = "/system/etc/fonts.xml",
                         std::filesystem::path fontDir = "/system/fonts");

} // namespace Qiluan::Engine::UI
