// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <vector>

namespace test {

inline int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
    // chmod follows a link: a test's link to /dev/null would make the device root's alone.
    if (type != FTW_SL && type != FTW_SLN) ::chmod(path, 0700);
    return ::remove(path);
}

class TempFolder {
public:
    TempFolder() {
        const char* base = ::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vmtest.XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data())) root_ = name.data();
    }
    ~TempFolder() {
        if (!root_.empty()) ::nftw(root_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    // Creates a sub-folder and gives its path (without a trailing "/").
    std::string Sub(const std::string& name) const {
        const std::string path = Path(name);
        ::mkdir(path.c_str(), 0755);
        return path;
    }

private:
    std::string root_;
};

// The names in a folder, sorted, without "." and "..".
inline std::vector<std::string> ListFolder(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace test
