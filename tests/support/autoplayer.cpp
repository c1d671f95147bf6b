// The autoplayer plans in safe time spans: every cell gets the frames in which the figure may
// rest there (its pad expected up, no hazard path near), and a shortest-time search over
// (cell, span) finds the first move of the quickest safe route to the goal.
#include "autoplayer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "core/input.h"
#include "game/update.h"
#include "game/world.h"

namespace testsupport {

namespace {

using namespace game;

constexpr int kHorizon = 500;        // frames planned ahead
// Hazards are foreseen only this far: beyond it the later hazards' random directions would make
// every cell look deadly, and the plan is made again at every decision anyway.
constexpr int kHazardHorizon = 150;
constexpr int kNever = 1 << 28;      // an open end
constexpr int kHopFrames = 13;       // frames of a hop; the figure rests again one frame later
constexpr int kTouch = 21;           // the rules' touch range

struct Span {
    int from, to;  // inclusive frames
};

// A hazard's straight path: centre at frame t = (x0 + vx (t - t0), y0 + vy (t - t0)) for t in
// [t0, end]. A smear stands for every later hazard of an emitter in one direction: the whole ray
// from the emitter is dangerous from t0 + distance / speed on, for ever.
struct Path {
    int x0, y0, vx, vy, t0, end;
    bool smear;
};

struct Box {
    int x0, y0, x1, y1;  // anchor positions, field coordinates as the rules compare them
};

struct Node {
    int c, r, span;
    int arrive;
    int parent;          // node index, -1 for the start
    int key, pressAt;    // the move that led here
};

// Direction by key: 0 up, 1 right, 2 down, 3 left (the hop direction numbering).
constexpr int kDx[4] = {0, 1, 0, -1};
constexpr int kDy[4] = {-1, 0, 1, 0};
constexpr uint16_t kKeyBit[4] = {shell::HeldUp, shell::HeldRight, shell::HeldDown, shell::HeldLeft};

using Entry = std::pair<int, int>;  // arrival, node index

std::vector<Path> paths;                   // hazard paths of the current plan
std::vector<Span> restSpans[kMaxColumns][kMaxRows];  // safe resting frames per cell
std::vector<Span> dangerSpans;             // scratch list of Danger
int anchorOffsetX = 0, anchorOffsetY = 0;  // the figure's drift from its cell centre
int reach = kTouch;                        // touch range plus a safety margin
std::vector<Node> nodes;                     // the search's (cell, span) states
std::vector<int> best[kMaxColumns][kMaxRows];  // earliest arrival per cell and span
std::vector<Entry> open;                     // the search's heap

bool InGrid(int c, int r) { return c >= 0 && c <= lastColumn && r >= 0 && r <= lastRow; }

int AnchorX(int c) { return c * cellWidth + cellWidth / 2 + anchorOffsetX; }
int AnchorY(int r) { return r * cellHeight + cellHeight / 2 + anchorOffsetY; }

// Steps until a hazard at (x, y) moving in direction d leaves the screen.
int StepsToLeave(int x, int y, int d) {
    const int s = std::max<int>(1, hazardSpeed);
    switch (d) {
        case 0: return (y + 40) / s + 1;
        case 1: return (650 - x) / s + 1;
        case 2: return (490 - y) / s + 1;
        default: return (x + 40) / s + 1;
    }
}

bool LeadsIntoField(int d, int c, int r) {
    return (d == 0 && r > 0) || (d == 1 && c < lastColumn) || (d == 2 && r < lastRow) ||
           (d == 3 && c > 0);
}

void BuildPaths() {
    paths.clear();
    const int s = std::max<int>(1, hazardSpeed);
    for (int k = 0; k < kHazardSlots; ++k) {
        const Hazard& h = hazards[k];
        const bool emitter = k < emitterCount && InGrid(emitters[k].column, emitters[k].row);
        int launch = 0;  // the frame the emitter sends its next hazard
        if (h.direction >= 0 && h.direction <= 3) {
            const int vx = kDx[h.direction] * s, vy = kDy[h.direction] * s;
            launch = StepsToLeave(h.x, h.y, h.direction) - 1;
            paths.push_back({h.x + vx, h.y + vy, vx, vy, 0, launch, false});
        }
        if (!emitter) continue;
        const int c = emitters[k].column, r = emitters[k].row;
        const int ex = c * cellWidth + cellWidth / 2 + fieldOriginX;
        const int ey = r * cellHeight + cellHeight / 2 + fieldOriginY;
        int nextLaunch = kNever;
        for (int d = 0; d < 4; ++d) {
            if (!LeadsIntoField(d, c, r)) continue;
            const int steps = StepsToLeave(ex, ey, d);
            paths.push_back({ex, ey, kDx[d] * s, kDy[d] * s, launch, launch + steps, false});
            nextLaunch = std::min(nextLaunch, launch + steps);
        }
        for (int d = 0; d < 4; ++d)
            if (LeadsIntoField(d, c, r))
                paths.push_back({ex, ey, kDx[d] * s, kDy[d] * s, nextLaunch, kNever, true});
    }
}

// Frames in which the path comes within reach of an anchor inside the box; from > to: never.
Span PathDanger(const Path& p, const Box& b) {
    const Span none = {1, 0};
    const double lox = b.x0 - reach, hix = b.x1 + reach, loy = b.y0 - reach, hiy = b.y1 + reach;
    const bool horizontal = p.vx != 0;
    const double side = horizontal ? p.y0 : p.x0;
    if (side < (horizontal ? loy : lox) || side > (horizontal ? hiy : hix)) return none;
    const double start = horizontal ? p.x0 : p.y0;
    const double v = horizontal ? p.vx : p.vy;
    const double lo = horizontal ? lox : loy, hi = horizontal ? hix : hiy;
    if (p.smear) {
        const double nearEdge = v > 0 ? lo - start : start - hi;
        const double farEdge = v > 0 ? hi - start : start - lo;
        if (farEdge < 0) return none;
        const int from = p.t0 + static_cast<int>(std::floor(std::max(0.0, nearEdge) / std::fabs(v)));
        return {from, kNever};
    }
    double ta = p.t0 + (lo - start) / v, tb = p.t0 + (hi - start) / v;
    if (ta > tb) std::swap(ta, tb);
    const int from = std::max(p.t0, static_cast<int>(std::floor(ta)));
    const int to = std::min(p.end, static_cast<int>(std::ceil(tb)));
    return {from, to};
}

// The danger spans for a box, sorted and merged, into `out` (reused to spare allocations).
void Danger(const Box& b, std::vector<Span>& out) {
    out.clear();
    for (const Path& p : paths) {
        Span s = PathDanger(p, b);
        s.to = std::min(s.to, kHazardHorizon);
        if (s.from <= s.to) out.push_back(s);
    }
    if (out.size() < 2) return;
    std::sort(out.begin(), out.end(), [](Span a, Span z) { return a.from < z.from; });
    size_t kept = 0;
    for (size_t i = 1; i < out.size(); ++i) {
        if (out[i].from <= out[kept].to + 1)
            out[kept].to = std::max(out[kept].to, out[i].to);
        else
            out[++kept] = out[i];
    }
    out.resize(kept + 1);
}

bool BadItemAt(int c, int r) {
    for (const Item& it : items) {
        if (it.column != c || it.row != r) continue;
        if (it.kind == BackToStart || it.kind == Teleport || it.kind == Deadly || it.kind == Surprise)
            return true;
    }
    return false;
}

// The frames in which the pad of (c, r) is expected to be up (stage 14 or below). The next stage
// change is known exactly from the timer; later random waits are taken at a low quantile of
// their band, so a plan rarely trusts a pad too long, and a plan is rebuilt at every decision.
Span PadUp(int c, int r) {
    if (IsGoalCell(c, r) || IsStartCell(c, r)) return {0, kNever};
    const Cell& cell = cells[c][r];
    const PadTiming& t = PadTimingForLevel(level);
    const auto low = [](int base, int range) { return base + 1 + (range - 1) * 3 / 10; };
    const auto high = [](int base, int range) { return base + 1 + (range - 1) * 7 / 10; };
    const int shrinkStep = low(t.shrinkBase, t.shrinkRange);
    const int growStep = 3;  // re-emerging steps last 1 + Rand(4) frames
    const int fullToSunk = low(t.holdBase, t.holdRange) + (14 - fullStage) * shrinkStep;
    const int next = cell.timer + 1;  // frame of the next stage change
    if (cell.stage <= 14) {
        if (cell.growing == 0) return {0, next + (14 - cell.stage) * shrinkStep - 1};
        const int steps = std::max(1, cell.stage - fullStage);
        return {0, next + (steps - 1) * growStep + fullToSunk - 1};
    }
    int rise = next;
    if (cell.growing == 0) {
        const int sunk = next + (20 - cell.stage) * (kSinkFrameWait + 1);
        rise = sunk + high(t.submergedBase, t.submergedRange);
    }
    return {rise, rise + (14 - fullStage) * growStep + fullToSunk - 1};
}

void BuildRestSpans() {
    for (int c = 0; c <= lastColumn; ++c) {
        for (int r = 0; r <= lastRow; ++r) {
            std::vector<Span>& out = restSpans[c][r];
            out.clear();
            if (cells[c][r].occupant != 0 || BadItemAt(c, r)) continue;
            const Span up = PadUp(c, r);
            if (up.from > up.to) continue;
            const Box at = {AnchorX(c), AnchorY(r), AnchorX(c), AnchorY(r)};
            Danger(at, dangerSpans);
            int from = up.from;
            for (const Span& d : dangerSpans) {
                if (d.to < from) continue;
                if (d.from > up.to) break;
                if (d.from > from) out.push_back({from, d.from - 1});
                from = std::max(from, d.to + 1);
            }
            if (from <= up.to) out.push_back({from, up.to});
        }
    }
}

// The move delay for a key pressed in frame d, from the energy the rules will have by then.
int DelayAt(int d) {
    int e = energy;
    if (d >= energyTick) e -= 1 + (d - energyTick) / (energyPeriod + 1);
    e = std::max(0, e);
    return std::max(1, (kFullEnergy - e) / 4);
}

// Earliest key press frame >= pressFrom whose move (made at m = d + delay - 1) lies in
// [mLo, mHi] with the hop frames m+1..m+13 clear of `danger`; -1 when there is none.
int EarliestPress(int pressFrom, int mLo, int mHi, const std::vector<Span>& danger) {
    int d = pressFrom;
    for (int guard = 0; guard < 4 * kHorizon; ++guard) {
        const int m = d + DelayAt(d) - 1;
        if (m > mHi || d > kHorizon) return -1;
        if (m < mLo) {
            d += mLo - m;
            continue;
        }
        bool clear = true;
        for (const Span& s : danger) {
            if (m + 1 <= s.to && m + kHopFrames >= s.from) {
                d += std::max(1, s.to - m);
                clear = false;
                break;
            }
        }
        if (clear) return d;
    }
    return -1;
}

uint16_t PlanMove() {
    reach = kTouch + 2 * std::max<int>(1, hazardSpeed) + 4;
    anchorOffsetX = figureX - (playerColumn * cellWidth + cellWidth / 2);
    anchorOffsetY = figureY - (playerRow * cellHeight + cellHeight / 2);
    BuildPaths();
    BuildRestSpans();

    nodes.clear();
    for (int c = 0; c <= lastColumn; ++c)
        for (int r = 0; r <= lastRow; ++r)
            best[c][r].assign(restSpans[c][r].size(), kNever);

    // The figure's own cell: from now until its first danger (at least long enough to leave).
    std::vector<Span>& own = restSpans[playerColumn][playerRow];
    int ownSpan = -1;
    for (size_t i = 0; i < own.size(); ++i)
        if (own[i].from <= 0 && own[i].to >= 0) ownSpan = static_cast<int>(i);
    if (ownSpan < 0) {
        own.insert(own.begin(), Span{0, DelayAt(0) - 1});
        best[playerColumn][playerRow].insert(best[playerColumn][playerRow].begin(), kNever);
        ownSpan = 0;
    }
    open.clear();
    const auto push = [](int arrive, int index) {
        open.push_back({arrive, index});
        std::push_heap(open.begin(), open.end(), std::greater<Entry>());
    };
    nodes.push_back({playerColumn, playerRow, ownSpan, 0, -1, 0, 0});
    best[playerColumn][playerRow][ownSpan] = 0;
    push(0, 0);

    int goalNode = -1;
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), std::greater<Entry>());
        const auto [arrive, index] = open.back();
        open.pop_back();
        const Node n = nodes[index];
        if (arrive != best[n.c][n.r][n.span]) continue;
        if (IsGoalCell(n.c, n.r)) {
            goalNode = index;
            break;
        }
        const Span here = restSpans[n.c][n.r][n.span];
        for (int dir = 0; dir < 4; ++dir) {
            const int c1 = n.c + kDx[dir], r1 = n.r + kDy[dir];
            if (!InGrid(c1, r1) || cells[c1][r1].occupant != 0) continue;
            const int c2 = c1 + kDx[dir], r2 = r1 + kDy[dir];
            // A boosted move (speedBoostTimer still above 0 after its decrement in frame m)
            // covers two cells unless the first is on the edge.
            const int lastBoosted = speedBoostTimer - 2;
            for (int doubled = 0; doubled < 2; ++doubled) {
                int bc = c1, br = r1, mLo = 0, mHi = here.to;
                if (doubled) {
                    if (!InGrid(c2, r2)) continue;
                    bc = c2;
                    br = r2;
                    mHi = std::min(mHi, lastBoosted);
                } else if (InGrid(c2, r2)) {
                    mLo = std::max(mLo, lastBoosted + 1);
                }
                if (mLo > mHi) continue;
                const Box hop = {std::min(AnchorX(n.c), AnchorX(bc)), std::min(AnchorY(n.r), AnchorY(br)),
                                 std::max(AnchorX(n.c), AnchorX(bc)), std::max(AnchorY(n.r), AnchorY(br))};
                Danger(hop, dangerSpans);
                const std::vector<Span>& danger = dangerSpans;
                const std::vector<Span>& there = restSpans[bc][br];
                for (size_t j = 0; j < there.size(); ++j) {
                    const int lo = std::max(mLo, there[j].from - kHopFrames - 1);
                    const int hi = std::min(mHi, there[j].to - kHopFrames - 1);
                    if (lo > hi) continue;
                    const int d = EarliestPress(arrive, lo, hi, danger);
                    if (d < 0) continue;
                    const int landed = d + DelayAt(d) - 1 + kHopFrames + 1;
                    if (landed >= best[bc][br][j]) continue;
                    best[bc][br][j] = landed;
                    nodes.push_back({bc, br, static_cast<int>(j), landed, index, dir, d});
                    push(landed, static_cast<int>(nodes.size()) - 1);
                }
            }
        }
    }

    int target = goalNode;
    if (target < 0) {
        // No route to the goal yet: go to the place nearest the goal among those that stay safe a
        // good while (waiting on the start cell for ever would stall the game), else to the one
        // that stays safe longest.
        constexpr int kSafeEnough = 120;
        int bestDistance = kNever, bestArrive = kNever, longest = -1, longestNode = 0;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const Node& n = nodes[i];
            if (n.arrive != best[n.c][n.r][n.span]) continue;
            const int end = std::min(restSpans[n.c][n.r][n.span].to, kHorizon);
            const int distance = std::abs(n.c - goalColumn) + std::abs(n.r - goalRow);
            if (end >= std::min(kHorizon, n.arrive + kSafeEnough) &&
                (distance < bestDistance || (distance == bestDistance && n.arrive < bestArrive))) {
                bestDistance = distance;
                bestArrive = n.arrive;
                target = static_cast<int>(i);
            }
            if (end > longest) {
                longest = end;
                longestNode = static_cast<int>(i);
            }
        }
        if (target < 0) target = longestNode;
    }
    if (target <= 0) return 0;
    while (nodes[target].parent > 0) target = nodes[target].parent;
    return nodes[target].pressAt == 0 ? kKeyBit[nodes[target].key] : 0;
}

}  // namespace

