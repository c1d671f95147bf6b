// The desktop program writes its settings on its way out (and a killed one keeps the file of
// its last run): the writer is not needed here.
#include "platform/persist.h"

namespace platform {

void SetSettingsWriter(void (*)()) {}

}  // namespace platform
