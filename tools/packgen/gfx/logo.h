// Large lettering for the title logo: outline font glyphs when FreeType is there, the bitmap
// font enlarged otherwise.
#pragma once

#include <string_view>

#include "raster.h"

namespace gfx {

// Colours of a piece of lettering: fill gradient from top to bottom, outline, drop shadow.
struct LetteringStyle {
    Col top, middle, bottom;
    Col outline;
    int outlineWidth;
};

// Draws ASCII text centred on cx with its cap line at `top`, about `pixelSize` high; returns
// the drawn width.
int DrawLettering(Image& dst, int cx, int top, std::string_view text, int pixelSize,
                  const LetteringStyle& style);

}  // namespace gfx
