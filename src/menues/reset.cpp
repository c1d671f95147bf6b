// The menus' reset to their start-up values.
#include "menues/controller.h"
#include "menues/highscore.h"
#include "menues/pages.h"
#include "menues/panel.h"

namespace menues {

void ResetMenues() {
    FirstMenuRun = 1;
    NameEntryMode = 0;
    CurrentPage = PageNone;
    SelectedItem = 0;
    PanelSave = SaveRect{};
    PointerSave = SaveRect{};
}

}  // namespace menues
