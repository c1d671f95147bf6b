// The desktop's presenter: the picture converted into a shadow copy, then either scaled by us
// straight into the window's framebuffer (where GL would render in software) or uploaded to a
// streaming texture that the renderer scales; only the changed parts travel either way.
#include "platform/present.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/sdlwindow.h"

namespace platform {

namespace {

constexpr int kPictureWidth = 640, kPictureHeight = 480;
constexpr uint64_t kFrameMicros = 16667;  // 60 Hz where the display gives no pacing

struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

// Never destroyed, as the window is: a dead X connection must not be waited on from a static
// destructor. ClosePresenter releases them.
struct PresenterHandles {
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
    std::unique_ptr<SDL_Texture, TextureDeleter> texture;
};
PresenterHandles* const handles = new PresenterHandles;

std::unique_ptr<SDL_Renderer, RendererDeleter>& renderer = handles->renderer;  // draws the window
std::unique_ptr<SDL_Texture, TextureDeleter>& texture = handles->texture;  // the picture, 32-bit
bool useWindowSurface = false;  // we scale into the window's framebuffer ourselves, no renderer
bool vsyncPaces = false;        // presents were measured to wait for the display refresh
bool vsyncSuspended = false;    // vsync is off for progressive reveals
int quickPresents = 0;          // presents in a row that came back too soon for a refresh
uint64_t lastPresentMicros = 0; // when the last paced present went out
bool haveFrame = false;         // the shadow holds a whole picture that can be shown again
bool repaintAll = true;         // the next present redraws the whole window (and its border)
bool wholeMultiplesOnly = false;  // INTEGER: never a scale between whole multiples
std::vector<uint32_t> shadow;   // the picture last presented, converted to XRGB8888
Layout layout;                  // where the picture sits on the output
int layoutWidth = -1, layoutHeight = -1;  // the output size the layout was made for
bool layoutWholeOnly = false;   // wholeMultiplesOnly when the layout was made
AxisSampling sampleX, sampleY;  // output pixels to picture pixels, per axis
std::vector<SDL_Rect> outputRects;  // scratch: the output rectangles of one present
bool outputWithheld = false;    // test seam: the framebuffer and texture count as unavailable

// Makes the layout and sampling tables for an output size; true when they changed (the
// whole output must then be painted again).
bool FitOutput(int width, int height) {
    if (width == layoutWidth && height == layoutHeight && layoutWholeOnly == wholeMultiplesOnly)
        return false;
    layoutWidth = width;
    layoutHeight = height;
    layoutWholeOnly = wholeMultiplesOnly;
    layout = ComputeLayout(width, height, wholeMultiplesOnly);
    sampleX.Build(kPictureWidth, layout.w);
    sampleY.Build(kPictureHeight, layout.h);
    return true;
}

// Converts the changed rectangles of the RGB565 picture into the shadow (all of it when the
// shadow holds no picture yet).
void ConvertChanges(const uint16_t* pixels, int pitch, const Rect* changed, int count) {
    shadow.resize(static_cast<size_t>(kPictureWidth) * kPictureHeight);
    const Rect whole{0, 0, kPictureWidth, kPictureHeight};
    if (!haveFrame) {
        changed = &whole;
        count = 1;
    }
    for (int i = 0; i < count; ++i) {
        const Rect r{std::max(changed[i].left, 0), std::max(changed[i].top, 0),
                     std::min(changed[i].right, kPictureWidth),
                     std::min(changed[i].bottom, kPictureHeight)};
        if (r.left >= r.right) continue;
        for (int y = r.top; y < r.bottom; ++y)
            ConvertRgb565Row(pixels + static_cast<size_t>(y) * pitch + r.left,
                             shadow.data() + static_cast<size_t>(y) * kPictureWidth + r.left,
                             r.right - r.left);
    }
    haveFrame = true;
}

// The output rectangle (relative to the picture's place) that picture rectangle r reaches.
bool OutputArea(const Rect& r, int& x0, int& x1, int& y0, int& y1) {
    const int left = std::max(r.left, 0), right = std::min(r.right, kPictureWidth);
    const int top = std::max(r.top, 0), bottom = std::min(r.bottom, kPictureHeight);
    x0 = layout.w;
    x1 = -1;
    y0 = layout.h;
    y1 = -1;
    for (int x = left; x < right; ++x) {
        x0 = std::min(x0, sampleX.lowest[static_cast<size_t>(x)]);
        x1 = std::max(x1, sampleX.highest[static_cast<size_t>(x)]);
    }
    for (int y = top; y < bottom; ++y) {
        y0 = std::min(y0, sampleY.lowest[static_cast<size_t>(y)]);
        y1 = std::max(y1, sampleY.highest[static_cast<size_t>(y)]);
    }
    ++x1;
    ++y1;
    return x0 < x1 && y0 < y1;
}

// The window's framebuffer when it is 32-bit XRGB, the layout we scale into; else null.
SDL_Surface* WindowFramebuffer() {
    SDL_Window* window = GameWindow();
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || surface->format->BytesPerPixel != 4 || surface->format->Rmask != 0xFF0000u ||
        surface->format->Gmask != 0xFF00u || surface->format->Bmask != 0xFFu)
        return nullptr;
    return surface;
}

// Scales the changed parts of the shadow into the window's framebuffer and sends only those.
// Where the output is unavailable the changes are already in the shadow: everything is
// painted the next time, or those pixels would stay stale until an expose.
void PaintFramebuffer(const Rect* changed, int count) {
    SDL_Surface* surface = outputWithheld ? nullptr : WindowFramebuffer();
    if (!surface || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)) {
        repaintAll = true;
        return;
    }
    if (FitOutput(surface->w, surface->h)) repaintAll = true;
    const int pitch = surface->pitch / 4;
    uint32_t* origin = static_cast<uint32_t*>(surface->pixels) +
                       static_cast<size_t>(layout.y) * static_cast<size_t>(pitch) + layout.x;
    if (repaintAll) {
        SDL_FillRect(surface, nullptr, 0);
        ScaleArea(shadow.data(), sampleX, sampleY, 0, layout.w, 0, layout.h, origin, pitch);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(GameWindow());
        repaintAll = false;
        return;
    }
    outputRects.clear();
    for (int i = 0; i < count; ++i) {
        int x0, x1, y0, y1;
        if (!OutputArea(changed[i], x0, x1, y0, y1)) continue;
        ScaleArea(shadow.data(), sampleX, sampleY, x0, x1, y0, y1, origin, pitch);
        outputRects.push_back(SDL_Rect{layout.x + x0, layout.y + y0, x1 - x0, y1 - y0});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!outputRects.empty())
        SDL_UpdateWindowSurfaceRects(GameWindow(), outputRects.data(),
                                     static_cast<int>(outputRects.size()));
}

