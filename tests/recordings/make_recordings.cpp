// Makes the recorded games that pin the rules (tests/recordings/*.vmrec), with the autoplayer
// and a few deliberate choices of its own: run once, and again only on purpose, since every
// rule change makes the old files fail.
//
//   make_recordings FOLDER
//
// first-level.vmrec          the first level played to its goal (with pauses and a lost focus)
// herons-items-deaths.vmrec  a game beyond level 6 with herons and hazards, every kind of item
//                            picked up, and a death of each kind (hazard, sinking pad, deadly
//                            item)
// game-over.vmrec            three lives lost on sinking pads, then Game Over left with a key
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "core/input.h"
#include "game/record.h"
#include "game/world.h"
#include "replay/format.h"
#include "replay/verify.h"
#include "support/autoplayer.h"
#include "support/botgame.h"

namespace {

using namespace game;

constexpr uint16_t kKeyOf[4] = {shell::HeldUp, shell::HeldRight, shell::HeldDown, shell::HeldLeft};
constexpr int kDx[4] = {0, 1, 0, -1}, kDy[4] = {-1, 0, 1, 0};
constexpr int kSeekHops = 8;  // how far the bot goes out of its way for an item

bool InGrid(int c, int r) {
    return c >= 0 && c <= lastColumn && r >= 0 && r <= lastRow;
}

// What the big game has seen so far.
struct Coverage {
    bool kind[10] = {};
    bool hazardDeath = false, sinkDeath = false, deadlyDeath = false;
    int topLevel = 0;
    bool Complete() const {
        for (bool k : kind)
            if (!k) return false;
        return hazardDeath && sinkDeath && deadlyDeath && topLevel >= 5;
    }
};
Coverage seen;

// The item about to be taken this frame (the figure rests on it in play) is counted.
void NoteItemTaken() {
    if (phase != Playing || jumpStep != 0) return;
    for (const Item& it : items)
        if (it.column == playerColumn && it.row == playerRow && it.kind >= 0 && it.kind < 10)
            seen.kind[it.kind] = true;
}

bool Wanted(const Item& it) {
    if (it.kind < 0 || it.kind > 9 || seen.kind[it.kind]) return false;
    // The deadly one only late, when the other deaths are done and a life is to spare.
    if (it.kind == Deadly) return level >= 5 && seen.hazardDeath && seen.sinkDeath && lives > 1;
    return true;
}

bool Passable(int c, int r) {
    if (!InGrid(c, r) || cells[c][r].occupant != 0) return false;
    const Cell& cell = cells[c][r];
    if (cell.stage > fullStage + 4) return false;
    for (const Item& it : items)
        if (it.column == c && it.row == r && !Wanted(it)) return false;
    return true;
}

// The first hop towards the nearest wanted item at most kSeekHops hops away, or -1.
int TowardsWantedItem() {
    int from[kMaxColumns][kMaxRows];
    for (auto& col : from)
        for (int& v : col) v = -2;
    std::deque<std::pair<int, int>> queue;
    from[playerColumn][playerRow] = -1;
    queue.push_back({playerColumn, playerRow});
    int depth[kMaxColumns][kMaxRows] = {};
    while (!queue.empty()) {
        const auto [c, r] = queue.front();
        queue.pop_front();
        for (const Item& it : items) {
            if (it.column != c || it.row != r || !Wanted(it) || from[c][r] == -1) continue;
            // Walk back to the first hop.
            int cc = c, rr = r, d = from[c][r];
            while (from[cc - kDx[d]][rr - kDy[d]] != -1) {
                cc -= kDx[d];
                rr -= kDy[d];
                d = from[cc][rr];
            }
            return d;
        }
        if (depth[c][r] >= kSeekHops) continue;
        for (int d = 0; d < 4; ++d) {
            const int nc = c + kDx[d], nr = r + kDy[d];
            if (!Passable(nc, nr) || from[nc][nr] != -2) continue;
            from[nc][nr] = d;
            depth[nc][nr] = depth[c][r] + 1;
            queue.push_back({nc, nr});
        }
    }
    return -1;
}

// Is (c, r) ahead of an active hazard that moves along its row or column?
bool InHazardPath(int c, int r) {
    const int x = c * cellWidth + cellWidth / 2, y = r * cellHeight + cellHeight / 2;
    for (const Hazard& h : hazards) {
        switch (h.direction) {
            case 0:
                if (std::abs(h.x - x) < 15 && h.y > y) return true;
                break;
            case 1:
                if (std::abs(h.y - y) < 15 && h.x < x) return true;
                break;
            case 2:
                if (std::abs(h.x - x) < 15 && h.y < y) return true;
                break;
            case 3:
                if (std::abs(h.y - y) < 15 && h.x > x) return true;
                break;
            default:
                break;
        }
    }
    return false;
}

uint16_t BigGameKeys() {
    NoteItemTaken();
    if (level > seen.topLevel) seen.topLevel = level;
    if (phase != Playing) return testsupport::ChooseKeys();
    if (jumpStep != 0 || pendingMove >= 0) return 0;
    const int toItem = TowardsWantedItem();
    if (toItem >= 0) return kKeyOf[toItem];
    if (level >= 5 && !seen.hazardDeath) {
        if (InHazardPath(playerColumn, playerRow)) return 0;
        for (int d = 0; d < 4; ++d) {
            const int c = playerColumn + kDx[d], r = playerRow + kDy[d];
            if (Passable(c, r) && InHazardPath(c, r)) return kKeyOf[d];
        }
    } else if (level >= 5 && !seen.sinkDeath && !IsStartCell(playerColumn, playerRow) &&
               !IsGoalCell(playerColumn, playerRow)) {
        return 0;  // waits until the pad goes under
    }
    return testsupport::ChooseKeys();
}

// The small game: hop off the start pad and wait there for the water, three times.
uint16_t DrownKeys() {
    if (phase == Ready || phase == GameOver) return shell::HeldRight;
    if (phase != Playing || jumpStep != 0 || pendingMove >= 0) return 0;
    if (IsStartCell(playerColumn, playerRow)) return shell::HeldUp;
    return 0;
}

bool Save(const std::string& path, const GameRecord& record) {
    const std::vector<uint8_t> bytes = testsupport::Bytes(record);
    const replay::Verification v = replay::VerifyRecording(bytes.data(), bytes.size(), 1u << 26);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return false;
    std::fclose(f);
    std::printf("%s: %zu bytes, %s\n", path.c_str(), bytes.size(), replay::VerdictLine(v).c_str());
    return v.verdict == replay::Verdict::Verified;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_recordings FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    bool ok = true;

    {
        testsupport::BotGame how;
        how.seed = 20261221;
        how.pauseEvery = 250;
        how.focusLossAt = 300;
        int after = -1;
        how.stopAfter = [&after](int f) {
            if (level >= 1 && after < 0) after = f;
            return after >= 0 && f >= after + 60;
        };
        ok = Save(folder + "first-level.vmrec", testsupport::PlayBotGame(how)) && ok;
    }
    {
        GameRecord found;
        bool done = false;
        for (uint32_t seed = 1; seed <= 400 && !done; ++seed) {
            seen = Coverage{};
            testsupport::effectWatcher = [](int16_t n) {
                if (n == 13) seen.hazardDeath = true;
                if (n == 11) seen.sinkDeath = true;
                if (n == 32) seen.deadlyDeath = true;
            };
            testsupport::BotGame how;
            how.seed = seed;
            how.maxFrames = 200000;
            how.keys = BigGameKeys;
            how.stopAfter = [](int) { return seen.Complete() && phase == Playing; };
            found = testsupport::PlayBotGame(how);
            done = seen.Complete();
            int kinds = 0;
            for (bool k : seen.kind) kinds += k;
            std::fprintf(stderr, "seed %u: level %d, %d kinds, deaths %d%d%d\n", seed,
                         seen.topLevel + 1, kinds, seen.hazardDeath, seen.sinkDeath,
                         seen.deadlyDeath);
        }
        testsupport::effectWatcher = nullptr;
        ok = done && Save(folder + "herons-items-deaths.vmrec", found) && ok;
    }
    {
        testsupport::BotGame how;
        how.seed = 77;
        how.keys = DrownKeys;
        ok = Save(folder + "game-over.vmrec", testsupport::PlayBotGame(how)) && ok;
    }
    return ok ? 0 : 1;
}
