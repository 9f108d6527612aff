#include "ui/TangUiFonts.h"

namespace Qiluan::UI {

const std::vector<std::string>& ChineseFontPreferences() {
    static const std::vector<std::string> families = {"STZhongsong",
                                                      "STSong",
                                                      "STKaiti",
                                                      "KaiTi",
                                                      "SimSun",
                                                      "Noto Serif CJK SC",
                                                      "Noto Sans CJK SC",
                                                      "Noto Serif CJK",
                                                      "Noto Sans CJK",
                                                      "Source Han Serif CN",
                                                      "Microsoft YaHei",
                                                      "DroidSansFallback",
                                                      "serif",
                                                      "sans-serif"};
    return families;
}

Engine::UI::FontPtr LoadChineseCalligraphyFont(Engine::UI::FontLibrary& fonts) {
    return fonts.LoadFirstInstalled(ChineseFontPreferences(), 36);
}

} // namespace Qiluan::UI
