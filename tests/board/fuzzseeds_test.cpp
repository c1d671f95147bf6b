// The request fuzzer's seeds and every input it ever found a fault with, in every build.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fuzz/board_driver.h"

namespace {

// A folder that cannot be opened gives an empty list, not an error. The order is whatever readdir
// delivers.
std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> out;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            // Skips "." and ".." along with hidden files.
            if (e->d_name[0] != '.') out.push_back(folder + "/" + e->d_name);
        }
        closedir(d);
    }
    return out;
}

TEST(BoardFuzzInputs, SeedsAndFindingsGetWellFormedAnswers) {
    std::string error;
    ASSERT_TRUE(fuzzdrive::SetUpBoard(error)) << error;
    const std::string base = VM_SOURCE_DIR "/tests/fuzz/";
    std::vector<std::string> inputs = Files(base + "corpus/board_request");
    // Without this a wrong path would leave the loop nothing to do and the test would pass. The
    // crashes folder has no such check, since it may rightly be empty.
    ASSERT_GE(inputs.size(), 5u);
    const std::vector<std::string> found = Files(base + "crashes/board_request");
    inputs.insert(inputs.end(), found.begin(), found.end());
    for (const std::string& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string data = bytes.str();
        for (const std::string& fault :
             fuzzdrive::DriveBoardRequest(reinterpret_cast<const uint8_t*>(data.data()), data.size())) {
            // Does not end the test, so one run names each faulty input.
            ADD_FAILURE() << path << ": " << fault;
        }
    }
    // The seed with a genuine game reached the store.
    EXPECT_FALSE(board::ListScores(10, 0).empty());
    // Comes after ListScores, which still needs the open store.
    board::CloseServer();
    board::CloseStore();
    board::StopVerifiers();
}

}  // namespace
