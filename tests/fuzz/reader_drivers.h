// Drives the three file readers over arbitrary bytes as the program uses them, and checks each
// outcome against the file layouts; shared by the fuzz targets and the corpus regression test.
#pragma once

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/shell.h"
#include "formats/packformat.h"
#include "platform/audio.h"
#include "platform/picture.h"
#include "routs/picpack.h"
#include "soundfx/sound.h"
#include "soundfx/soundpack.h"

namespace fuzzdrive {

// What went against the documented behaviour; empty when the reader behaved.
using Faults = std::vector<std::string>;

// ---- Scratch folder ----

inline int RemoveScratchEntry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}

// One folder per process (the readers open paths), on /dev/shm when there is one: a fuzz run
// writes a file per input, and memory is much faster than a disk for that.
inline const std::string& ScratchRoot() {
    static const std::string root = [] {
        std::string made;
        const char* tmp = ::getenv("TMPDIR");
        const std::string bases[] = {"/dev/shm", tmp && *tmp ? tmp : "/tmp"};
        for (const std::string& base : bases) {
            std::string pattern = base + "/vmfuzz.XXXXXX";
            std::vector<char> name(pattern.begin(), pattern.end());
            name.push_back('\0');
            if (::mkdtemp(name.data())) {
                made = name.data();
                break;
            }
        }
        if (made.empty()) {
            std::fprintf(stderr, "no scratch folder could be made\n");
            std::abort();
        }
        std::atexit(
            [] { ::nftw(ScratchRoot().c_str(), RemoveScratchEntry, 8, FTW_DEPTH | FTW_PHYS); });
        return made;
    }();
    return root;
}

// A folder inside the scratch root, ending with "/", as the shell's folder texts do.
inline std::string ScratchFolder(const char* name) {
    const std::string path = ScratchRoot() + "/" + name;
    ::mkdir(path.c_str(), 0700);
    return path + "/";
}

inline bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t chunk[4096];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return bytes;
}

// Little-endian signed 32-bit value at `at`, or `fallback` when the bytes are not there.
inline int32_t Le32(const uint8_t* data, size_t size, size_t at, int32_t fallback = 0) {
    if (at + 4 > size) return fallback;
    const uint32_t v = static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
                       static_cast<uint32_t>(data[at + 2]) << 16 |
                       static_cast<uint32_t>(data[at + 3]) << 24;
    return static_cast<int32_t>(v);
}

// True when the block [position, position + length) lies inside the file.
inline bool BlockInFile(int32_t position, int32_t length, size_t fileSize) {
    return position >= 0 && length >= 0 &&
           static_cast<uint64_t>(position) + static_cast<uint64_t>(length) <= fileSize;
}

// ---- Settings file ----

struct SettingsOutcome {
    bool fromFile = false;  // the file's record was taken; else the defaults
    Faults faults;
};

// The file's first 599 bytes unscrambled, worked out here rather than by the reader: the check
// must not share the reader's arithmetic.
inline std::vector<uint8_t> PlainSettings(const uint8_t* data, size_t size) {
    std::vector<uint8_t> plain(data, data + std::min(size, shell::kSettingsSize));
    for (size_t i = 0; i < plain.size(); ++i) {
        const int key = static_cast<uint8_t>(shell::kSettingsKey[i % 7]);
        plain[i] = static_cast<uint8_t>((plain[i] - key - static_cast<int>(i % 256) + 512) % 256);
    }
    return plain;
}

inline bool MarkerAt(const std::vector<uint8_t>& plain, size_t at, const char* marker) {
    return plain[at] == 6 && std::memcmp(plain.data() + at + 1, marker, 6) == 0;
}

inline std::vector<uint8_t> LiveRecordBytes() {
    const auto* p = reinterpret_cast<const uint8_t*>(&shell::SettingsRecord);
    return std::vector<uint8_t>(p, p + shell::kSettingsSize);
}

