// The one colour family every picture is painted from (light always from the top left).
#pragma once

#include <cstdint>

namespace gfx::pal {

// Water.
constexpr uint32_t kWaterDeep = 0x0E4D64, kWaterMid = 0x137C8B, kWaterLight = 0x4FB3BF;
constexpr uint32_t kWaterAbyss = 0x0A3A4E, kFoam = 0xCDEFF2;
// Pads.
constexpr uint32_t kPadBody = 0x2E7D32, kPadLight = 0x66BB6A, kPadRim = 0x1B5E20,
                   kPadGloss = 0xA5D6A7, kPadDark = 0x124716;
// The frog.
constexpr uint32_t kSkin = 0x7CB342, kSkinLight = 0xAED581, kSkinDark = 0x558B2F,
                   kBelly = 0xC5E1A5, kFrogOutline = 0x33691E, kFrogLine = 0x23470F,
                   kPupil = 0x1A1A1A;
// Accents.
constexpr uint32_t kGold = 0xFFCA28, kGoldDark = 0xC68A00, kGoldLight = 0xFFF59D,
                   kRed = 0xEF5350, kRedDark = 0xB71C1C, kViolet = 0xAB47BC,
                   kVioletDark = 0x6A1B9A, kSky = 0x29B6F6, kSkyDark = 0x0277BD, kWhite = 0xFFFFFF,
                   kInk = 0x212121, kOrange = 0xFF9800, kPink = 0xF48FB1;
// User interface.
constexpr uint32_t kPanel = 0x102A43, kPanelPattern = 0x243B53, kPanelLine = 0x334E68,
                   kFrame = 0xD9E2EC, kFrameBody = 0x627D98, kFrameDark = 0x0B1A2B,
                   kSlate = 0x486581, kSlateLight = 0x829AB1, kText = 0xF0F4F8,
                   kTextShade = 0xBCCCDC, kOutline = 0x0A1622;
// Wooden and stone parts of the status bar.
constexpr uint32_t kStone = 0x334E68, kStoneDark = 0x243B53, kStoneLight = 0x627D98,
                   kWell = 0x0A1A2A;

}  // namespace gfx::pal
