// A player that reads the screen and presses keys, for the end-to-end journeys. It knows the
// field of the first two levels (8 x 5 cells of 80 x 84 pixels from (0, 2)), finds the frog
// and the pads in screenshots, and hops towards the flag over big pads.
//
//   e2e_pondbot -d DISPLAY [--keys L,R,U,D] [--tap] [--timeout S] [--log FILE] MODE
//
//   win     play until the level number in the status bar changes (exit 0), or until
//           "Game Over" (exit 1) or the timeout (exit 3)
//   die     hop into the water until "Game Over" shows (exit 0; timeout exit 3)
//   moves   from a fresh "Bereit ?": start play, then hop right, left, up and down (out from
//           the start pad and back, going on from wherever an item carried the frog);
//           exit 0 when each direction once brought the frog into its cell
//   state   print what the screen shows (frog cell, pads, text, level digits)
//
// Keys are xdotool key names; a key is held for 60 ms so that at least one 13 ms frame of the
// game sees it down. With --tap a key is pressed and released at once (xdotool's "key"), as a
// quick finger does, and in "moves" a tap that does not move the frog fails the check.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen.h"

namespace {

using e2e::Image;
using e2e::Rgb;

constexpr int kCols = 8, kRows = 5, kCellW = 80, kCellH = 84, kOriginX = 0, kOriginY = 2;
constexpr int kGoalCol = kCols - 1, kGoalRow = 0;
constexpr int kStartCol = 0, kStartRow = kRows - 1;

std::string g_display;
std::string g_keys[4] = {"Left", "Right", "Up", "Down"};  // by direction below
std::FILE* g_log = stderr;
bool g_tap = false;  // press and release at once instead of holding

enum Dir { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };
const int kDc[4] = {-1, 1, 0, 0};
const int kDr[4] = {0, 0, -1, 1};
const char* kDirName[4] = {"left", "right", "up", "down"};

int CentreX(int c) { return kOriginX + c * kCellW + kCellW / 2; }
int CentreY(int r) { return kOriginY + r * kCellH + kCellH / 2; }

void Log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* fmt, ...) {
    static const int64_t start = e2e::NowMs();
    std::fprintf(g_log, "[bot %6.2fs] ", static_cast<double>(e2e::NowMs() - start) / 1000.0);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(g_log, fmt, ap);
    va_end(ap);
    std::fputc('\n', g_log);
    std::fflush(g_log);
}

void Press(Dir d) {
    const std::string& k = g_keys[d];
    const std::string cmd =
        g_tap ? "xdotool key '" + k + "'"
              : "xdotool keydown '" + k + "' && sleep 0.06 && xdotool keyup '" + k + "'";
    if (std::system(cmd.c_str()) != 0) Log("xdotool failed for %s", k.c_str());
}

// Pixels of the frog's body when it sits at rest in cell (c, r): the 66 x 100 picture stands
// with its feet 16 pixels below the cell centre.
int FigurePixels(const Image& img, int c, int r) {
    const int ax = CentreX(c), ay = CentreY(r);
    int n = 0;
    for (int y = ay - 70; y < ay + 10; ++y)
        for (int x = ax - 28; x < ax + 28; ++x)
            if (e2e::IsFigureGreen(img.At(x, y))) ++n;
    return n;
}

struct FrogSpot {
    int c = -1, r = -1, pixels = 0;
};

FrogSpot FindFrog(const Image& img) {
    FrogSpot best;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const int n = FigurePixels(img, c, r);
            if (n > best.pixels) best = {c, r, n};
        }
    if (best.pixels < 350) best.c = best.r = -1;
    return best;
}

// Whether (x, y) lies under the frog's picture when it rests in (fc, fr).
bool UnderFrog(int x, int y, int fc, int fr) {
    if (fc < 0) return false;
    const int ax = CentreX(fc), ay = CentreY(fr);
    return x >= ax - 34 && x < ax + 34 && y >= ay - 85 && y < ay + 17;
}

