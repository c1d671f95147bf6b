// Files handed over by the page (data/web/replay.js): written into the program's files and
// queued in Module.vmHanded as {path, name}.
#include "platform/openfile.h"

#include <emscripten.h>

namespace platform {

namespace {

EM_JS(int, vm_handed_count, (), { return (Module.vmHanded && Module.vmHanded.length) || 0; });

EM_JS(void, vm_handed_take, (char* path, int pathSize, char* name, int nameSize), {
    var handed = Module.vmHanded.shift();
    stringToUTF8(handed.path, path, pathSize);
    stringToUTF8(handed.name, name, nameSize);
});

}  // namespace

bool HandedFileWaiting() {
    return vm_handed_count() > 0;
}

bool TakeHandedFile(std::string& path, std::string& name) {
    if (!HandedFileWaiting()) return false;
    char pathBuffer[512] = {}, nameBuffer[512] = {};
    vm_handed_take(pathBuffer, sizeof pathBuffer, nameBuffer, sizeof nameBuffer);
    path = pathBuffer;
    name = nameBuffer;
    return true;
}

}  // namespace platform
