// Writes the fuzz seed corpora: a small valid file of each kind and the damaged cases the
// readers must refuse, plus hand-made fault reproducers. Usage: seedgen tests/fuzz/corpus
// (it fills settings/, picpack/, soundpack/ there and ../crashes/picpack, ../crashes/soundpack).
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "formats/packformat.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low 16 bits, low byte first. The cast to uint32_t keeps the shift well defined for
// negative values.
void Put16(Bytes& b, int v) {
    for (int i = 0; i < 2; ++i)
        b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
// Low byte first, whatever the host's byte order; a negative value comes out in two's complement,
// so the height -3 is stored as FD FF FF FF.
void Put32(Bytes& b, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
// Overwrites four bytes in place, so everything behind them keeps its offset. There is no bounds
// check: at + 4 must not exceed b.size().
void Set32(Bytes& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// Set once by main before any group of seeds is written; Write builds every path from it.
std::string folder;
// Goes up only after a file was written in full; main prints the total.
int written = 0;

// Creates or replaces one file. Any failure ends the program with status 1, so a run that reaches
// the final message wrote every seed.
void Write(const std::string& kind, const std::string& name, const Bytes& bytes) {
    // mkdir makes one level at a time, so the order counts: the corpus folder first (a path
    // through its ".." needs it), then crashes, then the kind's own folder. The results are
    // ignored because the folders usually exist already; a real failure shows up at fopen. The
    // parent of the corpus folder must exist.
    const std::string dir = folder + "/" + kind;
    ::mkdir(folder.c_str(), 0755);
    ::mkdir((folder + "/../crashes").c_str(), 0755);
    ::mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // An empty seed skips fwrite, as data() of an empty vector may be null; fopen alone has
    // already made the file of length zero.
    if (!f || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(f);
    ++written;
}

// ---- Settings ----

Bytes Scrambled(Bytes plain, const char* key = shell::kSettingsKey) {
    // Each byte grows by a key character and by the low byte of its index, modulo 256. Byte 300
    // gets key[6] (300 % 7) plus 44 (300 & 0xFF). The key must have at least seven characters.
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(plain[i] + static_cast<uint8_t>(key[i % 7]) + (i & 0xFF));
    return plain;
}

// Builds the unscrambled record that the settings seeds start from. Fields not set here stay zero
// through the empty braces.
Bytes PlainRecord() {
    shell::SettingsData s{};
    s.HeadMarker.Set(shell::kHeadMarker);
    s.TailMarker.Set(shell::kTailMarker);
    s.MasterVolume = 7;
    s.EffectsVolume = 4;
    s.SpareVolume = 10;
    s.SeaVolume = 2;
    s.Reserved11 = 5;
    s.Reserved12 = 1;
    s.Reserved14 = 3;
    s.RandomPick = 4;
    s.MenuMovement = 2;
    s.KeyRight = 68;
    s.KeyLeft = 65;
    s.KeyUp = 87;
    s.KeyDown = 83;
    s.KeyExtra = 32;
    // Levels run 9 down to 5 and then 5 up to 9. The scores fall by 7000 a row, reach 1000 in row
    // 7 and turn negative in rows 8 and 9 (-6000 and -13000).
    for (int row = 0; row < 10; ++row) {
        s.HighscoreLevel[row] = static_cast<uint8_t>(row < 5 ? 9 - row : row);
        s.HighscoreScore[row] = 50000 - 7000 * row;
        // The umlaut is the single byte 0xF6, not UTF-8. The escape ends there because 'r' is no
        // hex digit.
        s.HighscoreName[row].Set(row % 2 ? "J\xF6rg" : "Marit");
    }
    s.PlayerName1.Set("Spieler");
    s.PlayerName2.Set("Spieler 2");
    s.FolderText.Set("/opt/marivo/");
    // The bytes are the struct's memory image, so its layout is the layout of the seeds. The fixed
    // offsets used in Settings (7, 17, 598 and so on) have to follow any change to the struct.
    const auto* p = reinterpret_cast<const uint8_t*>(&s);
    return Bytes(p, p + sizeof s);
}

// Changes meant for the record itself are made on the plain bytes and scrambled afterwards, so
// that unscrambling brings back exactly the changed byte. Changes of length are made on the
// scrambled bytes.
void Settings() {
    const Bytes plain = PlainRecord();
    Write("settings", "valid.ini", Scrambled(plain));
    Bytes longer = Scrambled(plain);
    longer.insert(longer.end(), 13, 0x42);
    Write("settings", "valid_longer.ini", longer);
    Bytes shorter = Scrambled(plain);
    shorter.pop_back();
    Write("settings", "one_byte_short.ini", shorter);
    Write("settings", "empty.ini", {});
    Bytes tail = plain;
    // Changed before scrambling, so only this byte of the unscrambled record differs from the
    // valid one.
    tail[598] = 'X';
    Write("settings", "tail_marker_changed.ini", Scrambled(tail));
    Bytes head = plain;
    head[0] = 5;
    Write("settings", "head_length_byte_5.ini", Scrambled(head));
    Write("settings", "not_scrambled.ini", plain);
    // The other key also has seven characters, which the index i % 7 requires.
    Write("settings", "other_key.ini", Scrambled(plain, "Wrongky"));
    // Markers right, values anywhere: taken as stored.
    Bytes wild = plain;
    wild[7] = 200;   // MasterVolume
    wild[17] = 9;    // MenuMovement
    wild[19] = 0;    // KeyRight
    wild[74] = 255;  // a name length far over its capacity
    wild[284] = 26;
    Write("settings", "values_out_of_range.ini", Scrambled(wild));
}

// ---- Picture pack ----

Bytes BmpHeaders(int w, int h, int bits, int compression, int paletteColours, size_t pixelBytes,
                 const Bytes& masks = {}) {
    const int infoSize = 40;
    // File header, info header, colour masks and palette come before the pixels: four palette
    // colours give 14 + 40 + 16 = 70, three masks without a palette give 66.
    const size_t offset = 14 + infoSize + masks.size() + 4 * static_cast<size_t>(paletteColours);
    Bytes b = {'B', 'M'};
    Put32(b, static_cast<int32_t>(offset + pixelBytes));
    Put32(b, 0);
    Put32(b, static_cast<int32_t>(offset));
    Put32(b, infoSize);
    Put32(b, w);
    Put32(b, h);
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, compression);
    // The pixel size is only declared here and in the file size above; the caller appends the
    // rows. It can therefore promise data that never follows.
    Put32(b, static_cast<int32_t>(pixelBytes));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, paletteColours);
    Put32(b, 0);
    // The masks must sit between the info header and the palette, in line with the offset computed
    // above.
    b.insert(b.end(), masks.begin(), masks.end());
    for (int i = 0; i < paletteColours; ++i) {
        // B, G, R, 0; colour 1 is the magenta of the transparent areas.
        const uint8_t c = static_cast<uint8_t>(i * 37);
        if (i == 1) {
            b.insert(b.end(), {255, 0, 255, 0});
        } else {
            b.insert(b.end(), {c, static_cast<uint8_t>(255 - c), static_cast<uint8_t>(c / 2), 0});
        }
    }
    return b;
}

// Rows are padded to a multiple of four bytes: 5 pixels of 4 bits are 20 bits and take 4 bytes, 3
// pixels of 24 bits are 72 bits and take 12.
size_t RowBytes(int w, int bits) {
    return (static_cast<size_t>(w) * bits + 31) / 32 * 4;
}

// Uncompressed rows bottom-up (top-down with a negative height); `value` gives each pixel's
// bits (an index, or a packed colour).
Bytes Bmp(int w, int h, int bits, const std::function<uint32_t(int, int)>& value, int palette = 0,
          int compression = 0, const Bytes& masks = {}) {
    const int rows = h < 0 ? -h : h;
    const size_t rowBytes = RowBytes(w, bits);
    Bytes b = BmpHeaders(w, h, bits, compression, palette, rowBytes * rows, masks);
    // Here r counts rows in file order, so with a positive height the row 0 passed to `value` is
    // the bottom line of the picture.
    for (int r = 0; r < rows; ++r) {
        Bytes row(rowBytes, 0);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = value(x, r);
            if (bits >= 8) {
                // Low byte first, so a colour 0xRRGGBB lands as B, G, R: 0x102030 is stored as 30
                // 20 10.
                for (int k = 0; k < bits / 8; ++k)
                    row[x * bits / 8 + k] = static_cast<uint8_t>(v >> (8 * k));
            } else {
                const size_t bit = static_cast<size_t>(x) * bits;
                // The leftmost pixel takes the highest bits. With 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0; with 1 bit, x = 8 goes to the top bit of the second byte. A value must
                // fit in `bits`, or it would run into its neighbour.
                row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | (v << (8 - bits - bit % 8)));
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// The key rises by one a byte and wraps after 256. It starts afresh on each call, so every picture
// in a pack is scrambled on its own.
Bytes ScrambledPicture(Bytes plain) {
    uint8_t key = formats::kPictureScrambleStart;
    for (uint8_t& byte : plain) byte = static_cast<uint8_t>(byte + key++);
    return plain;
}

struct Entry {
    int32_t position, length;
};

// Header, `directoryCount` entries and the pictures after them (scrambled unless `plain`).
Bytes PicPack(int32_t n, int32_t p, const std::vector<Bytes>& pictures, int directoryCount = -1,
              bool plain = false) {
    // A negative directoryCount means one entry for each of the n. If n itself is negative, the
    // caller has to pass a count, as the size computed below needs one of zero or more.
    if (directoryCount < 0) directoryCount = n;
    Bytes file(formats::kPicturePackMagic, formats::kPicturePackMagic + 8);
    Put32(file, n);
    Put32(file, p);
    // Blocks start right after the 16-byte header and the directory: at 16 + 12 * 7 = 100 for
    // seven entries.
    size_t next = file.size() + 12 * static_cast<size_t>(directoryCount);
    for (int i = 0; i < directoryCount; ++i) {
        // An entry without a picture gets position 0 and length 0. The lengths of the plain
        // pictures can be used since scrambling does not change them.
        const size_t length = i < static_cast<int>(pictures.size()) ? pictures[i].size() : 0;
        Put32(file, length ? static_cast<int32_t>(next) : 0);
        Put32(file, static_cast<int32_t>(length));
        Put32(file, 0);
        next += length;
    }
    // Must run in the same order and to the same bound as the directory loop, or the positions
    // written there would point at the wrong blocks.
    for (int i = 0; i < directoryCount && i < static_cast<int>(pictures.size()); ++i) {
        const Bytes stored = plain ? pictures[i] : ScrambledPicture(pictures[i]);
        file.insert(file.end(), stored.begin(), stored.end());
    }
    return file;
}

// Covers 24, 8, 4, 1, 16 and 32 bits and a top-down picture. PicturePacks picks single ones by
// index, so the order matters.
std::vector<Bytes> SevenPictures() {
    // From x = 7 on, red exceeds 255 (280 is 0x118) and spills into bits 24 and up. The 24-bit
    // rows drop that part and keep 0x18.
    const auto rgb = [](int x, int y) {
        return static_cast<uint32_t>((x * 40) << 16 | (y * 30) << 8 | 0x80);
    };
    // The masks are 0xF800, 0x07E0 and 0x001F, low byte first, matching the x << 11 | y << 5 | 7
    // of the 16-bit picture.
    const Bytes masks565 = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
    return {
        Bmp(16, 8, 24, rgb),  // longer than 256 bytes
        Bmp(
            3, 2, 8, [](int x, int y) { return static_cast<uint32_t>((x + y) % 4); }, 4),
        Bmp(
            5, 3, 4, [](int x, int y) { return static_cast<uint32_t>((x * y) % 3); }, 3),
        Bmp(
            9, 2, 1, [](int x, int) { return static_cast<uint32_t>(x % 2); }, 2),
        Bmp(
            4, 4, 16, [](int x, int y) { return static_cast<uint32_t>(x << 11 | y << 5 | 7); }, 0,
            3, masks565),
        Bmp(2, 2, 32, rgb),
        Bmp(3, -3, 24, [](int x, int y) { return x == y ? 0xFF00FFu : 0x102030u; }),  // top-down
    };
}

void PicturePacks() {
    const std::vector<Bytes> seven = SevenPictures();
    Write("picpack", "valid_seven.gfx", PicPack(7, 7, seven));
    Write("picpack", "empty.gfx", {});
    // The directory really has eight entries; the eighth is all zero because there are only seven
    // pictures.
    Write("picpack", "entries_8.gfx", PicPack(8, 7, seven));
    // The explicit 0 leaves out directory and pictures, so the file is just the 16-byte header.
    Write("picpack", "entries_negative.gfx", PicPack(-1, 7, seven, 0));
    Write("picpack", "entries_5_pictures_7.gfx", PicPack(5, 7, {seven.begin(), seven.begin() + 5}));
    Write("picpack", "pictures_3.gfx", PicPack(7, 3, seven));
    Write("picpack", "pictures_negative.gfx", PicPack(7, -2, seven));
    Write("picpack", "entries_0.gfx", PicPack(0, 7, {}));
    Bytes magic = PicPack(7, 7, seven);
    magic[7] = '?';
    Write("picpack", "wrong_magic.gfx", magic);
    Write("picpack", "header_cut.gfx", Bytes(magic.begin(), magic.begin() + 12));
    Bytes cutDirectory = PicPack(7, 7, seven);
    // Leaves 45 bytes: two whole entries, the position of the third and one byte of its length.
    cutDirectory.resize(16 + 12 * 2 + 5);
    Write("picpack", "directory_cut.gfx", cutDirectory);
    Bytes notBm = seven[1];
    notBm[0] = 'X';
    Write("picpack", "not_bm.gfx", PicPack(2, 2, {seven[0], notBm}));
    // The -1 is the default count, spelled out only to reach the `plain` argument.
    Write("picpack", "not_scrambled.gfx", PicPack(2, 2, {seven[0], seven[1]}, -1, true));
    Bytes beyond = PicPack(2, 2, {seven[3], seven[5]});
    Set32(beyond, 16 + 12, static_cast<int32_t>(beyond.size() + 100));  // position past the end
    // Entry 0 keeps its good position, so this block starts inside the file and only its end lies
    // outside.
    Set32(beyond, 16 + 4, static_cast<int32_t>(seven[3].size() + beyond.size()));  // runs past it
    Write("picpack", "block_past_end.gfx", beyond);
    Bytes negative = PicPack(3, 3, {seven[1], seven[2], seven[3]});
    Set32(negative, 16, -1);            // position
    Set32(negative, 16 + 12 + 4, -40);  // length
    Set32(negative, 16 + 24 + 4, 0);    // no picture
    Write("picpack", "negative_and_zero_entries.gfx", negative);
    // Honest block length, but the BMP inside promises more rows than it has.
    Bytes truncated = Bmp(8, 8, 24, [](int, int) { return 0x336699u; });
    // The whole BMP has 54 + 8 * 24 = 246 bytes; 196 remain, which hold five full rows and 22
    // bytes of the sixth.
    truncated.resize(truncated.size() - 50);
    Write("picpack", "bmp_rows_cut.gfx", PicPack(1, 1, {truncated}));
    // Eight-bit RLE: two runs and the end of the picture.
    Bytes rle = BmpHeaders(4, 2, 8, 1, 2, 8);
    // Pairs of count and index: four pixels of colour 1, end of line (0, 0), four of colour 0, end
    // of picture (0, 1). These are the eight pixel bytes the header declares.
    rle.insert(rle.end(), {4, 1, 0, 0, 4, 0, 0, 1});
    Write("picpack", "bmp_rle8.gfx", PicPack(1, 1, {rle}));
    // Two entries sharing one block.
    Bytes shared = PicPack(2, 2, {seven[5]});
    // Copies the twelve bytes of entry 0 over entry 1, which was all zero, so both name the block
    // at offset 40.
    std::copy(shared.begin() + 16, shared.begin() + 28, shared.begin() + 28);
    Write("picpack", "shared_block.gfx", shared);
}

// ---- Sound pack ----

struct Sound {
    // Stored in the directory entry as they stand, in this order, and never checked against each
    // other or the samples. That lets the odd cases contradict themselves.
    uint8_t channels, bits, align, rate;
    Bytes samples;
};

// The block align is worked out from channels and bits: 16-bit stereo gives 2 * 16 / 8 = 4, so 3
// frames make 12 bytes. The number shifts the byte pattern, so neighbouring sounds differ.
Sound MakeSound(int number, uint8_t channels, uint8_t bits, uint8_t rate, int frames) {
    Sound s{channels, bits, static_cast<uint8_t>(channels * bits / 8), rate, {}};
    for (int i = 0; i < frames * s.align; ++i)
        s.samples.push_back(static_cast<uint8_t>(number * 29 + i * 13));
    return s;
}

// Header, `directoryCount` entries, the blocks in reverse number order (they need not follow
// the numbers).
Bytes SoundPack(int32_t n, int32_t h, const std::vector<Sound>& sounds, int directoryCount = -1) {
    if (directoryCount < 0) directoryCount = n;
    Bytes file(formats::kSoundPackMagic, formats::kSoundPackMagic + 8);
    Put32(file, n);
    Put32(file, h);
    const size_t count = std::min<size_t>(static_cast<size_t>(directoryCount), sounds.size());
    std::vector<size_t> position(count);
    size_t next = file.size() + 12 * static_cast<size_t>(directoryCount);
    // Counts down through 0 without the unsigned index going below it inside the loop. In the full
    // pack sound 34 comes first, at 16 + 12 * 35 = 436, and after its 48 bytes sound 33 starts at
    // 484.
    for (size_t i = count; i-- > 0;) {
        position[i] = next;
        next += sounds[i].samples.size();
    }
    for (int i = 0; i < directoryCount; ++i) {
        if (static_cast<size_t>(i) < count) {
            const Sound& s = sounds[i];
            Put32(file, static_cast<int32_t>(position[i]));
            Put32(file, static_cast<int32_t>(s.samples.size()));
            file.insert(file.end(), {s.channels, s.bits, s.align, s.rate});
        } else {
            for (int k = 0; k < 12; ++k) file.push_back(0);
        }
    }
    // Same downward order as the loop that set the positions; the two must change together.
    for (size_t i = count; i-- > 0;)
        file.insert(file.end(), sounds[i].samples.begin(), sounds[i].samples.end());
    return file;
}

std::vector<Sound> AllSounds() {
    std::vector<Sound> sounds;
    // Four numbers in a row give 8-bit mono, 8-bit stereo, 16-bit mono and 16-bit stereo, with
    // rate codes 1 to 4 in step. Lengths run from 3 to 7 frames.
    for (int i = 0; i < 34; ++i) {
        const uint8_t channels = static_cast<uint8_t>(1 + i % 2);
        const uint8_t bits = static_cast<uint8_t>(i % 4 < 2 ? 8 : 16);
        sounds.push_back(MakeSound(i, channels, bits, static_cast<uint8_t>(1 + i % 4), 3 + i % 5));
    }
    // Has to be the last one added, because SoundPacks reaches the sea as index 34.
    sounds.push_back(MakeSound(34, 1, 16, 3, 24));  // the sea
    return sounds;
}

// Byte offset of entry i behind the 16-byte header. Position is at +0, size at +4 and the four
// format bytes at +8.
size_t EntryAt(int i) {
    return 16 + 12 * static_cast<size_t>(i);
}

void SoundPacks() {
    const std::vector<Sound> all = AllSounds();
    Write("soundpack", "valid_35.snd", SoundPack(35, 34, all));
    Write("soundpack", "empty.snd", {});
    // The header claims 36 entries, but the directory holds 35.
    Write("soundpack", "entries_36.snd", SoundPack(36, 35, all, 35));
    Write("soundpack", "entries_negative.snd", SoundPack(-1, 34, all, 0));
    Write("soundpack", "entries_20_highest_34.snd", SoundPack(20, 34, all));
    Write("soundpack", "highest_10.snd", SoundPack(35, 10, all));
    Write("soundpack", "highest_negative.snd", SoundPack(35, -1, all));
    Write("soundpack", "entries_0.snd", SoundPack(0, 34, {}));
    Bytes magic = SoundPack(35, 34, all);
    magic[0] = 'w';
    Write("soundpack", "wrong_magic.snd", magic);
    Write("soundpack", "header_cut.snd", Bytes(magic.begin(), magic.begin() + 14));
    Bytes cut = SoundPack(35, 34, all);
    // Leaves 143 bytes: ten whole entries, the position of the eleventh and three bytes of its
    // size.
    cut.resize(EntryAt(10) + 7);
    Write("soundpack", "directory_cut.snd", cut);

    // Formats that load but must never play.
    std::vector<Sound> odd = all;
    // AllSounds uses the rate codes 1 to 4, so 5 and 0 lie just outside on either side.
    odd[1].rate = 5;
    odd[2].rate = 0;
    odd[3] = Sound{2, 16, 2, 4, Bytes(8, 1)};       // block align 2 for 16-bit stereo
    odd[4] = Sound{0, 0, 0, 1, Bytes(8, 2)};        // no channels, no bits
    odd[5] = Sound{3, 8, 3, 1, Bytes(9, 3)};        // three channels
    odd[6] = Sound{1, 12, 1, 2, Bytes(6, 4)};       // twelve bits
    odd[7] = Sound{2, 16, 4, 3, Bytes(3, 5)};       // less than one frame
    odd[8] = Sound{255, 255, 254, 4, Bytes(4, 6)};  // 255 * 255 / 8 wraps in a byte
    Write("soundpack", "formats_unplayable.snd", SoundPack(35, 34, odd));

    std::vector<Sound> sea = all;
    sea[34].rate = 5;
    Write("soundpack", "sea_rate_5.snd", SoundPack(35, 34, sea));
    // Replaces the whole sound, so the rate of 5 from the case before does not carry over.
    sea[34] = Sound{0, 0, 0, 3, Bytes(16, 7)};
    Write("soundpack", "sea_no_channels.snd", SoundPack(35, 34, sea));
    sea[34] = Sound{1, 16, 2, 3, Bytes(1, 7)};
    Write("soundpack", "sea_half_frame.snd", SoundPack(35, 34, sea));
    // Exactly one frame, one byte for each channel, at 0x80, the middle of unsigned 8-bit samples.
    sea[34] = Sound{2, 8, 2, 1, Bytes(2, 0x80)};
    Write("soundpack", "sea_one_frame.snd", SoundPack(35, 34, sea));

    Bytes broken = SoundPack(35, 34, all);
    Set32(broken, EntryAt(0), static_cast<int32_t>(broken.size() + 1000));  // starts past the end
    Set32(broken, EntryAt(1) + 4, static_cast<int32_t>(broken.size()));     // runs past the end
    Set32(broken, EntryAt(2), -8);                                          // negative position
    Set32(broken, EntryAt(3) + 4, -1);                                      // negative size
    Set32(broken, EntryAt(4) + 4, 0);                                       // no sound
    Set32(broken, EntryAt(5) + 4, 0x10000);                                 // far past the end
    // With the 8 bytes of sound 6 the end is 0x7FFFFFF8, which still fits in a signed 32-bit
    // number.
    Set32(broken, EntryAt(6), 0x7FFFFFF0);                                  // position near the top
    // The whole entry is copied, format bytes included, so the sea takes on the 8-bit stereo
    // format of sound 9 as well as its block.
    std::copy(broken.begin() + static_cast<long>(EntryAt(9)),
              broken.begin() + static_cast<long>(EntryAt(10)),
              broken.begin() + static_cast<long>(EntryAt(34)));  // the sea shares a block
    Write("soundpack", "entries_broken.snd", broken);
}

// Inputs that showed faults, kept as regression cases next to what the fuzzers find.
void Reproducers() {
    // A 98-byte pack whose one picture claims 30000 x 30000 pixels in 24 bits.
    Bytes huge = BmpHeaders(30000, 30000, 24, 0, 0, 0);
    // 54 header bytes and 16 of filler make a 70-byte block. The claimed pixels would need 90000 *
    // 30000 = 2.7 billion bytes, more than a signed 32-bit number holds.
    huge.resize(huge.size() + 16, 0x55);
    Write("../crashes/picpack", "bmp_claims_30000x30000.gfx", PicPack(1, 1, {huge}));
    // A valid pack but for effect 5, whose entry claims 2 GB of samples.
    Bytes effect = SoundPack(35, 34, AllSounds());
    // The largest signed 32-bit value: adding the entry's position to it no longer fits in 32
    // signed bits.
    Set32(effect, EntryAt(5) + 4, 0x7FFFFFFF);
    Write("../crashes/soundpack", "effect_claims_2gb.snd", effect);
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong call returns 2, while a file that cannot be written exits with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    folder = argv[1];
    Settings();
    PicturePacks();
    SoundPacks();
    Reproducers();
    // The count includes the reproducers, which lie beside the named folder, under ../crashes.
    std::printf("%d seed files written to %s\n", written, folder.c_str());
    return 0;
}
