#include "ui/TangUiText.h"
#include "ui/UiTexts.h"

#include <array>
#include <vector>

namespace Qiluan::UI {

namespace {

// Byte length of the character starting at `s[i]`; a stray or truncated sequence is one byte long.
std::size_t CharLength(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t len = 1;
    if (lead >= 0xF0 && lead < 0xF8) {
        len = 4;
    } else if (lead >= 0xE0) {
        len = lead < 0xF0 ? 3 : 1;
    } else if (lead >= 0xC0) {
        len = 2;
    }
    if (i + len > s.size()) {
        return 1;
    }
    for (std::size_t k = 1; k < len; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return len;
}

} // namespace

std::size_t CountCodePoints(std::string_view utf8) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size(); i += CharLength(utf8, i)) {
        ++count;
    }
    return count;
}

std::string SpaceChineseChars(std::string_view s) {
    if (s.empty() || s.find(' ') != std::string_view::npos || CountCodePoints(s) > 6) {
        return std::string(s);
    }
    std::string out;
    out.reserve(s.size() * 2);
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = CharLength(s, i);
        if (i > 0) {
            out += ' ';
        }
        out.append(s.substr(i, len));
        i += len;
    }
    return out;
}

std::string ShortChapterNumeral(int index) {
    if (index >= 0 && index < static_cast<int>(Texts::ShortChapterNumerals.size())) {
        return Texts::ShortChapterNumerals[static_cast<std::size_t>(index)];
    }
    return std::to_string(index + 1);
}

} // namespace Qiluan::UI