// Start-up and end of a run with `data` as "marivo.ini", once in the program folder and once in
// the second folder with none in the first: the record must be the file's exact bytes or the
// defaults, and what the end writes must give the same record at the next start.
inline SettingsOutcome DriveSettings(const uint8_t* data, size_t size) {
    SettingsOutcome out;
    Faults& f = out.faults;
    const std::string savedProgram = shell::ProgramFolder, savedSecond = shell::WindowsFolder;
    const shell::SettingsData savedRecord = shell::SettingsRecord;

    const std::vector<uint8_t> plain = PlainSettings(data, size);
    const bool valid = size >= shell::kSettingsSize && MarkerAt(plain, 0, shell::kHeadMarker) &&
                       MarkerAt(plain, 592, shell::kTailMarker);
    out.fromFile = valid;

    shell::ProgramFolder = ScratchFolder("program");
    shell::WindowsFolder = ScratchFolder("second");
    const std::string first = shell::ProgramFolder + shell::kSettingsFileName;
    const std::string second = shell::WindowsFolder + shell::kSettingsFileName;
    for (const bool inSecond : {false, true}) {
        const std::string where = inSecond ? "second folder: " : "program folder: ";
        ::remove(first.c_str());
        ::remove(second.c_str());
        if (!WriteFile(inSecond ? second : first, data, size))
            f.push_back(where + "could not write the settings file");

        std::memset(&shell::SettingsRecord, 0xA5, sizeof shell::SettingsRecord);
        shell::LoadSettings();
        const std::vector<uint8_t> loaded = LiveRecordBytes();
        if (shell::SettingsMissing != (valid ? 0 : 1))
            f.push_back(where + "SettingsMissing does not say whether the file was valid");
        if (valid) {
            if (loaded != plain) f.push_back(where + "a valid file was not taken byte for byte");
        } else {
            shell::SetDefaultSettings();
            std::vector<uint8_t> defaults = LiveRecordBytes();
            const size_t pick = offsetof(shell::SettingsData, RandomPick);
            if (loaded[pick] > 6) f.push_back(where + "RandomPick of the defaults is out of 0..6");
            defaults[pick] = loaded[pick];
            if (loaded != defaults)
                f.push_back(where + "a rejected file did not give the defaults");
        }

        // The end of the run writes the record (to the program folder, which is writable here);
        // the next start must read exactly it back.
        std::vector<uint8_t> expected = loaded;
        expected[0] = 6;
        std::memcpy(expected.data() + 1, shell::kHeadMarker, 6);
        expected[592] = 6;
        std::memcpy(expected.data() + 593, shell::kTailMarker, 6);
        std::memcpy(&shell::SettingsRecord, loaded.data(), shell::kSettingsSize);
        shell::SaveSettings();
        if (shell::SettingsSaveFailed != 0)
            f.push_back(where + "the save to the program folder failed");
        const std::vector<uint8_t> written = ReadFile(first);
        if (written.size() != shell::kSettingsSize) {
            f.push_back(where + "the saved file is not 599 bytes");
        } else if (PlainSettings(written.data(), written.size()) != expected) {
            f.push_back(where + "the saved file does not hold the record with its markers");
        }
        std::memset(&shell::SettingsRecord, 0x5A, sizeof shell::SettingsRecord);
        shell::LoadSettings();
        if (shell::SettingsMissing != 0 || LiveRecordBytes() != expected)
            f.push_back(where + "the saved settings did not come back at the next start");
    }

    shell::ProgramFolder = savedProgram;
    shell::WindowsFolder = savedSecond;
    shell::SettingsRecord = savedRecord;
    return out;
}

// ---- Picture pack ----

struct PicturePackOutcome {
    int state = -1;  // PicturePackState after opening
    int loaded = 0;  // pictures 0..6 that loaded
    Faults faults;
};

