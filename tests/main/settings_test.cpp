// The settings record and its file: codec, markers, defaults, the two folders, safe writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/rand.h"
#include "core/settings.h"
#include "core/shell.h"
#include "tempfolder.h"

namespace {

using shell::kSettingsSize;
using shell::SettingsRecord;

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// 599 bytes of noise with the two markers in place: what a valid file holds before scrambling.
std::vector<uint8_t> NoisyRecord(uint32_t seed) {
    std::vector<uint8_t> bytes(kSettingsSize);
    for (size_t i = 0; i < bytes.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<uint8_t>(seed >> 16);
    }
    bytes[0] = 6;
    std::memcpy(&bytes[1], shell::kHeadMarker, 6);
    bytes[592] = 6;
    std::memcpy(&bytes[593], shell::kTailMarker, 6);
    return bytes;
}

std::vector<uint8_t> Scrambled(std::vector<uint8_t> bytes) {
    shell::ScrambleSettings(bytes.data(), bytes.size());
    return bytes;
}

std::vector<uint8_t> LiveBytes() {
    const auto* p = reinterpret_cast<const uint8_t*>(&SettingsRecord);
    return std::vector<uint8_t>(p, p + kSettingsSize);
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        programDir = temp.Sub("prog");
        windowsDir = temp.Sub("win");
        shell::ProgramFolder = programDir + "/";
        shell::WindowsFolder = windowsDir + "/";
        programFile = shell::ProgramFolder + "marivo.ini";
        windowsFile = shell::WindowsFolder + "marivo.ini";
        shell::ResetSettingsState();
    }
    // Names in a folder other than "." and "..".
    static std::vector<std::string> Entries(const std::string& dir) { return test::ListFolder(dir); }

    test::TempFolder temp;
    std::string programDir, windowsDir, programFile, windowsFile;
};

TEST(SettingsCodec, DescrambleUndoesScrambleAcrossThePositionWrap) {
    std::vector<uint8_t> original(1000);
    for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<uint8_t>(i * 37 + 11);
    std::vector<uint8_t> bytes = original;
    shell::ScrambleSettings(bytes.data(), bytes.size());
    EXPECT_NE(bytes, original);
    shell::DescrambleSettings(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, original);
}

TEST(SettingsCodec, ZeroBytesScrambleToKeyPlusPosition) {
    std::vector<uint8_t> bytes(kSettingsSize, 0);
    shell::ScrambleSettings(bytes.data(), bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned key = static_cast<uint8_t>(shell::kSettingsKey[i % 7]);
        ASSERT_EQ(bytes[i], (key + (i % 256)) % 256) << "byte " << i;
    }
}

TEST(SettingsCodec, ShortStringNeverReadsPastItsCapacity) {
    shell::ShortString<20> name{};
    std::memset(name.text, 'x', sizeof name.text);
    name.length = 200;  // as a damaged file may hold it
    EXPECT_EQ(name.Get(), std::string(20, 'x'));
    name.Set("a name that is far too long for the field");
    EXPECT_EQ(name.length, 20);
    EXPECT_EQ(name.Get(), "a name that is far t");
}

TEST_F(SettingsFile, NoFileGivesTheDefaultsAndNothingElse) {
    std::memset(&SettingsRecord, 0xAA, sizeof SettingsRecord);
    shell::LoadSettings();
    EXPECT_EQ(shell::SettingsMissing, 1);

    // Expected record: zero everywhere except the default column.
    std::vector<uint8_t> expected(kSettingsSize, 0);
    const uint8_t front[] = {10, 10, 10, 10, 5, 1, 0, 3};
    std::memcpy(&expected[7], front, sizeof front);
    expected[15] = SettingsRecord.RandomPick;
    const uint8_t keys[] = {39, 37, 38, 40, 32};
    std::memcpy(&expected[19], keys, sizeof keys);
    for (int row = 0; row < 5; ++row) {
        expected[24 + row] = 1;
        expected[74 + row * 21] = 10;
        std::memset(&expected[75 + row * 21], '.', 10);
    }
    expected[284] = 7;
    std::memcpy(&expected[285], "Spieler", 7);
    expected[310] = 9;
    std::memcpy(&expected[311], "Spieler 2", 9);
    expected[336] = static_cast<uint8_t>(shell::ProgramFolder.size());
    std::memcpy(&expected[337], shell::ProgramFolder.data(), shell::ProgramFolder.size());

    EXPECT_LE(SettingsRecord.RandomPick, 6);
    EXPECT_EQ(LiveBytes(), expected);
}