// The pad's radius in a cell: along six rays from the centre, the farthest pad-green pixel
// within 40 pixels; rays under the frog are left out. The second longest ray is taken when
// enough rays are free (the pad's notch shortens one, an edge reed may lengthen one).
int PadRadius(const Image& img, int c, int r, int fc, int fr) {
    static const double kRay[6][2] = {{-1, 0}, {1, 0}, {-0.7071, -0.7071}, {0.7071, -0.7071},
                                      {-0.7071, 0.7071}, {0.7071, 0.7071}};
    const int cx = CentreX(c), cy = CentreY(r);
    std::vector<int> lengths;
    for (const auto& ray : kRay) {
        int free = 0, total = 0, far = 0;
        for (int t = 4; t <= 40; ++t) {
            const int x = cx + static_cast<int>(std::lround(ray[0] * t));
            const int y = cy + static_cast<int>(std::lround(ray[1] * t));
            ++total;
            if (UnderFrog(x, y, fc, fr)) continue;
            ++free;
            if (e2e::IsPadGreen(img.At(x, y))) far = t;
        }
        if (free * 10 >= total * 8) lengths.push_back(far);
    }
    if (lengths.empty()) return -1;
    std::sort(lengths.rbegin(), lengths.rend());
    return lengths.size() >= 4 ? lengths[1] : lengths[0];
}

// An item lies on the pad when the centre of a big pad is not green (items are opaque 24 x 24
// pictures in the middle of the cell; a reed covers only a 12-pixel column).
bool HasItem(const Image& img, int c, int r) {
    if ((c == kStartCol && r == kStartRow) || (c == kGoalCol && r == kGoalRow)) return false;
    const int cx = CentreX(c), cy = CentreY(r);
    int green = 0, total = 0;
    for (int y = cy - 9; y < cy + 9; ++y)
        for (int x = cx - 9; x < cx + 9; ++x) {
            ++total;
            green += e2e::IsPadGreen(img.At(x, y));
        }
    return green * 4 < total;
}

// Top row of the white banner text in the middle of the field, -1 when none: "Bereit ?"
// shows from about 196, "Game Over" and the pause text from about 208, the start hint 216.
int TextTop(const Image& img) {
    for (int y = 186; y < 236; ++y) {
        int n = 0;
        for (int x = 296; x < 344; ++x) n += e2e::IsNearWhite(img.At(x, y));
        if (n >= 3) return y;
    }
    return -1;
}

enum class Banner { None, Ready, GameOver, Hint };

Banner BannerOf(int top) {
    if (top < 0) return Banner::None;
    if (top < 202) return Banner::Ready;
    if (top < 213) return Banner::GameOver;
    return Banner::Hint;
}

// The level number's two digits in the status bar.
constexpr int kLevelX = 316, kLevelY = 454, kLevelW = 20, kLevelH = 16;

struct Bot {
    Image levelRef;  // the screen while the level number still showed the first level
    int deaths = 0;
    int64_t deadline = 0;

    bool TimedOut() const { return e2e::NowMs() > deadline; }

    bool LevelChanged(const Image& img) const {
        return !img.SameRect(levelRef, kLevelX, kLevelY, kLevelW, kLevelH);
    }

    // A banner seen without the frog is taken only once the screen transition is over: while
    // a transition reveals the next screen, parts of "Bereit ?" can look like "Game Over".
    // Over 0.8 s the field above the texts must stand still (nothing moves in either phase)
    // and the frog stay away; "Bereit ?" wins when it shows at all.
    Banner Confirm() {
        Image first = e2e::CaptureOrDie(g_display);
        int ready = 0, over = 0;
        for (int i = 0; i < 8; ++i) {
            e2e::SleepMs(100);
            const Image img = e2e::CaptureOrDie(g_display);
            if (!img.SameRect(first, 0, 0, 640, 180) || FindFrog(img).c >= 0) return Banner::None;
            const Banner b = BannerOf(TextTop(img));
            ready += b == Banner::Ready || b == Banner::Hint;
            over += b == Banner::GameOver;
        }
        if (ready > 0) return Banner::Ready;
        if (over >= 2) return Banner::GameOver;
        return Banner::None;
    }

