/*
 * Packs the facts that fix a game's start into one byte string of fixed layout and returns its raw
 * SHA-256 digest.
 */
#include "identity.h"

#include <openssl/evp.h>

#include <memory>

namespace board {

namespace {

// Lowest byte first on any machine: v = 0x0102 with 2 bytes appends 02 01.
void Add(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string GameIdentity(const replay::Recording& recording, const replay::Verification& v) {
    const game::GameRecord& g = recording.game;
    std::string facts = "marivo-game-2";
    Add(facts, g.rulesSeed, 4);
    Add(facts, static_cast<uint16_t>(g.startLevel), 2);
    Add(facts, g.lastGoalSound, 1);
    Add(facts, v.openingFrames, 4);
    Add(facts, v.openingDigest, 4);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // An empty result means that hashing failed; it is no identity.
    if (EVP_Digest(facts.data(), facts.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    return std::string(reinterpret_cast<char*>(digest), length);
}

}  // namespace board
