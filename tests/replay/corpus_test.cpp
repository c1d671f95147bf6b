// Every kept input of the recording reader's fuzz target (seeds and crash reproducers) through
// the reader and checker as the target drives them, and the seeds reach every verdict.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fuzz/recording_driver.h"

namespace {

std::vector<std::string> Files(const std::string& kind) {
    const std::string dir = std::string(VM_SOURCE_DIR) + "/tests/fuzz/" + kind + "/recording";
    std::vector<std::string> paths;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') paths.push_back(dir + "/" + e->d_name);
        ::closedir(d);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(RecordingCorpus, EveryKeptInputBehavesAndTheSeedsReachEveryVerdict) {
    std::vector<std::string> paths = Files("corpus");
    const std::vector<std::string> crashes = Files("crashes");
    paths.insert(paths.end(), crashes.begin(), crashes.end());
    ASSERT_GE(paths.size(), 5u);
    std::set<replay::Verdict> reached;
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        const fuzzdrive::RecordingOutcome out =
            fuzzdrive::DriveRecording(bytes.data(), bytes.size());
        for (const std::string& f : out.faults) ADD_FAILURE() << path << ": " << f;
        reached.insert(out.verdict);
    }
    EXPECT_EQ(reached.size(), 3u) << "the seeds should verify, mismatch and be damaged";
}

}  // namespace
