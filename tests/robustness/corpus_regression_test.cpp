// Every kept fuzz input (seeds and crash reproducers) through the readers as the fuzz targets
// drive them: no crash, no fault against the file layouts, no memory out of all proportion to
// the file, and the seeds still reach every outcome.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/reader_drivers.h"
#include "support/memory.h"

namespace {

// A file of a few KB may make the readers take a few MB (a picture decoded, a sound converted to
// the device's rate); this is far above that and far below what a broken size field can ask for.
constexpr long kMaxPeakGrowthBytes = 128L << 20;

struct Input {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The files of tests/fuzz/<kind>/<target>/ (hidden files keep empty folders in git).
std::vector<Input> Inputs(const std::string& kind, const std::string& target) {
    const std::string dir = std::string(VM_SOURCE_DIR) + "/tests/fuzz/" + kind + "/" + target;
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::vector<Input> inputs;
    for (const std::string& n : names)
        inputs.push_back({kind + "/" + target + "/" + n, fuzzdrive::ReadFile(dir + "/" + n)});
    return inputs;
}

std::vector<Input> AllInputs(const std::string& target) {
    std::vector<Input> inputs = Inputs("corpus", target);
    const std::vector<Input> crashes = Inputs("crashes", target);
    inputs.insert(inputs.end(), crashes.begin(), crashes.end());
    return inputs;
}

// What a child run reported: the outcome numbers the driver gave, its faults, and whether the
// child ended normally.
struct ChildReport {
    std::vector<long> numbers;
    fuzzdrive::Faults faults;
    std::string ending;  // empty for a normal end
};

// Runs `drive` in a child process, so a crashing input is reported by name instead of taking the
// whole test program down, and the child's peak memory belongs to this one input. The child
// writes "n <number>" and "f <fault>" lines into a pipe.
ChildReport InChild(const std::function<void(std::vector<long>&, fuzzdrive::Faults&)>& drive) {
    ChildReport report;
    std::fflush(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) {
        report.ending = "no pipe";
        return report;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const long before = testsupport::ResidentBytes();
        std::vector<long> numbers;
        fuzzdrive::Faults faults;
        drive(numbers, faults);
        struct rusage use {};
        ::getrusage(RUSAGE_SELF, &use);
        const long growth = use.ru_maxrss * 1024L - before;
        if (growth > kMaxPeakGrowthBytes)
            faults.push_back("peak memory grew by " + std::to_string(growth >> 20) + " MB");
        std::string text;
        for (long n : numbers) text += "n " + std::to_string(n) + "\n";
        for (const std::string& f : faults) text += "f " + f + "\n";
        for (size_t done = 0; done < text.size();) {
            const ssize_t w = ::write(fds[1], text.data() + done, text.size() - done);
            if (w <= 0) break;
            done += static_cast<size_t>(w);
        }
        ::_exit(0);  // no exit handlers: the scratch folder and the test framework are the parent's
    }
    ::close(fds[1]);
    std::string text;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(fds[0], chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<size_t>(got));
    ::close(fds[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
        report.ending = "no child";
    } else if (WIFSIGNALED(status)) {
        report.ending = "crashed with signal " + std::to_string(WTERMSIG(status));
    } else if (WEXITSTATUS(status) != 0) {
        report.ending = "ended with status " + std::to_string(WEXITSTATUS(status));
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("n ", 0) == 0) report.numbers.push_back(std::stol(line.substr(2)));
        if (line.rfind("f ", 0) == 0) report.faults.push_back(line.substr(2));
    }
    return report;
}

// Drives every input of `target` in a child each; the outcome numbers per input, in order.
std::vector<std::vector<long>> DriveAll(
    const std::string& target, size_t numbersPerInput,
    const std::function<void(const Input&, std::vector<long>&, fuzzdrive::Faults&)>& drive) {
    fuzzdrive::ScratchRoot();  // made (and later removed) by this process, shared by the children
    std::vector<std::vector<long>> outcomes;
    const std::vector<Input> inputs = AllInputs(target);
    EXPECT_FALSE(inputs.empty()) << "no inputs for " << target;
    for (const Input& in : inputs) {
        const ChildReport r = InChild([&](std::vector<long>& numbers, fuzzdrive::Faults& faults) {
            drive(in, numbers, faults);
        });
        std::string faults;
        for (const std::string& f : r.faults) faults += "\n  " + f;
        EXPECT_TRUE(r.ending.empty() && r.faults.empty()) << in.name << ": " << r.ending << faults;
        if (r.ending.empty() && r.numbers.size() == numbersPerInput) outcomes.push_back(r.numbers);
    }
    return outcomes;
}

TEST(CorpusRegression, SettingsFilesGiveTheFileOrTheDefaultsAndSurviveASave) {
    const auto outcomes = DriveAll(
        "settings", 1, [](const Input& in, std::vector<long>& numbers, fuzzdrive::Faults& faults) {
            const fuzzdrive::SettingsOutcome out =
                fuzzdrive::DriveSettings(in.bytes.data(), in.bytes.size());
            numbers = {out.fromFile ? 1L : 0L};
            faults = out.faults;
        });
    // The seeds hold valid files (also a longer one and one with wild values) and rejected ones.
    const long fromFile =
        std::count_if(outcomes.begin(), outcomes.end(), [](const auto& o) { return o[0] == 1; });
    EXPECT_GE(fromFile, 3);
    EXPECT_GE(static_cast<long>(outcomes.size()) - fromFile, 5);
}

TEST(CorpusRegression, PicturePacksOpenLoadAndCloseAsTheLayoutSays) {
    const auto outcomes = DriveAll(
        "picpack", 2, [](const Input& in, std::vector<long>& numbers, fuzzdrive::Faults& faults) {
            const fuzzdrive::PicturePackOutcome out =
                fuzzdrive::DrivePicturePack(in.bytes.data(), in.bytes.size());
            numbers = {out.state, out.loaded};
            faults = out.faults;
        });
    long opened = 0, refused = 0, mostPictures = 0;
    for (const auto& o : outcomes) {
        ++(o[0] == 2 ? opened : refused);
        mostPictures = std::max(mostPictures, o[1]);
    }
    EXPECT_GE(opened, 5);
    EXPECT_GE(refused, 4);
    EXPECT_EQ(mostPictures, 7) << "the valid seed pack no longer loads all seven pictures";
}

TEST(CorpusRegression, SoundPacksReadLoadPlayAndCloseAsTheLayoutSays) {
    const auto outcomes = DriveAll(
        "soundpack", 5, [](const Input& in, std::vector<long>& numbers, fuzzdrive::Faults& faults) {
            const fuzzdrive::SoundPackOutcome out =
                fuzzdrive::DriveSoundPack(in.bytes.data(), in.bytes.size());
            numbers = {out.state, out.inMemory, out.seaBuffer ? 1L : 0L, out.played,
                       soundfx::SoundDeviceReady};
            faults = out.faults;
            soundfx::ReleaseSoundDevice();
        });
    long ready = 0, refused = 0, seaBuilt = 0, mostInMemory = 0, mostPlayed = 0, withDevice = 0;
    for (const auto& o : outcomes) {
        ++(o[0] == 2 ? ready : refused);
        seaBuilt += o[2];
        mostInMemory = std::max(mostInMemory, o[1]);
        mostPlayed = std::max(mostPlayed, o[3]);
        withDevice += o[4];
    }
    EXPECT_GE(ready, 8);
    EXPECT_GE(refused, 4);
    EXPECT_EQ(mostInMemory, 35) << "the valid seed pack no longer loads all 35 sounds";
    // SDL's silent device is always there, so the sea buffer and the effects are reached.
    EXPECT_EQ(withDevice, static_cast<long>(outcomes.size()));
    EXPECT_GE(seaBuilt, 3);
    EXPECT_EQ(mostPlayed, 34);
}

}  // namespace
