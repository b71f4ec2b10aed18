#pragma once
// The text size after the desktop's font: the designed pixel sizes (14 px body text, its 12 and
// 20 px siblings) times the ratio of the desktop's font size to that desktop's usual default.

namespace larkspan::platform::detail {

// A designed text size in pixels, scaled and rounded; at least 1.
int text_pixels(double designed);
// Sets the application font to the scaled body size.
void apply_body_font();

} // namespace larkspan::platform::detail
