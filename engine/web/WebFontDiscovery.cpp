// The browser has no font files to offer a page: the game carries its own, the desktop's Chinese face cut
// to the characters the game's strings use (web/cut-font), packed into the page's file system. Every
// family and generic name the game asks for that this face answers to finds it.
#include "engine/ui/FontDiscovery.h"

#include <cctype>

namespace Qiluan::Engine::UI {

namespace {

constexpr const char* BundledFamily = "Noto Serif CJK SC";
constexpr const char* BundledFile = "/fonts/NotoSerifCJKsc-Qiluan.otf";

// Compared as fontconfig compares family names: ignoring case and blanks.
std::string Fold(const std::string& family) {
    std::string out;
    for (const char ch : family) {
        if (ch != ' ') {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
    }
    return out;
}

class BundledFontDiscovery final : public FontDiscovery {
public:
    std::vector<FontFaceLocation> FacesOfFamily(const std::string& family) const override {
        if (Fold(family) != Fold(BundledFamily)) {
            return {};
        }
        return {Bundled()};
    }
    std::vector<FontFaceLocation> GenericFamilyFaces(const std::string& generic) const override {
        // A serif face: the game's serif and sans-serif wishes both end at it, as on a desktop that has
        // only this one Chinese face.
        (void)generic;
        return {Bundled()};
    }
    std::vector<FontFaceLocation> DefaultChineseFaces() const override { return {Bundled()}; }
    std::string Describe() const override { return std::string("the page's own font ") + BundledFile; }

private:
    static FontFaceLocation Bundled() { return {BundledFamily, BundledFile, 0}; }
};

} // namespace

std::unique_ptr<FontDiscovery> MakeSystemFontDiscovery() {
    return std::make_unique<BundledFontDiscovery>();
}

} // namespace Qiluan::Engine::UI
