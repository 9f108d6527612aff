// Small text rules of the interface: letter-spacing of short titles and chapter numerals.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Qiluan::UI {

// Characters (code points) of UTF-8 text: "丹阙折檐" is 12 bytes but 4 characters. A malformed byte counts
// as one character, so nothing is ever lost from the count.
std::size_t CountCodePoints(std::string_view utf8);

// One space between every two characters of a short title ("丹阙折檐" -> "丹 阙 折 檐"); empty text, text
// of more than 6 characters and text that already has a space come back unchanged.
std::string SpaceChineseChars(std::string_view s);

// "序", "一" ... "九" by chapter index (the prologue is "序"); index + 1 in digits from 10 on.
std::string ShortChapterNumeral(int index);

} // namespace Qiluan::UI
