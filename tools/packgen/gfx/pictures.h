// The seven pictures of the pack, each drawn by its own file, plus the review and icon pictures.
#pragma once

#include "raster.h"

namespace gfx {

// 640 x 480 menu background: pond, logo, web banner.
Image BuildTitle();
// What shows through the menu panels: the title dimmed and softened like frosted glass.
Image BuildTitle1(const Image& title);
// 640 x 424 water of the playing field.
Image BuildWater();
// Figure, dying figure, energy markers, occupants (colour-keyed).
Image BuildFrogs();
// 640 x 56 status bar with its labels and field wells.
Image BuildStatus();
// Frame tiles, menu tiles, pads, hazards, signs, icons, digits, bars (colour-keyed).
Image BuildGfxSheet();
// A mock game screen and a mock menu screen composed from the sheets, for review only.
Image ComposeGameMock(const Image& water, const Image& status, const Image& gfx,
                      const Image& frogs, const Image& fonts);
Image ComposeMenuMock(const Image& title, const Image& title1, const Image& gfx,
                      const Image& fonts);
Image ComposeScoresMock(const Image& title, const Image& title1, const Image& gfx,
                        const Image& fonts);
Image ComposeSoundMock(const Image& title, const Image& title1, const Image& gfx,
                       const Image& fonts);
// The desktop icon at the given size (keyed background = transparent).
Image BuildIcon(int size);
// The same art on water to every edge, kept inside the central circle of 80 % of the side
// that a maskable icon may show (for the page's manifest).
Image BuildMaskableIcon(int size);

}  // namespace gfx