// Updates the changed parts of the texture from the shadow and lets the renderer scale it.
void PaintTexture(const Rect* changed, int count) {
    if (!renderer || !texture || outputWithheld) {
        repaintAll = true;
        return;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer.get(), &w, &h);
    if (FitOutput(w, h)) repaintAll = true;
    SDL_SetTextureScaleMode(texture.get(), layout.whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    if (repaintAll) {
        repaintAll = SDL_UpdateTexture(texture.get(), nullptr, shadow.data(), kPictureWidth * 4) != 0;
    } else {
        for (int i = 0; i < count; ++i) {
            const Rect& r = changed[i];
            if (r.left >= r.right || r.top >= r.bottom) continue;
            const SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
            if (SDL_UpdateTexture(texture.get(), &area,
                                  shadow.data() + static_cast<size_t>(r.top) * kPictureWidth + r.left,
                                  kPictureWidth * 4) != 0)
                repaintAll = true;
        }
    }
    const SDL_Rect target{layout.x, layout.y, layout.w, layout.h};
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer.get());
    SDL_RenderCopy(renderer.get(), texture.get(), nullptr, &target);
    SDL_RenderPresent(renderer.get());
}

void Paint(const Rect* changed, int count) {
    if (useWindowSurface)
        PaintFramebuffer(changed, count);
    else
        PaintTexture(changed, count);
}

bool CreateTexture() {
    texture.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, kPictureWidth, kPictureHeight));
    if (!texture) return false;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
    repaintAll = true;
    return true;
}

// Presents a few black frames and times them: a vsync flag the renderer reports is not proof
// that presents wait for the display.
void MeasureVsync() {
    constexpr int kProbes = 7;
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    int slow = 0;
    uint64_t previous = 0;
    for (int i = 0; i < kProbes; ++i) {
        SDL_RenderClear(renderer.get());
        SDL_RenderPresent(renderer.get());
        const uint64_t now = Microseconds();
        if (i > 0 && now - previous >= 5000) ++slow;
        previous = now;
    }
    vsyncPaces = slow >= (kProbes - 1) * 2 / 3;
    quickPresents = 0;
}

void SetVsync(bool on) {
    if (!renderer || !vsyncPaces || vsyncSuspended == !on) return;
    SDL_RenderSetVSync(renderer.get(), on ? 1 : 0);
    vsyncSuspended = !on;
}

bool PresenterOpen() { return useWindowSurface || renderer; }

}  // namespace

