#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace Qiluan::Engine::UI {

namespace {

constexpr std::u32string_view ClosingPunctuation =
    U"，。、；：！？）」』》〉】〕〗”’…·～‥﹚﹜｝］％,.;:!?)]}%";
constexpr std::u32string_view OpeningPunctuation = U"（「『《〈【〔〖“‘﹙﹛｛［([{";

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}
bool In(std::u32string_view set, char32_t c) {
    return set.find(c) != std::u32string_view::npos;
}

} // namespace

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1;
            cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2;
            cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3;
            cp = b0 & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = i + static_cast<size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((b & 0xC0) != 0x80) {
                ok = false;
            } else {
                cp = (cp << 6) | (b & 0x3F);
            }
        }
        // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not characters.
        constexpr char32_t shortest[] = {0, 0x80, 0x800, 0x10000};
        if (ok && (cp < shortest[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) {
            ok = false;
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool CanBreakBetween(char32_t before, char32_t after) {
    if (In(ClosingPunctuation, after) || In(OpeningPunctuation, before)) {
        return false;
    }
    if (IsSpace(before)) {
        return !IsSpace(after);
    }
    return IsCjk(before) || IsCjk(after);
}

float PreferredTextWidth(std::u32string_view text, const AdvanceFunction& advance) {
    float widest = 0.0f, line = 0.0f, trimmed = 0.0f;
    for (char32_t c : text) {
        if (c == U'\n') {
            widest = std::max(widest, trimmed);
            line = trimmed = 0.0f;
            continue;
        }
        line += advance(c);
        if (!IsSpace(c)) {
            trimmed = line;
        }
    }
    return std::max(widest, trimmed);
}

TextLayoutResult LayoutText(std::u32string_view text, const TextLayoutSettings& s,
                            const AdvanceFunction& advance) {
    TextLayoutResult result;
    result.PreferredWidth = PreferredTextWidth(text, advance);

    // Pass 1: split into lines of character ranges [begin, end).
    struct Range {
        size_t Begin, End;
    };
    std::vector<Range> ranges;
    size_t lineStart = 0;
    float width = 0.0f;
    size_t lastBreak = 0; // index where the line may end (exclusive) and the next begin; 0 = none
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == U'\n') {
            ranges.push_back({lineStart, i});
            lineStart = i + 1;
            width = 0.0f;
            lastBreak = 0;
            continue;
        }
        const char32_t c = text[i];
        if (i > lineStart && CanBreakBetween(text[i - 1], c)) {
            lastBreak = i;
        }
        const float adv = advance(c);
        if (s.Wrap && !IsSpace(c) && i > lineStart && width + adv > s.Width + 0.01f) {
            // Prefer the last break opportunity; a single over-long word breaks where it overflows.
            const size_t cut = lastBreak > lineStart ? lastBreak : i;
            ranges.push_back({lineStart, cut});
            lineStart = cut;
            while (lineStart < text.size() && IsSpace(text[lineStart])) {
                ++lineStart;
            }
            lastBreak = 0;
            width = 0.0f;
            for (size_t k = lineStart; k < i; ++k) {
                width += advance(text[k]);
            }
            // Re-scan break opportunities inside the carried-over part.
            for (size_t k = lineStart + 1; k <= i; ++k) {
                if (CanBreakBetween(text[k - 1], text[k])) {
                    lastBreak = k;
                }
            }
        }
        width += adv;
    }

    // Pass 2: measure and place.
    const float lineAdvance = s.LineHeight * s.LineSpacing;
    const float blockHeight = static_cast<float>(ranges.size() - 1) * lineAdvance + s.LineHeight;
    result.PreferredHeight = ranges.empty() ? 0.0f : blockHeight;
    const float top = (s.Height - blockHeight) * AlignYFromTop(s.Alignment);
    const float alignX = AlignX(s.Alignment);
    for (size_t li = 0; li < ranges.size(); ++li) {
        const float lineTop = top + static_cast<float>(li) * lineAdvance;
        if (s.TruncateVertical && lineTop + s.LineHeight > s.Height + 0.01f) {
            break;
        }
        const auto [b, e] = ranges[li];
        float w = 0.0f, trimmed = 0.0f;
        for (size_t k = b; k < e; ++k) {
            w += advance(text[k]);
            if (!IsSpace(text[k])) {
                trimmed = w;
            }
        }
        TextLine line{result.Glyphs.size(), 0, trimmed};
        float pen = std::round((s.Width - trimmed) * alignX);
        const float baseline = std::round(lineTop + s.Ascender);
        for (size_t k = b; k < e; ++k) {
            if (!IsSpace(text[k])) {
                result.Glyphs.push_back({text[k], pen, baseline});
                ++line.GlyphCount;
            }
            pen += advance(text[k]);
        }
        result.Lines.push_back(line);
    }
    return result;
}

} // namespace Qiluan::Engine::UI