// Opening the pack, loading pictures 0..6 as the start-up does (here all seven, also after a
// failure, to reach every entry), and closing it.
inline PicturePackOutcome DrivePicturePack(const uint8_t* data, size_t size) {
    PicturePackOutcome out;
    Faults& f = out.faults;
    const std::string path = ScratchFolder("packs") + "marivo.gfx";
    if (!WriteFile(path, data, size)) f.push_back("could not write the picture pack");

    const int32_t n = Le32(data, size, 8), p = Le32(data, size, 12);
    const bool header = size >= 16 && std::memcmp(data, formats::kPicturePackMagic, 8) == 0 &&
                        n >= 0 && n <= formats::kPicturePackMaxEntries &&
                        size >= 16 + 12 * static_cast<size_t>(n);
    routs::OpenPicturePack(path);
    out.state = routs::PicturePackState;
    if (out.state != (header ? 2 : 1))
        f.push_back("PicturePackState " + std::to_string(out.state) + " after opening, expected " +
                    std::to_string(header ? 2 : 1));
    if (out.state == 2) {
        if (routs::PictureEntryCount != n || routs::PictureCount != p)
            f.push_back("header counts differ from the file");
        for (int i = 0; i < 7; ++i) {
            const routs::PictureEntry& e = routs::PictureDirectory[i];
            const size_t at = 16 + 12 * static_cast<size_t>(i);
            const bool listed = i < n;
            if (e.position != (listed ? Le32(data, size, at) : 0) ||
                e.length != (listed ? Le32(data, size, at + 4) : 0))
                f.push_back("directory entry " + std::to_string(i) + " differs from the file");
        }
    }

    for (int16_t index = 0; index < 7; ++index) {
        const size_t at = 16 + 12 * static_cast<size_t>(index);
        const int32_t position = index < n ? Le32(data, size, at) : 0;
        const int32_t length = index < n ? Le32(data, size, at + 4) : 0;
        const bool possible =
            header && index < p && length > 0 && BlockInFile(position, length, size);
        // A holder with something in it: a failed load must leave it exactly so.
        platform::Picture holder;
        holder.width = 1;
        holder.height = 1;
        holder.pixels = {0x1234};
        const bool ok = routs::LoadPackedPicture(holder, index);
        const std::string which = "picture " + std::to_string(index) + ": ";
        if (ok) {
            ++out.loaded;
            if (!possible) {
                f.push_back(which + "loaded though its entry is unusable");
                continue;
            }
            const auto plainByte = [&](int i) {
                return static_cast<uint8_t>(
                    data[static_cast<size_t>(position) + static_cast<size_t>(i)] -
                    formats::kPictureScrambleStart - i);
            };
            if (length < 2 || plainByte(0) != 'B' || plainByte(1) != 'M')
                f.push_back(which + "loaded without the BMP signature");
            if (holder.width <= 0 || holder.height <= 0 ||
                holder.pixels.size() !=
                    static_cast<size_t>(holder.width) * static_cast<size_t>(holder.height))
                f.push_back(which + "loaded with inconsistent size");
        } else if (holder.width != 1 || holder.height != 1 || holder.pixels.size() != 1 ||
                   holder.pixels[0] != 0x1234) {
            f.push_back(which + "a failed load changed the holder");
        }
    }

    routs::ClosePicturePack();
    if (routs::PicturePackState != 0) f.push_back("the pack is not closed");
    routs::ClosePicturePack();  // every closer may come by again
    platform::Picture after;
    if (routs::LoadPackedPicture(after, 0)) f.push_back("a picture loaded from a closed pack");
    return out;
}

// ---- Sound pack ----

struct SoundPackOutcome {
    int state = -1;          // SoundPackState after LoadSoundPack
    int inMemory = 0;        // sounds 0..34 copied into memory
    bool seaBuffer = false;  // the sea sound got its own looping buffer
    int played = 0;          // effects 0..33 that started on a channel
    Faults faults;
};

// A format the device can play: one or two channels of 8 or 16 bits, a matching block align
// and a known rate code.
inline bool FormatPlayable(const soundfx::SoundFormat& fmt) {
    return (fmt.channels == 1 || fmt.channels == 2) &&
           (fmt.bitsPerSample == 8 || fmt.bitsPerSample == 16) &&
           fmt.blockAlign == fmt.channels * fmt.bitsPerSample / 8 &&
           formats::RateCodeToHz(fmt.rateCode) != 0;
}