    // Waits for a screen where the frog rests in a cell, or for a banner without the frog.
    Image Settle(FrogSpot& frog, Banner& banner) {
        Image img;
        for (;;) {
            img = e2e::CaptureOrDie(g_display);
            frog = FindFrog(img);
            banner = BannerOf(TextTop(img));
            if (frog.c >= 0) {
                // At rest: the same cell a moment later.
                e2e::SleepMs(40);
                Image again = e2e::CaptureOrDie(g_display);
                FrogSpot f2 = FindFrog(again);
                if (f2.c == frog.c && f2.r == frog.r) {
                    frog = f2;
                    banner = BannerOf(TextTop(again));
                    return again;
                }
                continue;
            }
            if (banner != Banner::None) {
                banner = Confirm();
                if (banner != Banner::None) return e2e::CaptureOrDie(g_display);
            }
            if (TimedOut()) return img;
            e2e::SleepMs(40);
        }
    }

    // One hop in direction d from the frog's cell; waits until the frog rests elsewhere or
    // vanished (died). Returns the new screen.
    // True when the frog left its cell.
    bool Hop(Dir d, const FrogSpot& from) {
        Log("hop %s from (%d,%d)", kDirName[d], from.c, from.r);
        Press(d);
        const int64_t until = e2e::NowMs() + 700;
        while (e2e::NowMs() < until) {
            e2e::SleepMs(60);
            const Image img = e2e::CaptureOrDie(g_display);
            const FrogSpot f = FindFrog(img);
            if (f.c != from.c || f.r != from.r) return true;  // left the cell (hopping or gone)
        }
        Log("the frog did not leave (%d,%d)", from.c, from.r);
        return false;
    }
};

// What the bot remembers of each pad: the last radius measured and whether it was growing.
struct PadTrack {
    int radius = -1;
    int64_t at = 0;
    int trend = 0;  // > 0 growing, < 0 shrinking, 0 unknown
};

struct Pond {
    PadTrack pads[kCols][kRows];

    void Observe(const Image& img, const FrogSpot& f) {
        const int64_t now = e2e::NowMs();
        for (int c = 0; c < kCols; ++c)
            for (int r = 0; r < kRows; ++r) {
                const int radius = PadRadius(img, c, r, f.c, f.r);
                if (radius < 0) continue;
                PadTrack& p = pads[c][r];
                if (p.radius < 0 || now - p.at >= 150) {
                    p.trend = p.radius < 0 ? 0 : radius - p.radius;
                    p.radius = radius;
                    p.at = now;
                }
            }
    }
    bool Growing(int c, int r) const { return pads[c][r].trend > 0; }
};

struct Choice {
    int dir = -1;
    int score = -1000;
    int radius = -1;
    bool growing = false;
};

bool Special(int c, int r) { return (c == kGoalCol && r == kGoalRow) || (c == kStartCol && r == kStartRow); }

// The best move from the frog's cell. A pad is good when it is big or coming up; a growing
// pad reaches its full size within a few frames and then stays for a second or more.
Choice Choose(const Image& img, const Pond& pond, const FrogSpot& f, bool forwardOnly, bool goodOnly) {
    Choice best;
    for (int d = 0; d < 4; ++d) {
        const bool forward = d == kRight || d == kUp;
        if (forwardOnly && !forward) continue;
        const int c = f.c + kDc[d], r = f.r + kDr[d];
        if (c < 0 || r < 0 || c >= kCols || r >= kRows) continue;
        int radius = Special(c, r) ? 40 : PadRadius(img, c, r, f.c, f.r);
        const bool growing = !Special(c, r) && pond.Growing(c, r);
        if (!Special(c, r) && radius >= 14 && HasItem(img, c, r)) radius -= 30;  // maybe a trap
        const bool good = radius >= 19 || (growing && radius >= 11);
        if (goodOnly ? !good : radius < 11) continue;
        const int score = radius + (growing ? 15 : 0) + (forward ? 6 : 0);
        if (score > best.score) best = {d, score, radius, growing};
    }
    return best;
}

