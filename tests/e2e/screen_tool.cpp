// Screen probes for the end-to-end scripts.
//
//   e2e_screen (-d DISPLAY | -f FILE.ppm) COMMAND ...
//
//   pixel X Y                  prints the colour as RRGGBB
//   frame X Y W H              exit 0 when a menu panel's light frame runs along all four
//                              edges of that rectangle (prints the share of edge points)
//   count CLASS X Y W H        prints how many pixels of the rectangle are of CLASS
//                              (green, figure, white, highlight, magenta)
//   selected X Y W Y0 STEP N   prints the index of the text row (top Y0 + STEP * i, 16 px)
//                              with the most highlighted glyph pixels, -1 when none has
//   rest MS [X Y W H]          live only: waits until two screenshots 200 ms apart are equal
//                              (in the rectangle); exit 1 when MS passed first
//   save FILE.ppm              writes the screenshot
//   same FILE.ppm X Y W H      exit 0 when the rectangle equals that of FILE.ppm
//   differs MS FILE.ppm X Y W H  live only: waits until the rectangle differs from FILE.ppm
#include <cstdio>
#include <cstdlib>
#include <string>

#include "screen.h"

namespace {

using e2e::Image;
using e2e::Rgb;

std::string g_display;
std::string g_file;

Image Shot() {
    if (!g_file.empty()) {
        Image img;
        if (!e2e::LoadPpm(g_file, img)) {
            std::fprintf(stderr, "cannot read %s\n", g_file.c_str());
            std::exit(2);
        }
        return img;
    }
    return e2e::CaptureOrDie(g_display);
}

bool OfClass(const std::string& cls, Rgb c) {
    if (cls == "green") return e2e::IsPadGreen(c);
    if (cls == "figure") return e2e::IsFigureGreen(c);
    if (cls == "white") return e2e::IsNearWhite(c);
    if (cls == "highlight") return e2e::IsHighlight(c);
    if (cls == "magenta") return e2e::IsKeyMagenta(c);
    std::fprintf(stderr, "unknown class %s\n", cls.c_str());
    std::exit(2);
}

int Count(const Image& img, const std::string& cls, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (img.Inside(x, y) && OfClass(cls, img.At(x, y))) ++n;
    return n;
}

bool IsDark(Rgb c) { return c.r >= 0 && c.r < 0x40 && c.g < 0x40 && c.b < 0x50; }

// The frame's edge at a point: a dark outline on the edge (or one pixel off it) and a light
// line within six pixels inward (the frame is bevelled: the light line lies further in on the
// right and bottom edges).
bool LightNear(const Image& img, int x, int y, int dx, int dy) {
    if (!IsDark(img.At(x - dx, y - dy)) && !IsDark(img.At(x, y)) && !IsDark(img.At(x - 2 * dx, y - 2 * dy)))
        return false;
    for (int k = 0; k < 6; ++k)
        if (e2e::IsNearWhite(img.At(x + dx * k, y + dy * k))) return true;
    return false;
}

double FrameShare(const Image& img, int x0, int y0, int w, int h) {
    int hit = 0, total = 0;
    for (int y = y0 + 8; y < y0 + h - 8; ++y) {
        hit += LightNear(img, x0 + 1, y, 1, 0);
        hit += LightNear(img, x0 + w - 2, y, -1, 0);
        total += 2;
    }
    for (int x = x0 + 8; x < x0 + w - 8; ++x) {
        hit += LightNear(img, x, y0 + 1, 0, 1);
        hit += LightNear(img, x, y0 + h - 2, 0, -1);
        total += 2;
    }
    // The pixels just outside must not be frame: a larger panel would pass the test above.
    int outside = 0, outsideTotal = 0;
    for (int y = y0 + 8; y < y0 + h - 8; y += 4) {
        outside += e2e::IsNearWhite(img.At(x0 - 3, y));
        outside += e2e::IsNearWhite(img.At(x0 + w + 2, y));
        outsideTotal += 2;
    }
    const double share = total ? static_cast<double>(hit) / total : 0.0;
    const double out = outsideTotal ? static_cast<double>(outside) / outsideTotal : 0.0;
    std::printf("frame share=%.3f outside=%.3f\n", share, out);
    return out > 0.5 ? 0.0 : share;
}

int Arg(char** argv, int i) { return std::atoi(argv[i]); }

int Usage() {
    std::fprintf(stderr, "usage: e2e_screen (-d DISPLAY | -f FILE) COMMAND ...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int i = 1;
    if (i + 1 < argc && std::string(argv[i]) == "-d") {
        g_display = argv[i + 1];
        i += 2;
    } else if (i + 1 < argc && std::string(argv[i]) == "-f") {
        g_file = argv[i + 1];
        i += 2;
    } else {
        return Usage();
    }
    if (i >= argc) return Usage();
    const std::string cmd = argv[i++];
    const int n = argc - i;
    char** a = argv + i;

    if (cmd == "pixel" && n == 2) {
        const Image img = Shot();
        const Rgb c = img.At(Arg(a, 0), Arg(a, 1));
        std::printf("%02X%02X%02X\n", c.r, c.g, c.b);
        return 0;
    }
    if (cmd == "frame" && n == 4) {
        const Image img = Shot();
        return FrameShare(img, Arg(a, 0), Arg(a, 1), Arg(a, 2), Arg(a, 3)) >= 0.9 ? 0 : 1;
    }
    if (cmd == "count" && n == 5) {
        const Image img = Shot();
        std::printf("%d\n", Count(img, a[0], Arg(a, 1), Arg(a, 2), Arg(a, 3), Arg(a, 4)));
        return 0;
    }
    if (cmd == "selected" && n == 6) {
        const Image img = Shot();
        int best = -1, bestCount = 20;
        for (int row = 0; row < Arg(a, 5); ++row) {
            const int c = Count(img, "highlight", Arg(a, 0), Arg(a, 3) + Arg(a, 4) * row,
                                Arg(a, 2), 16);
            if (c > bestCount) {
                bestCount = c;
                best = row;
            }
        }
        std::printf("%d\n", best);
        return 0;
    }
    if (cmd == "save" && n == 1) {
        const Image img = Shot();
        std::FILE* f = std::fopen(a[0], "wb");
        if (!f) return 2;
        std::fprintf(f, "P6\n%d %d\n255\n", img.width, img.height);
        std::fwrite(img.data.data(), 1, img.data.size(), f);
        return std::fclose(f) == 0 ? 0 : 2;
    }
    if (cmd == "same" && n == 5) {
        Image ref;
        if (!e2e::LoadPpm(a[0], ref)) return 2;
        const Image img = Shot();
        return img.SameRect(ref, Arg(a, 1), Arg(a, 2), Arg(a, 3), Arg(a, 4)) ? 0 : 1;
    }
    if (cmd == "differs" && n == 6 && !g_display.empty()) {
        Image ref;
        if (!e2e::LoadPpm(a[1], ref)) return 2;
        const int64_t end = e2e::NowMs() + Arg(a, 0);
        do {
            const Image img = Shot();
            if (!img.SameRect(ref, Arg(a, 2), Arg(a, 3), Arg(a, 4), Arg(a, 5))) return 0;
            e2e::SleepMs(50);
        } while (e2e::NowMs() < end);
        return 1;
    }
    if (cmd == "rest" && (n == 1 || n == 5) && !g_display.empty()) {
        int x = 0, y = 0, w = 640, h = 480;
        if (n == 5) {
            x = Arg(a, 1);
            y = Arg(a, 2);
            w = Arg(a, 3);
            h = Arg(a, 4);
        }
        const int64_t start = e2e::NowMs();
        const int64_t end = start + Arg(a, 0);
        Image prev = Shot();
        do {
            e2e::SleepMs(200);
            Image img = Shot();
            if (img.SameRect(prev, x, y, w, h)) {
                std::printf("at rest after %lld ms\n", static_cast<long long>(e2e::NowMs() - start));
                return 0;
            }
            prev = std::move(img);
        } while (e2e::NowMs() < end);
        std::printf("still moving after %d ms\n", Arg(a, 0));
        return 1;
    }
    return Usage();
}
