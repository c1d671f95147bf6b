// The settings on the web: the settings folder is a database-backed folder (IndexedDB); the
// writer is called every second while the game runs and when the page is hidden or left, and
// the folder is stored whenever what it holds changed.
#include "platform/persist.h"

#include <emscripten.h>

#include <cstdio>
#include <dirent.h>
#include <string>

#include "platform/clock.h"
#include "platform/web/webpage.h"

namespace platform {

namespace {

constexpr uint32_t kWriteEveryMs = 1000;
const char* const kSettingsFolder = "/settings";

void (*writer)() = nullptr;   // the program's settings writer, once it has one
uint32_t lastWriteMs = 0;     // when the writer last ran
std::string storedContent;    // what the folder held when it was last stored
bool storedOnce = false;      // storedContent holds the folder as loaded or stored

// Every file of the folder, names and bytes, as one string to compare.
std::string FolderContent() {
    std::string content;
    DIR* dir = opendir(kSettingsFolder);
    if (!dir) return content;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::FILE* f = std::fopen((std::string(kSettingsFolder) + "/" + name).c_str(), "rb");
        if (!f) continue;
        content += name;
        content += '\0';
        char buffer[1024];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
        std::fclose(f);
        content += '\0';
    }
    closedir(dir);
    return content;
}

}  // namespace

EM_JS(void, vm_store_settings, (), {
    if (Module.vmStoring) { Module.vmStoreAgain = true; return; }
    Module.vmStoring = true;
    FS.syncfs(false, function(error) {
        Module.vmStoring = false;
        if (error) console.warn("Vantrel Marivolant: Einstellungen nicht gespeichert (" + error + ")");
        else Module.vmSettingsStored = (Module.vmSettingsStored || 0) + 1;
        if (Module.vmStoreAgain) { Module.vmStoreAgain = false; vm_store_settings(); }
    });
});

// Mounts the database-backed folder and fills it from the database; a database that cannot
// be read leaves it empty (the program then starts with its defaults).
EM_ASYNC_JS(void, vm_load_settings, (), {
    try { FS.mkdir("/settings"); } catch (e) {}
    try { FS.mount(IDBFS, {}, "/settings"); } catch (e) {
        console.warn("Vantrel Marivolant: kein Speicher für Einstellungen (" + e + ")");
        return;
    }
    await new Promise(function(resolve) {
        FS.syncfs(true, function(error) {
            if (error) console.warn("Vantrel Marivolant: gespeicherte Einstellungen nicht lesbar (" + error + ")");
            resolve();
        });
    });
});

void SetSettingsWriter(void (*write)()) {
    writer = write;
    lastWriteMs = Milliseconds();
}

namespace web {

void LoadSettingsFolder() {
    vm_load_settings();
    storedContent = FolderContent();
    storedOnce = true;
}

void KeepSettings(bool now) {
    if (!writer) return;
    const uint32_t ms = Milliseconds();
    if (!now && ms - lastWriteMs < kWriteEveryMs) return;
    lastWriteMs = ms;
    writer();
    StoreSettingsFolder();
}

void StoreSettingsFolder() {
    if (!storedOnce) return;
    std::string content = FolderContent();
    if (content == storedContent) return;
    storedContent = std::move(content);
    vm_store_settings();
}

}  // namespace web

}  // namespace platform

// Files on the page live in memory, and the settings folder goes to the database whenever what
// it holds changed (StoreSettingsFolder). Emscripten's own fsync stores the whole folder and
// waits for the database inside the caller: a pause in the middle of a game frame, and a
// broken program when the settings are written from a page event (hiding, leaving).
extern "C" int fsync(int) { return 0; }

// The page is being hidden or left: the settings are written and stored at once.
extern "C" EMSCRIPTEN_KEEPALIVE void vm_web_page_left() { platform::web::KeepSettings(true); }