bool OpenPresenter() {
    SDL_Window* window = GameWindow();
    if (!window) return false;
    if (PresenterOpen()) return true;
    haveFrame = false;
    repaintAll = true;
    layoutWidth = layoutHeight = -1;
    shadow.assign(static_cast<size_t>(kPictureWidth) * kPictureHeight, 0);
    lastPresentMicros = Microseconds();
    vsyncSuspended = false;
    // A software renderer would only convert and copy what we can scale ourselves straight
    // into the window's framebuffer, sending just the changed rectangles.
    const bool software = SoftwareRendering();
    if (software && WindowFramebuffer()) {
        useWindowSurface = true;
        vsyncPaces = false;
        return true;
    }
    Uint32 flags = SDL_RENDERER_PRESENTVSYNC;
    if (!software) flags |= SDL_RENDERER_ACCELERATED;
    renderer.reset(SDL_CreateRenderer(window, -1, flags));
    if (!renderer) renderer.reset(SDL_CreateRenderer(window, -1, 0));
    if (!renderer) return false;
    if (!CreateTexture()) {
        renderer.reset();
        return false;
    }
    MeasureVsync();
    lastPresentMicros = Microseconds();
    return true;
}

void ClosePresenter() {
    texture.reset();
    renderer.reset();
    useWindowSurface = false;
    haveFrame = false;
    shadow.clear();
    vsyncPaces = false;
    vsyncSuspended = false;
}

void PresentChanges(const uint16_t* pixels, int pitch, const Rect* changed, int count,
                    bool paced) {
    if (!PresenterOpen() || !pixels || pitch < kPictureWidth) return;
    if (count < 0 || (count > 0 && !changed)) count = 0;
    const bool nothing = count == 0 && haveFrame && !repaintAll;
    if (!paced) {
        SetVsync(false);
    } else {
        SetVsync(true);
        // Without vsync, or when nothing is presented, the 60 Hz cadence is kept by waiting here.
        if (!vsyncPaces || nothing) KeepCadence(lastPresentMicros, kFrameMicros);
    }
    if (nothing) return;
    ConvertChanges(pixels, pitch, changed, count);
    Paint(changed, count);
    if (paced && vsyncPaces) {
        const uint64_t now = Microseconds();
        // A display that stopped pacing (hidden, changed) is paced by us from then on.
        quickPresents = now - lastPresentMicros < 3000 ? quickPresents + 1 : 0;
        if (quickPresents >= 5) vsyncPaces = false;
        lastPresentMicros = now;
    }
}

int RestFrames(int frames) {
    if (frames == 0 || !PresenterOpen() || !EventWaitSleeps()) return 0;
    // A late frame restarts the cadence at its present; resting from a past step would count
    // frames that were never due.
    if (Microseconds() >= lastPresentMicros + kFrameMicros) return 0;
    const uint64_t limit = frames < 0 ? UINT64_MAX : lastPresentMicros + frames * kFrameMicros;
    uint64_t passed = frames < 0 ? 0 : static_cast<uint64_t>(frames);
    if (WaitForEventUntil(limit)) {
        passed = StepsBefore(lastPresentMicros, kFrameMicros, Microseconds());
        if (frames > 0 && passed > static_cast<uint64_t>(frames)) passed = frames;
    }
    // Each frame let go by counts as a present of the same picture.
    lastPresentMicros += passed * kFrameMicros;
    return static_cast<int>(passed);
}

void SetWholeMultipleScaling(bool on) {
    if (wholeMultiplesOnly == on) return;
    wholeMultiplesOnly = on;
    RepaintWindow();
}

void RepaintWindow() {
    repaintAll = true;
    if (haveFrame) Paint(nullptr, 0);
}

void RemakeTexture() {
    if (renderer) CreateTexture();
}

void WindowToPicture(int wx, int wy, int& x, int& y) {
    x = 0;
    y = 0;
    SDL_Window* window = GameWindow();
    if (!window) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    OutputToPicture(ComputeLayout(w, h, wholeMultiplesOnly), wx, wy, x, y);
}

bool ReadShownPicture(std::vector<uint32_t>& picture) {
    picture.clear();
    if (!haveFrame) return false;
    if (!useWindowSurface) {
        picture = shadow;
        return true;
    }
    SDL_Surface* surface = WindowFramebuffer();
    if (!surface || surface->w != layoutWidth || surface->h != layoutHeight || !layout.whole)
        return false;
    const int pitch = surface->pitch / 4;
    const auto* base = static_cast<const uint32_t*>(surface->pixels);
    picture.resize(static_cast<size_t>(kPictureWidth) * kPictureHeight);
    const int n = layout.prescale;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            picture[static_cast<size_t>(y) * kPictureWidth + x] =
                base[static_cast<size_t>(layout.y + y * n) * pitch + layout.x + x * n] & 0xFFFFFFu;
    return true;
}

bool ReadWindowPixels(std::vector<uint32_t>& pixels, int& width, int& height) {
    pixels.clear();
    width = height = 0;
    SDL_Surface* surface = useWindowSurface ? WindowFramebuffer() : nullptr;
    if (!surface) return false;
    width = surface->w;
    height = surface->h;
    const int pitch = surface->pitch / 4;
    const auto* base = static_cast<const uint32_t*>(surface->pixels);
    pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = base[static_cast<size_t>(y) * pitch + x] & 0xFFFFFFu;
    return true;
}

Layout ShownLayout() { return layout; }

void WithholdOutput(bool withheld) { outputWithheld = withheld; }

}  // namespace platform
