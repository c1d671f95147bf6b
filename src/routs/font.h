// Text in the 16-pixel bitmap font of the font sheet.
#pragma once

#include <cstdint>
#include <string_view>

#include "routs/display.h"

namespace routs {

// Sum of the widths of the characters that have a glyph.
uint16_t TextWidth(std::string_view text, uint8_t style);
// Draws text from (x, y) in style 0, 1, 2, 3 or 10; keyed when `transparent` is not 0;
// clipped at 640 x 480.
void DrawText(Surface* dst, int16_t x, int16_t y, std::string_view text, uint8_t style,
              uint8_t transparent);

}  // namespace routs