TEST_F(SettingsFile, SavedRecordLoadsBackByteForByte) {
    shell::SetDefaultSettings();
    SettingsRecord.MasterVolume = 3;
    SettingsRecord.SeaVolume = 0;
    SettingsRecord.MenuMovement = 2;
    SettingsRecord.KeyLeft = 65;
    SettingsRecord.HighscoreScore[0] = 123456;
    SettingsRecord.HighscoreName[0].Set("Ren\xE9 M\xFCller");
    shell::SaveSettings();
    EXPECT_EQ(shell::SettingsSaveFailed, 0);
    const std::vector<uint8_t> saved = LiveBytes();

    const std::vector<uint8_t> file = ReadFile(programFile);
    EXPECT_EQ(file, Scrambled(saved));
    EXPECT_FALSE(Exists(windowsFile));
    struct stat st;
    ASSERT_EQ(::stat(programFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u) << "a new file is readable for its player";

    shell::ResetSettingsState();
    shell::LoadSettings();
    EXPECT_EQ(shell::SettingsMissing, 0);
    EXPECT_EQ(LiveBytes(), saved);
    EXPECT_EQ(int32_t{SettingsRecord.HighscoreScore[0]}, 123456);  // a copy: the field is unaligned
    EXPECT_EQ(SettingsRecord.HighscoreName[0].Get(), "Ren\xE9 M\xFCller");
}

TEST_F(SettingsFile, EveryByteOfALoadedFileIsWrittenBackUnchanged) {
    // Noise everywhere, also in highscore rows 5-9, in the bytes after the texts and in
    // length bytes above their capacity: a loaded record is carried as it is.
    const std::vector<uint8_t> record = NoisyRecord(7);
    WriteFile(programFile, Scrambled(record));
    shell::LoadSettings();
    ASSERT_EQ(shell::SettingsMissing, 0);
    EXPECT_EQ(LiveBytes(), record);
    shell::SaveSettings();
    EXPECT_EQ(ReadFile(programFile), Scrambled(record));
}

// Bytes of a settings file worked out by hand from the format: the head marker's short
// string and the first two volumes (10, 10), and the tail marker, each byte plus its key
// character and its position. Every file the game ever wrote has them; when this test
// fails, the file format changed and the players' saved settings would all be refused.
constexpr uint8_t kKnownHead[9] = {0x53, 0xB8, 0xC1, 0xD4, 0xDF, 0xD5, 0xA1, 0x5E, 0x73};
constexpr uint8_t kKnownTail[7] = {0xCC, 0x16, 0xD6, 0x14, 0x16, 0x30, 0x2B};  // at 592

TEST_F(SettingsFile, FileFormatMatchesBytesWorkedOutByHand) {
    const char* changed = "the settings file format changed (scramble key or markers)";
    shell::SetDefaultSettings();
    shell::SaveSettings();
    const std::vector<uint8_t> file = ReadFile(programFile);
    ASSERT_EQ(file.size(), 599u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 9),
              std::vector<uint8_t>(std::begin(kKnownHead), std::end(kKnownHead)))
        << changed;
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 592, file.end()),
              std::vector<uint8_t>(std::begin(kKnownTail), std::end(kKnownTail)))
        << changed;

    // A file of an earlier version: only these bytes matter for its acceptance.
    std::vector<uint8_t> old(kSettingsSize, 0);
    std::copy(std::begin(kKnownHead), std::end(kKnownHead), old.begin());
    std::copy(std::begin(kKnownTail), std::end(kKnownTail), old.begin() + 592);
    WriteFile(programFile, old);
    shell::ResetSettingsState();
    shell::LoadSettings();
    EXPECT_EQ(shell::SettingsMissing, 0) << changed << ": an old file is refused";
    EXPECT_EQ(SettingsRecord.MasterVolume, 10) << changed;
    EXPECT_EQ(SettingsRecord.EffectsVolume, 10) << changed;
}

