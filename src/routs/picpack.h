// The picture pack "marivo.gfx": header, directory and the scrambled BMP images.
#pragma once

#include <cstdint>
#include <string>

#include "platform/picture.h"

namespace routs {

struct PictureEntry {
    int32_t position;
    int32_t length;
    int32_t reserved;
};

extern uint8_t PicturePackState;          // 0 not open, 1 open, 2 directory read
extern int32_t PictureEntryCount;         // N from the header
extern int32_t PictureCount;              // P from the header
extern PictureEntry PictureDirectory[7];  // entries beyond N read as zero

// Opens the pack and reads header and directory; the outcome is PicturePackState.
void OpenPicturePack(const std::string& path);
// Loads picture `index` into `holder`; on failure the holder is left as it was.
bool LoadPackedPicture(platform::Picture& holder, int16_t index);
// Closes the file if it is open; safe to call twice.
void ClosePicturePack();
// Removes the running key from a block that started at key value `start`.
void UnscramblePicture(uint8_t* bytes, int32_t length, uint8_t start);

}  // namespace routs
