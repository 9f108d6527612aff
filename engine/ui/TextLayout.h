// Text shaping into lines: UTF-8 decoding, line breaking for Chinese and Latin, alignment in a rectangle.
#pragma once

#include "engine/ui/UiTypes.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Qiluan::Engine::UI {

// All lengths in pixels; y grows downwards from the rectangle's top edge.
struct TextLayoutSettings {
    float Width = 0.0f;
    float Height = 0.0f;
    TextAnchor Alignment = TextAnchor::UpperLeft;
    bool Wrap = true;              // false: lines overflow horizontally
    bool TruncateVertical = false; // true: lines below the rectangle are dropped
    float LineHeight = 0.0f;       // font line advance at this size
    float Ascender = 0.0f;         // baseline distance below a line's top
    float LineSpacing = 1.0f;
};

struct PlacedGlyph {
    char32_t Codepoint = 0;
    float x = 0.0f;        // pen position of the glyph's origin
    float Baseline = 0.0f; // baseline y
};

struct TextLine {
    size_t FirstGlyph = 0;
    size_t GlyphCount = 0;
    float Width = 0.0f;
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> Glyphs; // spaces and line breaks are not placed
    std::vector<TextLine> Lines;
    float PreferredWidth = 0.0f;  // widest explicit line, as if unwrapped
    float PreferredHeight = 0.0f; // height of the wrapped lines
};

using AdvanceFunction = std::function<float(char32_t)>;

// Invalid bytes decode as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

bool IsCjk(char32_t c);
// May a line end between these two characters? Between two CJK characters yes, unless the second is
// closing punctuation ("，", "。", ...) or the first opening punctuation; Latin words only break at spaces.
bool CanBreakBetween(char32_t before, char32_t after);

TextLayoutResult LayoutText(std::u32string_view text, const TextLayoutSettings& settings,
                            const AdvanceFunction& advance);

// Widest line when only explicit line breaks split the text.
float PreferredTextWidth(std::u32string_view text, const AdvanceFunction& advance);

} // namespace Qiluan::Engine::UI