TEST_F(SettingsFile, ValuesAreNotRangeChecked) {
    std::vector<uint8_t> record = NoisyRecord(3);
    record[7] = 200;  // MasterVolume
    record[17] = 99;  // MenuMovement
    WriteFile(programFile, Scrambled(record));
    shell::LoadSettings();
    EXPECT_EQ(SettingsRecord.MasterVolume, 200);
    EXPECT_EQ(SettingsRecord.MenuMovement, 99);
}

TEST_F(SettingsFile, DamagedMarkersAndWrongSizesAreRefused) {
    struct Case {
        const char* what;
        size_t offset;  // byte changed before scrambling (kSettingsSize: none)
        int sizeChange; // bytes added (+) or cut (-) after scrambling
    };
    const Case cases[] = {
        {"head marker length byte", 0, 0}, {"head marker text", 3, 0},
        {"tail marker length byte", 592, 0}, {"last tail byte", 598, 0},
        {"one byte short", kSettingsSize, -1}, {"empty file", kSettingsSize, -599},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> record = NoisyRecord(11);
        if (c.offset < kSettingsSize) record[c.offset] ^= 0x01;
        std::vector<uint8_t> file = Scrambled(record);
        file.resize(static_cast<size_t>(static_cast<long>(file.size()) + c.sizeChange));
        WriteFile(programFile, file);
        std::memset(&SettingsRecord, 0, sizeof SettingsRecord);
        shell::LoadSettings();
        EXPECT_EQ(shell::SettingsMissing, 1);
        EXPECT_EQ(SettingsRecord.KeyExtra, 32);  // the defaults
        EXPECT_EQ(SettingsRecord.HighscoreName[0].Get(), "..........");
    }
}

TEST_F(SettingsFile, ALongerFileIsReadUpToItsRecord) {
    const std::vector<uint8_t> record = NoisyRecord(5);
    std::vector<uint8_t> file = Scrambled(record);
    file.insert(file.end(), 100, 0x5A);
    WriteFile(programFile, file);
    shell::LoadSettings();
    EXPECT_EQ(shell::SettingsMissing, 0);
    EXPECT_EQ(LiveBytes(), record);
}

TEST_F(SettingsFile, ProgramFolderWinsAndTheSecondFolderStandsIn) {
    const std::vector<uint8_t> inProgram = NoisyRecord(1), inWindows = NoisyRecord(2);
    WriteFile(windowsFile, Scrambled(inWindows));

    shell::LoadSettings();  // only the second folder has a file
    EXPECT_EQ(LiveBytes(), inWindows);

    WriteFile(programFile, Scrambled(inProgram));
    shell::LoadSettings();  // both: the program folder's
    EXPECT_EQ(LiveBytes(), inProgram);

    std::vector<uint8_t> damaged = Scrambled(inProgram);
    damaged[595] ^= 0x40;
    WriteFile(programFile, damaged);
    shell::LoadSettings();  // a damaged program folder file: the second folder's
    EXPECT_EQ(shell::SettingsMissing, 0);
    EXPECT_EQ(LiveBytes(), inWindows);
}

