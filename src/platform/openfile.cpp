// The desktop program is handed no files while it runs.
#include "platform/openfile.h"

namespace platform {

bool HandedFileWaiting() {
    return false;
}

bool TakeHandedFile(std::string&, std::string&) {
    return false;
}

}  // namespace platform
