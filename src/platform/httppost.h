// One HTTP/1.1 POST over a plain socket: what `marivo --submit` sends a recording to a
// highscore board with. Plain http only: the game carries no TLS library (an https board is
// reached through a proxy on the player's machine).
#pragma once

#include <string>

namespace platform {

struct HttpAnswer {
    int status = 0;     // 0: no answer (then `error` says why, in German)
    std::string body;
    std::string error;
};

// POSTs `body` to http://host:port`target` and reads the whole answer, within `seconds`.
HttpAnswer HttpPost(const std::string& host, int port, const std::string& target,
                    const std::string& contentType, const std::string& body, int seconds);

}  // namespace platform
