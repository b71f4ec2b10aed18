#pragma once
// Elements that show and take no input: TextBlock, FontIcon and ProgressRing.
#include "platform/qt/elements.hpp"

namespace larkspan::platform::detail {

extern const ElementType TEXT_BLOCK_TYPE, FONT_ICON_TYPE, PROGRESS_RING_TYPE;

enum class TextAlign : std::uint8_t { Left, Center, Right, Justify };

// The layout shrinks trimmed text blocks first.
struct TextBlockState : ElementState {
    TextAlign align = TextAlign::Left;
    bool wrap = false, trim = false;
};

// Menu items show their icon's glyph.
struct IconState : ElementState {
    std::string glyph;
};

} // namespace larkspan::platform::detail