// The start-up's reading of the pack (without the message box), every sound into memory, the
// sea sound a second time, each effect played once, and the shut-down's close.
inline SoundPackOutcome DriveSoundPack(const uint8_t* data, size_t size) {
    SoundPackOutcome out;
    Faults& f = out.faults;
    const std::string path = ScratchFolder("packs") + "marivo.snd";
    if (!WriteFile(path, data, size)) f.push_back("could not write the sound pack");
    // The program sets the device up before the sounds are loaded.
    if (soundfx::SoundDeviceReady != 1) soundfx::InitSoundDevice();
    const bool device = soundfx::SoundDeviceReady == 1;
    const uint8_t savedMaster = shell::SettingsRecord.MasterVolume;
    const uint8_t savedEffects = shell::SettingsRecord.EffectsVolume;
    shell::SettingsRecord.MasterVolume = 10;
    shell::SettingsRecord.EffectsVolume = 10;

    const int32_t n = Le32(data, size, 8), h = Le32(data, size, 12);
    const bool header = size >= 16 && std::memcmp(data, formats::kSoundPackMagic, 8) == 0 &&
                        n >= 0 && n <= formats::kSoundPackMaxEntries &&
                        size >= 16 + 12 * static_cast<size_t>(n);
    soundfx::LoadSoundPack(path, false);
    out.state = soundfx::SoundPackState;
    if (out.state != (header ? 2 : 0))
        f.push_back("SoundPackState " + std::to_string(out.state) + " after reading, expected " +
                    std::to_string(header ? 2 : 0));
    if (out.state == 2 && (soundfx::SoundHeaderCount != n || soundfx::SoundHighestNumber != h))
        f.push_back("header counts differ from the file");

    soundfx::SoundEntry entries[soundfx::kSoundSlots] = {};
    for (int i = 0; header && i < n; ++i) {
        const uint8_t* e = data + 16 + 12 * i;
        entries[i] = {Le32(data, size, 16 + 12 * static_cast<size_t>(i)),
                      Le32(data, size, 20 + 12 * static_cast<size_t>(i)),
                      {e[8], e[9], e[10], e[11]}};
    }
    for (int i = 0; out.state == 2 && i < soundfx::kSoundSlots; ++i) {
        const soundfx::SoundEntry& got = soundfx::SoundDirectory[i];
        const soundfx::SoundEntry& want = entries[i];
        if (got.position != want.position || got.size != want.size ||
            std::memcmp(&got.format, &want.format, 4) != 0)
            f.push_back("directory entry " + std::to_string(i) + " differs from the file");
    }

    const auto playable = [&](int number) {
        return header && number <= h && entries[number].size > 0;
    };
    const auto readable = [&](int number) {
        return playable(number) &&
               BlockInFile(entries[number].position, entries[number].size, size);
    };
    const auto checkSlot = [&](int number) {
        const std::vector<uint8_t>& slot = soundfx::SampleMemory[number];
        const std::string which = "sound " + std::to_string(number) + ": ";
        if (!readable(number)) {
            if (!slot.empty()) f.push_back(which + "held in memory though its entry is unusable");
            return;
        }
        ++out.inMemory;
        const soundfx::SoundEntry& e = entries[number];
        if (slot.size() != static_cast<size_t>(e.size) ||
            std::memcmp(slot.data(), data + e.position, slot.size()) != 0)
            f.push_back(which + "memory does not hold exactly the file's block");
    };
    const auto checkSea = [&](const char* when) {
        const soundfx::SoundEntry& e = entries[formats::kSeaSoundNumber];
        const bool buildable = device && readable(formats::kSeaSoundNumber) &&
                               FormatPlayable(e.format) && e.size >= e.format.blockAlign;
        const bool built = soundfx::SeaBufferExists();
        if (built && !(readable(formats::kSeaSoundNumber) && FormatPlayable(e.format)))
            f.push_back(std::string("sea buffer built from an unusable entry ") + when);
        if (buildable && !built)
            f.push_back(std::string("no sea buffer for a usable sea sound ") + when);
        out.seaBuffer = built;
    };

    for (int16_t number = 0; number < soundfx::kSoundSlots; ++number)
        soundfx::LoadStaticSound(number);
    for (int number = 0; number < soundfx::kSoundSlots; ++number) checkSlot(number);
    checkSea("after loading");
    // A second load of the sea sound replaces its block and rebuilds the buffer, without
    // leaving the first buffer behind.
    const int voices = platform::VoicesInUse();
    const int inMemory = out.inMemory;
    soundfx::LoadStaticSound(formats::kSeaSoundNumber);
    out.inMemory = inMemory - (readable(formats::kSeaSoundNumber) ? 1 : 0);
    checkSlot(formats::kSeaSoundNumber);
    checkSea("after loading it again");
    if (platform::VoicesInUse() != voices)
        f.push_back("loading the sea sound again changed the voices in use");

    for (int16_t number = 0; number < formats::kSeaSoundNumber; ++number) {
        const int16_t channel = soundfx::PlayEffect(number);
        const soundfx::SoundEntry& e = entries[number];
        const bool usable = readable(number) && FormatPlayable(e.format);
        const std::string which = "effect " + std::to_string(number) + ": ";
        if (channel >= 0) {
            ++out.played;
            if (!usable) f.push_back(which + "played though it must not");
            if (channel >= soundfx::kEffectChannels) f.push_back(which + "channel out of range");
        } else if (usable && device && e.size >= e.format.blockAlign) {
            f.push_back(which + "did not play though it is usable");
        }
        soundfx::StopSound(-1);  // keep channels free: a full set would wait for one to end
    }

    // The shut-down's order: the sea buffer goes with the device, then the pack is closed.
    soundfx::ReleaseSeaBuffer();
    soundfx::CloseSoundPack();
    if (soundfx::SoundPackState != 0) f.push_back("the pack is not closed");
    for (int i = 0; i < soundfx::kSoundSlots; ++i)
        if (!soundfx::SampleMemory[i].empty())
            f.push_back("memory of sound " + std::to_string(i) + " kept after closing");
    soundfx::CloseSoundPack();
    if (platform::VoicesInUse() != 0) f.push_back("voices left after closing");
    if (soundfx::PlayEffect(0) >= 0) f.push_back("an effect played from a closed pack");

    shell::SettingsRecord.MasterVolume = savedMaster;
    shell::SettingsRecord.EffectsVolume = savedEffects;
    return out;
}

// For the fuzz targets: a fault is a finding, reported with its reasons.
inline void AbortOnFaults(const Faults& faults) {
    if (faults.empty()) return;
    for (const std::string& fault : faults) std::fprintf(stderr, "fault: %s\n", fault.c_str());
    std::abort();
}

}  // namespace fuzzdrive