TEST_F(SettingsFile, AReadOnlyFileIsReadAndReplaced) {
    const std::vector<uint8_t> old = NoisyRecord(9);
    WriteFile(programFile, Scrambled(old));
    ASSERT_EQ(::chmod(programFile.c_str(), 0444), 0);
    shell::LoadSettings();
    ASSERT_EQ(LiveBytes(), old);

    SettingsRecord.HighscoreScore[1] = 777;
    shell::SaveSettings();
    EXPECT_EQ(shell::SettingsSaveFailed, 0);
    EXPECT_EQ(ReadFile(programFile), Scrambled(LiveBytes()));
    EXPECT_FALSE(Exists(windowsFile));
    EXPECT_EQ(Entries(programDir), std::vector<std::string>{"marivo.ini"});
}

TEST_F(SettingsFile, AnUnwritableProgramFolderFallsBackToTheSecondFolder) {
    // A path through a plain file cannot be written, whoever runs the test.
    WriteFile(temp.Path("plainfile"), {1, 2, 3});
    shell::ProgramFolder = temp.Path("plainfile") + "/";
    shell::SetDefaultSettings();
    shell::SaveSettings();
    EXPECT_EQ(shell::SettingsSaveFailed, 1);
    EXPECT_EQ(ReadFile(windowsFile), Scrambled(LiveBytes()));

    shell::ResetSettingsState();
    shell::LoadSettings();
    EXPECT_EQ(shell::SettingsMissing, 0);
}