int PlayToWin(Bot& bot) {
    Log("playing to the next level");
    Pond pond;
    int lastC = -2, lastR = -2;
    int64_t landedAt = e2e::NowMs();
    int64_t allowed = 0;   // how long the frog may wait where it sits
    Choice lastChoice;
    while (!bot.TimedOut()) {
        FrogSpot f;
        Banner banner;
        const Image img = bot.Settle(f, banner);
        if (bot.LevelChanged(img)) {
            e2e::SleepMs(300);
            const Image again = e2e::CaptureOrDie(g_display);
            if (bot.LevelChanged(again) &&
                again.SameRect(img, kLevelX, kLevelY, kLevelW, kLevelH)) {
                Log("the level number changed: level won");
                return 0;
            }
            continue;
        }
        if (f.c < 0) {
            if (banner == Banner::GameOver) {
                Log("Game Over before the level was won");
                return 1;
            }
            if (banner == Banner::Ready || banner == Banner::Hint) {
                Log("ready: starting play");
                pond = Pond{};
                lastC = lastR = -2;
                Press(kRight);
                e2e::SleepMs(400);  // the entry hop
            }
            continue;
        }
        pond.Observe(img, f);
        if (f.c != lastC || f.r != lastR) {
            landedAt = e2e::NowMs();
            // A shrinking pad loses a stage (two pixels of radius) every 8 frames at the
            // fastest and dies at stage 15; leave a margin for the screenshots and the hop.
            if (Special(f.c, f.r)) {
                allowed = 1 << 30;
            } else if (lastChoice.growing) {
                allowed = 1200;
            } else {
                const int stage = std::max(0, (35 - std::min(lastChoice.radius, 35)) / 2);
                allowed = std::max(150, (15 - stage) * 100 - 350);
            }
            lastC = f.c;
            lastR = f.r;
        }
        if (f.c == kGoalCol && f.r == kGoalRow) {
            e2e::SleepMs(100);
            continue;
        }
        const int64_t waited = e2e::NowMs() - landedAt;
        Choice ch = Choose(img, pond, f, true, true);
        if (ch.dir < 0 && waited > allowed) ch = Choose(img, pond, f, false, true);
        if (ch.dir < 0 && waited > allowed) ch = Choose(img, pond, f, false, false);
        if (ch.dir < 0) {
            e2e::SleepMs(40);
            continue;
        }
        Log("pad r=%d%s after %lld ms (allowed %lld)", ch.radius, ch.growing ? " growing" : "",
            static_cast<long long>(waited), static_cast<long long>(allowed));
        lastChoice = ch;
        bot.Hop(static_cast<Dir>(ch.dir), f);
    }
    Log("timeout");
    return 3;
}

