// The desktop has no page to tell anything; `marivo --submit` is its way to the board.
#include "platform/announce.h"

namespace platform {

void AnnounceHighscoreEntry(int, const std::string&, const std::string&) {}

}  // namespace platform
