// Placeholder until the graphics layer lands: lets the other modules link.
#include "routs/display.h"
#include "routs/effects.h"
#include "routs/font.h"
#include "routs/picpack.h"
namespace routs {
// Answers for the graphics layer with fixed results: the surfaces stay null, drawing calls do
// nothing, and loading a picture fails with the holder untouched. No function here changes any
// state, so calls may come in any order, and PicturePackState is still 0 after OpenPicturePack.
// picpack.cpp and font.cpp define some of the same names, so one program cannot link them together
// with these stubs.
uint8_t PicturePackState = 0;
int32_t PictureEntryCount = 0, PictureCount = 0;
PictureEntry PictureDirectory[7] = {};
void OpenPicturePack(const std::string&) {}
bool LoadPackedPicture(platform::Picture&, int16_t) { return false; }
void ClosePicturePack() {}
void UnscramblePicture(uint8_t*, int32_t, uint8_t) {}
Surface *PrimarySurface = nullptr, *BackBuffer = nullptr, *GfxSheet = nullptr,
        *WaterSheet = nullptr, *FontSheet = nullptr, *FrogsSheet = nullptr,
        *PanelSurface = nullptr, *PointerSaveSurface = nullptr;
platform::Rect BlitRect = {0, 0, 0, 0};
uint8_t DisplayReady = 0, SuppressFlip = 0, RestoreRunning = 0;
bool DisplayObjectExists = false;
uint32_t RedMask = 0, GreenMask = 0, BlueMask = 0, ColourKey = 0;
void NoRedraw(uint8_t) {}
// Starts at an empty function instead of null, so a call through it simply returns.
RedrawProc RedrawHandler = NoRedraw;
void InitDisplay() {}
void ShutdownDisplay() {}
bool DisplayUsable() { return false; }
void RestoreSurfaces(bool) {}
bool CheckDisplayResult(int32_t) { return true; }
void FatalDisplayError(int32_t) {}
std::string DisplayErrorText(int32_t) { return {}; }
void Blit(Surface*, int, int, Surface*, uint32_t) {}
void SetBlitRect(int, int, int, int) {}
void PresentFrame() {}
void CopyPicture(Surface*, int, int, int, int, const platform::Picture&, int, int) {}
void ShowPrimaryNow() {}
uint16_t TextWidth(std::string_view, uint8_t) { return 0; }
void DrawText(Surface*, int16_t, int16_t, std::string_view, uint8_t, uint8_t) {}
void BlitGfxTile(Surface*, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) {}
void DrawFrameBox(Surface*, int16_t, int16_t, int16_t, int16_t, int16_t) {}
// Empty braces zero the array: all 256 points are (0, 0), so no position but the first is covered.
RevealOrder BuildRevealOrder(uint8_t) { return {}; }
void ScreenTransition(uint8_t) {}
void RedrawWithTransition() {}
}  // namespace routs