// Hops onto a cell without a pad until the game is over.
int PlayToDie(Bot& bot) {
    Log("hopping into the water until Game Over");
    while (!bot.TimedOut()) {
        FrogSpot f;
        Banner banner;
        const Image img = bot.Settle(f, banner);
        if (f.c < 0) {
            if (banner == Banner::GameOver) {
                // Make sure it is not a passing frame: the banner blinks, the frog is gone.
                Log("Game Over");
                return 0;
            }
            if (banner == Banner::Ready || banner == Banner::Hint) {
                Log("ready: starting play");
                Press(kRight);
                e2e::SleepMs(400);
            }
            continue;
        }
        // Towards the water: the neighbour with the smallest pad, if it has none at all.
        int bestDir = -1, bestRadius = 1000;
        for (int d = 0; d < 4; ++d) {
            const int c = f.c + kDc[d], r = f.r + kDr[d];
            if (c < 0 || r < 0 || c >= kCols || r >= kRows) continue;
            if ((c == kGoalCol && r == kGoalRow) || (c == kStartCol && r == kStartRow)) continue;
            const int radius = PadRadius(img, c, r, f.c, f.r);
            if (radius >= 0 && radius < bestRadius) {
                bestRadius = radius;
                bestDir = d;
            }
        }
        if (bestDir >= 0 && bestRadius <= 4) {
            bot.Hop(static_cast<Dir>(bestDir), f);
            continue;
        }
        // No water next to the frog: walk on and look again.
        Pond pond;
        Choice ch = Choose(img, pond, f, false, false);
        if (ch.dir >= 0) {
            bot.Hop(static_cast<Dir>(ch.dir), f);
        } else {
            e2e::SleepMs(80);
        }
    }
    Log("timeout");
    return 3;
}

// From "Bereit ?": one key starts play and the entry hop brings the frog onto the start pad.
bool StartFromReady(Bot& bot, FrogSpot& f, Banner& banner, Image& img) {
    Press(kRight);
    const int64_t until = e2e::NowMs() + 5000;
    do {
        img = bot.Settle(f, banner);
    } while (f.c < 0 && e2e::NowMs() < until && !bot.TimedOut());
    if (f.c != kStartCol || f.r != kStartRow) {
        Log("after the first key the frog is at (%d,%d), not on the start pad", f.c, f.r);
        return false;
    }
    Log("frog on the start pad");
    return true;
}

// From "Bereit ?": each of the four directions must once bring the frog into the cell it
// points at. The frog may die on the way (its pad sinks while the bot waits for the next one to
// grow, an occupant's hazard hits it): the check then starts play again and goes on with the
// directions still unchecked, for as long as lives last.
int CheckMoves(Bot& bot) {
    FrogSpot f;
    Banner banner;
    Image img = bot.Settle(f, banner);
    if (f.c >= 0 || banner == Banner::None) {
        Log("not in Bereit (frog %d,%d, banner %d)", f.c, f.r, static_cast<int>(banner));
        return 1;
    }
    if (!StartFromReady(bot, f, banner, img)) return 1;
    // An item that lands on the target during the hop (a teleport, back to the start) carries
    // the frog elsewhere: that hop proves nothing, and the check goes on from where the frog is.
    const Dir order[4] = {kRight, kLeft, kUp, kDown};
    bool verified[4] = {false, false, false, false};
    int carried = 0, lost = 0;
    while (!(verified[kLeft] && verified[kRight] && verified[kUp] && verified[kDown])) {
        if (bot.TimedOut() || carried > 3 || lost > 3) {
            Log("not every direction could be checked (carried away %d times, %d hops without "
                "effect, %d deaths)", carried, lost, bot.deaths);
            return 1;
        }
        if (f.c < 0) {
            // Lost a life: "Bereit ?" shows again unless that was the last one.
            if (banner == Banner::GameOver || bot.deaths >= 2) {
                Log("the frog is gone for good (%d deaths)", bot.deaths);
                return 1;
            }
            if (banner == Banner::None) {
                img = bot.Settle(f, banner);
                continue;
            }
            ++bot.deaths;
            Log("the frog died; starting again");
            if (!StartFromReady(bot, f, banner, img)) return 1;
            continue;
        }
        // The first unchecked direction with room; else any direction with room, to get there.
        int d = -1;
        for (int pass = 0; pass < 2 && d < 0; ++pass)
            for (Dir o : order) {
                const int c = f.c + kDc[o], r = f.r + kDr[o];
                if (c >= 0 && c < kCols && r >= 0 && r < kRows && (pass == 1 || !verified[o])) {
                    d = o;
                    break;
                }
            }
        const int tc = f.c + kDc[d], tr = f.r + kDr[d];
        const bool home = tc == kStartCol && tr == kStartRow;
        // Wait until the target has a pad that carries the frog for a while and no item (a
        // teleport or a trap would carry the frog elsewhere).
        const int64_t wait = e2e::NowMs() + 20000;
        while (!home && f.c >= 0 &&
               (PadRadius(img, tc, tr, f.c, f.r) < 21 || HasItem(img, tc, tr)) &&
               e2e::NowMs() < wait) {
            e2e::SleepMs(60);
            img = bot.Settle(f, banner);
        }
        if (f.c < 0) continue;  // died while waiting
        const FrogSpot from = f;
        if (!bot.Hop(static_cast<Dir>(d), from)) {
            if (g_tap) {
                Log("a tap %s was lost", kDirName[d]);
                return 1;
            }
            // A held key the game did not see (a starved machine): try again.
            ++lost;
            img = bot.Settle(f, banner);
            continue;
        }
        img = bot.Settle(f, banner);
        if (f.c < 0) {
            Log("after %s the frog is gone", kDirName[d]);
            continue;
        }
        if (f.c != tc || f.r != tr) {
            Log("after %s the frog is at (%d,%d), expected (%d,%d): carried by an item", kDirName[d],
                f.c, f.r, tc, tr);
            ++carried;
            continue;
        }
        verified[d] = true;
        Log("frog arrived at (%d,%d)", f.c, f.r);
    }
    return 0;
}

