// The persistent settings record and its scrambled file "marivo.ini".
// The record lives below the window layer so that sound, game and menus can read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// A length byte followed by C character bytes (Windows-1252); only the first `length` count.
template <int C>
struct ShortString {
    uint8_t length;
    char text[C];

    static constexpr int kCapacity = C;
    // The text; a stored length above the capacity is read only up to the capacity.
    std::string Get() const {
        return std::string(text, length <= C ? length : C);
    }
    // Stores at most C characters; the bytes after the text keep what they held.
    void Set(std::string_view s) {
        const size_t n = s.size() < static_cast<size_t>(C) ? s.size() : static_cast<size_t>(C);
        for (size_t i = 0; i < n; ++i) text[i] = s[i];
        length = static_cast<uint8_t>(n);
    }
};

#pragma pack(push, 1)
// The 599-byte record, byte for byte as the file holds it (scrambled on disk).
struct SettingsData {
    ShortString<6> HeadMarker;       // 0
    uint8_t MasterVolume;            // 7   "Gesamt" 0..10
    uint8_t EffectsVolume;           // 8   "Sound" 0..10
    uint8_t SpareVolume;             // 9   carried
    uint8_t SeaVolume;               // 10  "Meer" 0..10
    uint8_t Reserved11;              // 11  carried
    uint8_t Reserved12;              // 12  carried
    uint8_t Reserved13;              // 13  carried
    uint8_t Reserved14;              // 14  carried
    uint8_t RandomPick;              // 15  carried
    uint8_t SeaLoopWasOn;            // 16  written by the sound page, read by nobody
    uint8_t MenuMovement;            // 17  0 Langsam, 1 Schnell, 2 Schneller, 3 Aus
    uint8_t Reserved18;              // 18  carried
    uint8_t KeyRight;                // 19  virtual-key codes of the four directions
    uint8_t KeyLeft;                 // 20
    uint8_t KeyUp;                   // 21
    uint8_t KeyDown;                 // 22
    uint8_t KeyExtra;                // 23  never rebound; blocks its key for the others
    uint8_t HighscoreLevel[10];      // 24  rows 0..4 used
    int32_t HighscoreScore[10];      // 34  little-endian, best first
    ShortString<20> HighscoreName[10];  // 74
    ShortString<25> PlayerName1;     // 284 carried
    ShortString<25> PlayerName2;     // 310 carried
    ShortString<255> FolderText;     // 336 carried
    ShortString<6> TailMarker;       // 592
};
#pragma pack(pop)

constexpr size_t kSettingsSize = 599;
static_assert(sizeof(SettingsData) == kSettingsSize, "settings record must be 599 bytes");
static_assert(offsetof(SettingsData, KeyRight) == 19, "settings layout");
static_assert(offsetof(SettingsData, HighscoreScore) == 34, "settings layout");
static_assert(offsetof(SettingsData, HighscoreName) == 74, "settings layout");
static_assert(offsetof(SettingsData, FolderText) == 336, "settings layout");
static_assert(offsetof(SettingsData, TailMarker) == 592, "settings layout");

// File format constants: the scramble key and the two markers (six characters each).
constexpr char kSettingsKey[8] = "Marivo7";
constexpr char kHeadMarker[7] = "VMhead";
constexpr char kTailMarker[7] = "VMtail";
constexpr char kSettingsFileName[] = "marivo.ini";

// The live record every module reads and changes in place (all zero until LoadSettings).
extern SettingsData SettingsRecord;
// The file is read here and checked before anything reaches the live record.
extern uint8_t SettingsReadBuffer[kSettingsSize];
// 1 while no valid file has been read at start-up.
extern uint8_t SettingsMissing;
// 1 when the write to the program folder did not succeed.
extern uint8_t SettingsSaveFailed;

// Empties the live record and the read buffer and puts both flags back to their start-up
// values (for tests).
void ResetSettingsState();
// Fills the live record from the first valid file (program folder, then the second folder)
// or with the defaults.
void LoadSettings();
// Writes the live record with its markers, program folder first; a folder that fails is
// named on standard error before the next is tried.
void SaveSettings();
// Fills the live record with the default values.
void SetDefaultSettings();
// Transform the first `length` bytes in place with the position-dependent key.
void ScrambleSettings(uint8_t* buffer, size_t length);
void DescrambleSettings(uint8_t* buffer, size_t length);

// Reasons beside the system's error numbers why a settings file was left alone: a link the
// system would not follow either (another user's, in a folder that is sticky and writable for
// all), and something other than a regular file in the file's place.
constexpr int kForeignLink = -1;
constexpr int kNotRegularFile = -2;

// Reads and checks one file into the live record; true when it was valid. A refused link and
// a file that is not a regular one are named on standard error.
bool ReadSettingsFile(const std::string& path);
// Writes the (already scrambled) record bytes to `path` without ever leaving a partly
// written file behind: through a new file that replaces the old one, or, where the folder
// takes no new file (or the file is another user's in a sticky folder), into the old file
// itself. A link is followed, where the system would follow it, and stays a link; old
// temporary files of earlier saves cut short are removed.
// True on success; on failure `error` holds the reason (an errno value or one of the above).
bool WriteSettingsFile(const std::string& path, const uint8_t* bytes, size_t length,
                       int* error = nullptr);

}  // namespace shell
