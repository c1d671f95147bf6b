// The desktop's window has no page around it: nobody needs to know the player's task.
#include "platform/playerview.h"

namespace platform {

void SetPlayerViewSource(void (*)(PlayerView&)) {}

}  // namespace platform
