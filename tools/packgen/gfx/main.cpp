// Draws the seven pictures and writes the picture pack: packgen_gfx OUT.gfx [--png DIR]
// [--icon DIR]. --png also writes each picture and two composed mock screens for review.
#include <cstdio>
#include <string>
#include <vector>

#include "font.h"
#include "packwriter.h"
#include "pictures.h"
#include "pngwriter.h"

namespace {

// Builds the pictures in memory, encodes them as BMPs and writes them as one pack, then optionally
// writes PNG copies, mock screens and icons. The pack comes first, and failing to write it ends
// the run before any PNG is attempted. Later PNG failures are reported one by one and gathered
// into the exit code: 0 for success, 1 for a failed write, 2 for wrong arguments.
bool WritePng(const std::string& dir, const char* name, const gfx::Image& img, bool alpha = false) {
    const std::string path = dir + "/" + name + ".png";
    if (gfx::WriteFile(path, gfx::EncodePng(img, alpha))) return true;
    std::fprintf(stderr, "packgen_gfx: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, pngDir, iconDir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given last, without its directory, fails this test and ends in the usage
        // message, as does a second output name.
        if (a == "--png" && i + 1 < argc) {
            pngDir = argv[++i];
        } else if (a == "--icon" && i + 1 < argc) {
            iconDir = argv[++i];
        } else if (out.empty() && !a.empty() && a[0] != '-') {
            out = a;
        } else {
            std::fprintf(stderr, "usage: packgen_gfx OUT.gfx [--png DIR] [--icon DIR]\n");
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: packgen_gfx OUT.gfx [--png DIR] [--icon DIR]\n");
        return 2;
    }

    const gfx::Image title = gfx::BuildTitle();
    // Derived from the finished title, so title must be built first.
    const gfx::Image title1 = gfx::BuildTitle1(title);
    const gfx::Image water = gfx::BuildWater();
    const gfx::Image frogs = gfx::BuildFrogs();
    const gfx::Image fonts = gfx::BuildFontSheet();
    const gfx::Image status = gfx::BuildStatus();
    const gfx::Image sheet = gfx::BuildGfxSheet();

    // Pack order is the picture index order the game loads.
    const std::vector<const gfx::Image*> pictures = {&title, &title1, &water, &frogs,
                                                     &fonts, &status, &sheet};
    std::vector<std::vector<uint8_t>> bmps;
    for (const gfx::Image* p : pictures) bmps.push_back(gfx::EncodeBmp(*p));
    if (!gfx::WriteFile(out, gfx::BuildPicturePack(bmps))) {
        std::fprintf(stderr, "packgen_gfx: cannot write %s\n", out.c_str());
        return 1;
    }

    bool ok = true;
    if (!pngDir.empty()) {
        const char* names[] = {"title", "title1", "water", "frogs", "fonts", "status", "gfx"};
        // WritePng stands left of the && so that it still runs after an earlier failure; with ok
        // first, one failure would skip all the remaining files.
        for (size_t i = 0; i < pictures.size(); ++i) ok = WritePng(pngDir, names[i], *pictures[i]) && ok;
        ok = WritePng(pngDir, "mock_game", gfx::ComposeGameMock(water, status, sheet, frogs, fonts)) && ok;
        ok = WritePng(pngDir, "mock_menu", gfx::ComposeMenuMock(title, title1, sheet, fonts)) && ok;
        ok = WritePng(pngDir, "mock_scores", gfx::ComposeScoresMock(title, title1, sheet, fonts)) && ok;
        ok = WritePng(pngDir, "mock_sound", gfx::ComposeSoundMock(title, title1, sheet, fonts)) && ok;
    }
    if (!iconDir.empty()) {
        // The hicolor sizes menus, docks and software centres ask for.
        for (int size : {32, 48, 64, 128, 256}) {
            const std::string name = "vantrel-marivolant-" + std::to_string(size);
            // Icons are the only PNGs written with the alpha flag set.
            ok = WritePng(iconDir, name.c_str(), gfx::BuildIcon(size), true) && ok;
        }
    }
    return ok ? 0 : 1;
}