int PrintState(const Image& img) {
    const FrogSpot f = FindFrog(img);
    std::printf("frog=%d,%d pixels=%d\n", f.c, f.r, f.pixels);
    std::printf("texttop=%d\n", TextTop(img));
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            const int radius = PadRadius(img, c, r, f.c, f.r);
            std::printf(" %3d%s", radius, radius >= 14 && HasItem(img, c, r) ? "*" : " ");
        }
        std::printf("\n");
    }
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) std::printf(" %4d", FigurePixels(img, c, r));
        std::printf("\n");
    }
    return 0;
}

bool SplitKeys(const std::string& list) {
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = list.find(',', pos);
        if ((comma == std::string::npos) != (i == 3)) return false;
        g_keys[i] = list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        pos = comma + 1;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode, file;
    int timeout = 120;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-d" && i + 1 < argc) {
            g_display = argv[++i];
        } else if (a == "-f" && i + 1 < argc) {
            file = argv[++i];
        } else if (a == "--keys" && i + 1 < argc) {
            if (!SplitKeys(argv[++i])) return 2;
        } else if (a == "--tap") {
            g_tap = true;
        } else if (a == "--timeout" && i + 1 < argc) {
            timeout = std::atoi(argv[++i]);
        } else if (a == "--log" && i + 1 < argc) {
            g_log = std::fopen(argv[++i], "a");
            if (!g_log) return 2;
        } else {
            mode = a;
        }
    }
    if (mode == "state") {
        Image img;
        if (!file.empty() ? !e2e::LoadPpm(file, img) : !e2e::Capture(g_display, img)) return 2;
        return PrintState(img);
    }
    if (g_display.empty()) return 2;
    Bot bot;
    bot.deadline = e2e::NowMs() + static_cast<int64_t>(timeout) * 1000;
    bot.levelRef = e2e::CaptureOrDie(g_display);
    if (mode == "win") return PlayToWin(bot);
    if (mode == "die") return PlayToDie(bot);
    if (mode == "moves") return CheckMoves(bot);
    std::fprintf(stderr,
                 "usage: e2e_pondbot -d DISPLAY [--keys L,R,U,D] [--tap] [--timeout S] "
                 "win|die|moves|state\n");
    return 2;
}
