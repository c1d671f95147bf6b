// What the board answers: the JSON interface under /api/v1/, the ranking page and the game.
#pragma once

#include <cstddef>
#include <string>

#include "options.h"

namespace httplib {
class Server;
}

namespace board {

constexpr size_t kMaxBodyBytes = 64 * 1024;  // the largest recording taken
constexpr int kMaxPageRows = 100;

// Sets up every route on `server` with the limits of `options`.
void AddRoutes(httplib::Server& server, const Options& options);

// The address submissions are counted under: the peer, or the last hop a trusted proxy names;
// IPv6 addresses by their /64 network, which one machine usually has to itself.
std::string CountedAddress(const std::string& peer, const std::string& forwardedFor,
                           const std::vector<std::string>& trustedProxies);

}  // namespace board