// Runs `body` as a user who may not write the folders root made (as root: in a child process
// with the user "nobody"; otherwise as we are). The child's exit code is its answer.
template <typename Body>
int AsNormalUser(Body body) {
    if (::geteuid() != 0) return body();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(SettingsFile, AWritableFileInAReadOnlyFolderTakesTheChange) {
    // A shared machine's set-up: the program folder is closed to the player, its settings
    // file is open. The change must land there, since the next start reads that file first.
    // Longer than a record: the file is cut to the record, not left with an old tail.
    const std::vector<uint8_t> old = NoisyRecord(5);
    std::vector<uint8_t> longer = Scrambled(old);
    longer.insert(longer.end(), 100, 0x5A);
    WriteFile(programFile, longer);
    ASSERT_EQ(::chmod(temp.Root().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(windowsDir.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(programFile.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(programDir.c_str(), 0555), 0);
    shell::LoadSettings();
    SettingsRecord.HighscoreScore[2] = 4242;
    const std::vector<uint8_t> changed = LiveBytes();

    EXPECT_EQ(AsNormalUser([] {
                  shell::SaveSettings();
                  return static_cast<int>(shell::SettingsSaveFailed);
              }),
              0);
    EXPECT_EQ(ReadFile(programFile), Scrambled(changed));  // 599 bytes, not 699
    shell::LoadSettings();
    EXPECT_EQ(LiveBytes(), changed);
    EXPECT_EQ(Entries(programDir), std::vector<std::string>{"marivo.ini"});
    EXPECT_FALSE(Exists(windowsFile));
}

constexpr uid_t kNobody = 65534;

// Cases that need a file of another user can only be set up by root. Elsewhere they are left
// out, except under CI, which runs as root and must test everything.
bool MayActAsAnotherUser() {
    if (::geteuid() == 0) return true;
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true") ADD_FAILURE() << "CI runs this test as root";
    return false;
}

// Standard error of `body`, which runs in this process.
template <typename Body>
std::string ErrorsOf(Body body) {
    ::testing::internal::CaptureStderr();
    body();
    return ::testing::internal::GetCapturedStderr();
}

// A settings file that is a link is followed only as the system itself follows links when it
// protects against links planted in shared folders (fs.protected_symlinks): another user's
// link in a sticky folder open to all could otherwise make the game (run by root, say)
// overwrite any file. Such a link is neither read nor written; the second folder stands in.
TEST_F(SettingsFile, ALinkIsFollowedOnlyWhereTheSystemWouldFollowIt) {
    const uid_t me = ::geteuid();
    struct Case {
        const char* what;
        bool foreignLink;    // the link belongs to another user
        mode_t folderMode;   // of the folder holding the link
        bool foreignFolder;  // that folder belongs to the link's owner
        bool dangling;       // the linked file is not there yet
        bool followed;
    };
    const Case cases[] = {
        {"our link", false, 0755, false, false, true},
        {"our link to a file not yet there", false, 0755, false, true, true},
        {"our link in a sticky folder open to all", false, 01777, false, false, true},
        {"another's link in a sticky folder open to all", true, 01777, false, false, false},
        {"another's link to no file in a sticky folder open to all", true, 01777, false, true, false},
        {"another's link in its own sticky folder", true, 01777, true, false, true},
        {"another's link in a folder open to all but not sticky", true, 0777, false, false, true},
        {"another's link in a sticky folder only its owner writes", true, 01755, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.foreignLink && !MayActAsAnotherUser()) continue;
        const test::TempFolder place;
        const std::string folder = place.Sub("prog"), second = place.Sub("win");
        const std::string target = place.Sub("shared") + "/marivo-settings";
        const std::string link = folder + "/marivo.ini";
        shell::ProgramFolder = folder + "/";
        shell::WindowsFolder = second + "/";
        const std::vector<uint8_t> inTarget = Scrambled(NoisyRecord(6));
        if (!c.dangling) WriteFile(target, inTarget);
        ASSERT_EQ(::symlink("../shared/marivo-settings", link.c_str()), 0);
        if (c.foreignLink) {
            ASSERT_EQ(::lchown(link.c_str(), kNobody, kNobody), 0);
        }
        if (c.foreignFolder) {
            ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
        }
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);

        shell::ResetSettingsState();
        const std::string readErrors = ErrorsOf([] { shell::LoadSettings(); });
        EXPECT_EQ(shell::SettingsMissing, c.followed && !c.dangling ? 0 : 1);
        SettingsRecord.HighscoreScore[3] = 99;
        const std::string saveErrors = ErrorsOf([] { shell::SaveSettings(); });
        const std::vector<uint8_t> saved = Scrambled(LiveBytes());

        struct stat st;
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link became a plain file";
        EXPECT_EQ(st.st_uid, c.foreignLink ? kNobody : me);
        if (c.followed) {
            EXPECT_EQ(shell::SettingsSaveFailed, 0);
            EXPECT_EQ(ReadFile(target), saved);
            EXPECT_EQ(Entries(place.Path("shared")), std::vector<std::string>{"marivo-settings"});
            EXPECT_FALSE(Exists(second + "/marivo.ini"));
            EXPECT_EQ(readErrors + saveErrors, "");
        } else {
            EXPECT_EQ(shell::SettingsSaveFailed, 1);
            if (c.dangling) {
                EXPECT_FALSE(Exists(target)) << "a file was made where the link points";
            } else {
                EXPECT_EQ(ReadFile(target), inTarget) << "the linked file was written";
            }
            EXPECT_EQ(ReadFile(second + "/marivo.ini"), saved);
            const std::string said = "Verweis eines anderen Benutzers";
            EXPECT_NE(readErrors.find("nicht gelesen: " + link + " ("), std::string::npos) << readErrors;
            EXPECT_NE(saveErrors.find("nicht gespeichert: " + link + " ("), std::string::npos) << saveErrors;
            EXPECT_NE(saveErrors.find(said), std::string::npos) << saveErrors;
        }
        ::chmod(folder.c_str(), 0755);
    }
}

// Root without the right to pass over file permissions still has the right to change any
// file's mode: exactly the case where a read-only file of another user must keep its mode.
template <typename Body>
int AsRootWithoutOverride(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0) ::_exit(90);
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            data[cap / 32].effective &= ~(1u << (cap % 32));
        if (::syscall(SYS_capset, &header, data) != 0) ::_exit(91);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(SettingsFile, AnotherUsersReadOnlyFileKeepsItsMode) {
    if (!MayActAsAnotherUser()) GTEST_SKIP() << "needs root";
    const std::vector<uint8_t> theirs = Scrambled(NoisyRecord(8));
    WriteFile(programFile, theirs);
    ASSERT_EQ(::chown(programFile.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(programFile.c_str(), 0444), 0);
    ASSERT_EQ(::chown(programDir.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(programDir.c_str(), 0555), 0);
    shell::LoadSettings();
    EXPECT_EQ(AsRootWithoutOverride([] {
                  shell::SaveSettings();
                  return static_cast<int>(shell::SettingsSaveFailed);
              }),
              1);
    struct stat st;
    ASSERT_EQ(::stat(programFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u) << "another user's file had its mode changed";
    EXPECT_EQ(ReadFile(programFile), theirs);
    EXPECT_EQ(ReadFile(windowsFile), Scrambled(LiveBytes()));
}

// In a sticky folder (a copy unpacked in a folder open to all) another user's file stays
// theirs: root's save replaced it with a file of root's, which its owner could not save to
// any more. The record is written into it; owner and mode stay.
TEST_F(SettingsFile, AnotherUsersFileInAStickyFolderStaysTheirs) {
    if (!MayActAsAnotherUser()) GTEST_SKIP() << "needs root";
    WriteFile(programFile, Scrambled(NoisyRecord(9)));
    ASSERT_EQ(::chown(programFile.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(programFile.c_str(), 0664), 0);
    ASSERT_EQ(::chmod(programDir.c_str(), 01777), 0);
    shell::LoadSettings();
    ASSERT_EQ(LiveBytes(), NoisyRecord(9));
    SettingsRecord.HighscoreScore[3] = 77;
    shell::SaveSettings();
    EXPECT_EQ(shell::SettingsSaveFailed, 0);
    struct stat st;
    ASSERT_EQ(::lstat(programFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody) << "the file was taken over";
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(ReadFile(programFile), Scrambled(LiveBytes()));
    EXPECT_EQ(Entries(programDir), std::vector<std::string>{"marivo.ini"});
    EXPECT_FALSE(Exists(windowsFile));
    ::chmod(programDir.c_str(), 0755);
}

// A pipe, a device or a folder where the file should be: read, it is a damaged file (the
// defaults, a line on standard error) and never a wait; at the end it is left as it is and
// the second folder takes the settings. Each case runs in a child that a hang cannot keep.
TEST_F(SettingsFile, OnlyARegularFileIsReadOrWritten) {
    struct Case {
        const char* what;
        int (*make)(const char* path);
        mode_t type;
    };
    const Case cases[] = {
        {"a named pipe", [](const char* p) { return ::mkfifo(p, 0644); }, S_IFIFO},
        {"a folder", [](const char* p) { return ::mkdir(p, 0755); }, S_IFDIR},
        {"a link to a device", [](const char* p) { return ::symlink("/dev/null", p); }, S_IFCHR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::rmdir(programFile.c_str());
        ::unlink(programFile.c_str());
        ::unlink(windowsFile.c_str());
        ASSERT_EQ(c.make(programFile.c_str()), 0);
        const std::string errors = temp.Path("errors.txt");
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(5);
            const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, 2);
            shell::LoadSettings();
            if (shell::SettingsMissing != 1 || SettingsRecord.KeyExtra != 32) ::_exit(10);
            shell::SaveSettings();
            ::_exit(shell::SettingsSaveFailed == 1 ? 0 : 11);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "stopped by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        struct stat st;
        ASSERT_EQ(::stat(programFile.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << "replaced";
        EXPECT_EQ(ReadFile(windowsFile).size(), kSettingsSize);
        const std::string said = "keine gew\u00f6hnliche Datei";
        const std::vector<uint8_t> bytes = ReadFile(errors);
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_NE(text.find("nicht gelesen: " + programFile + " (" + said + ")"), std::string::npos) << text;
        EXPECT_NE(text.find("nicht gespeichert: " + programFile + " (" + said + ")"), std::string::npos) << text;
    }
}

// A save cut short by SIGKILL leaves marivo.ini.XXXXXX behind; the next save removes such
// files of its own, and nothing else.
TEST_F(SettingsFile, ASaveRemovesTheOldTemporaryFilesOfItsOwn) {
    struct Leftover {
        const char* name;
        int ageSeconds;
        enum { Ours, Theirs, Link, Folder } kind;
        bool removed;
    };
    const Leftover leftovers[] = {
        {"marivo.ini.a1B2c3", 120, Leftover::Ours, true},
        {"marivo.ini.Zz9y8X", 3600 * 24, Leftover::Ours, true},
        {"marivo.ini.k4L5m6", 10, Leftover::Ours, false},       // a save of another copy, now
        {"marivo.ini.bak", 120, Leftover::Ours, false},         // not our pattern
        {"marivo.ini.a1B2c3d", 120, Leftover::Ours, false},
        {"marivo.ini.a1-2c3", 120, Leftover::Ours, false},
        {"marivo.inix.a1B2c3", 120, Leftover::Ours, false},
        {"marivo.ini.Q1w2E3", 120, Leftover::Theirs, false},
        {"marivo.ini.L1n2K3", 120, Leftover::Link, false},
        {"marivo.ini.D1r2F3", 120, Leftover::Folder, false},
    };
    const bool others = MayActAsAnotherUser();
    std::vector<std::string> kept = {"marivo.ini"};
    const std::string outside = temp.Path("outside");
    WriteFile(outside, {1});
    for (const Leftover& l : leftovers) {
        if (l.kind == Leftover::Theirs && !others) continue;
        const std::string path = programDir + "/" + l.name;
        if (l.kind == Leftover::Link) {
            ASSERT_EQ(::symlink(outside.c_str(), path.c_str()), 0);
        } else if (l.kind == Leftover::Folder) {
            ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        } else {
            WriteFile(path, {1, 2, 3});
        }
        if (l.kind == Leftover::Theirs) {
            ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
        }
        const timespec when[2] = {{std::time(nullptr) - l.ageSeconds, 0},
                                  {std::time(nullptr) - l.ageSeconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), when, AT_SYMLINK_NOFOLLOW), 0);
        if (!l.removed) kept.push_back(l.name);
    }
    std::sort(kept.begin(), kept.end());
    shell::SetDefaultSettings();
    shell::SaveSettings();
    EXPECT_EQ(shell::SettingsSaveFailed, 0);
    EXPECT_EQ(Entries(programDir), kept);
    EXPECT_EQ(ReadFile(outside), std::vector<uint8_t>{1});
}

TEST_F(SettingsFile, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
    const std::vector<uint8_t> old = Scrambled(NoisyRecord(4));
    WriteFile(programFile, old);
    shell::LoadSettings();
    SettingsRecord.HighscoreScore[0] = 42;

    // Files may grow to 100 bytes only: the 599-byte write stops part-way.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    shell::SaveSettings();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(shell::SettingsSaveFailed, 1);
    EXPECT_EQ(ReadFile(programFile), old);
    EXPECT_EQ(Entries(programDir), std::vector<std::string>{"marivo.ini"});
    EXPECT_TRUE(ReadFile(windowsFile).empty());  // the second folder failed the same way
    EXPECT_EQ(Entries(windowsDir), std::vector<std::string>{});
}

TEST(RandomGenerator, StaysInRangeAndSpreadsEvenly) {
    shell::SeedRandom(12345);
    int counts[7] = {};
    for (int i = 0; i < 70000; ++i) {
        const int r = shell::Rand(7);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 7);
        ++counts[r];
    }
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);
    EXPECT_EQ(shell::Rand(0), 0);
    EXPECT_EQ(shell::Rand(-4), 0);
    EXPECT_EQ(shell::Rand(1), 0);
}

TEST(RandomGenerator, TheSameSeedGivesTheSameSequence) {
    shell::SeedRandom(99);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(shell::Rand(1000));
    shell::SeedRandom(99);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(shell::Rand(1000), first[i]);
    shell::SeedRandom(100);
    std::vector<int> other;
    for (int i = 0; i < 20; ++i) other.push_back(shell::Rand(1000));
    EXPECT_NE(other, first);
}

}  // namespace
