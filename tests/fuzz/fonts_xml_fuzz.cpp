// Android's system font list (/system/etc/fonts.xml): any text parses into families and aliases, or says
// what was wrong, without fault.
#include "engine/ui/FontDiscovery.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace Qiluan::Engine::UI;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SystemFontList list =
        ParseAndroidFontsXml(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& family : list.Families) {
        for (const auto& font : family.Fonts) {
            if (font.File.empty() || font.Index < 0 || font.Weight < 0) {
                std::abort();
            }
        }
    }
    return 0;
}