uint16_t ChooseKeys() {
    switch (phase) {
        case Ready:
        case GameOver:
            return shell::HeldRight;
        case Playing:
            if (jumpStep != 0 || pendingMove >= 0) return 0;
            if (!InGrid(playerColumn, playerRow)) return 0;
            return PlanMove();
        default:
            return 0;
    }
}

int RunFrames(int n, const std::function<bool(int frame)>& afterFrame) {
    for (int frame = 0; frame < n; ++frame) {
        const bool animate = phase == Playing || phase == LevelDone || phase == Dying;
        if (!shell::Paused && animate) {
            for (int16_t r = 0; r <= lastRow; ++r)
                for (int16_t c = 0; c <= lastColumn; ++c) AnimatePad(c, r);
            for (int16_t k = 0; k < kHazardSlots; ++k)
                if (hazards[k].direction != -1) AnimateHazardFrame(k);
        }
        shell::HeldKeys = ChooseKeys();
        if (!shell::Paused) UpdateGame();
        if (afterFrame && !afterFrame(frame)) return frame + 1;
        if (shell::PendingCommand != 0) {
            shell::LastCommand = shell::PendingCommand;
            shell::PendingCommand = 0;
            if (shell::LastCommand == shell::CmdBack) return frame + 1;
        }
    }
    return n;
}

}  // namespace testsupport
