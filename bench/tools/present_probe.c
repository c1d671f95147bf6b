// Measuring shim, loaded with LD_PRELOAD into the unchanged game. It wraps a few SDL calls,
// keeps a CLOCK_MONOTONIC timestamp for each in a preallocated array and writes them at exit
// to the file named by VM_PROBE_OUT:
//   SDL_RenderPresent       one line "P <ns> <u>" per present; u = 1 when a texture was
//                           unlocked or updated since the previous present (a new picture),
//                           0 for a present of what the texture already held (black vsync
//                           probes, expose repaints)
//   SDL_UpdateWindowSurface, SDL_UpdateWindowSurfaceRects
//                           "P <ns> 1": a present straight from the window's framebuffer
//                           (the game's own software path; always a new picture)
//   clock_nanosleep         "W <ns>" for each absolute sleep of the main thread, stamped at
//                           max(wake-up, deadline): the start of the next frame of a loop
//                           that sleeps to a deadline (and spins to it when woken early)
//   SDL_DisableScreenSaver  "M <ns> game_on"  (the game keeps the screensaver off in a game)
//   SDL_EnableScreenSaver   "M <ns> game_off"
//   SDL_RenderSetVSync      "M <ns> vsync_on" / "vsync_off"
//   a few start-up calls    "B <ns> name" when one begins, "E <ns> name" when it returns:
//                           SDL_InitSubSystem (with its flags), SDL_CreateWindow,
//                           SDL_CreateRenderer, SDL_OpenAudioDevice, SDL_LoadBMP_RW, fork
//                           and waitpid (the game asks a child process about OpenGL)
// Header lines: "exec_ns" (VM_PROBE_EXEC_NS, set by launch_timed just before execve),
// "ctor_ns" (this constructor, which runs before main), "hwm_kb"/"rss_kb" at exit. A child
// process that leaves with _exit (the game's OpenGL question) writes its own peak memory to
// VM_PROBE_OUT.child: "child_hwm_kb", "child_ms" (its life time).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

enum { kCapacity = 1 << 20 };  // about four hours of 13 ms frames

typedef struct {
    uint64_t ns;
    char kind;       // 'P' present, 'W' wait, 'M' marker, 'B'/'E' begin/end of a call
    uint8_t value;   // present: new picture flag; marker: index into kMarkers; call: kCalls
    uint32_t extra;  // SDL_InitSubSystem: its flags
} Record;

static const char* const kMarkers[] = {"game_on", "game_off", "vsync_on", "vsync_off"};
enum { kInitSubSystem, kCreateWindow, kCreateRenderer, kOpenAudioDevice, kLoadBmp, kFork, kWaitpid };
static const char* const kCalls[] = {"SDL_InitSubSystem", "SDL_CreateWindow", "SDL_CreateRenderer",
                                     "SDL_OpenAudioDevice", "SDL_LoadBMP_RW", "fork", "waitpid"};

static Record* records;
static atomic_size_t count;
static atomic_int uploaded;
static uint64_t ctorNs;
static pid_t mainPid;
static uint64_t forkNs;
static int written;

static uint64_t Now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000000u + (uint64_t)ts.tv_nsec;
}

static void Add3(char kind, uint8_t value, uint32_t extra) {
    const uint64_t ns = Now();
    const size_t i = atomic_fetch_add(&count, 1);
    if (!records || i >= kCapacity) return;
    records[i].ns = ns;
    records[i].kind = kind;
    records[i].value = value;
    records[i].extra = extra;
}

static void Add(char kind, uint8_t value) { Add3(kind, value, 0); }

static void* Next(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) {
        fprintf(stderr, "present_probe: %s not found\n", name);
        abort();
    }
    return f;
}

static long StatusField(const char* key) {
    FILE* f = fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long value = -1;
    const size_t n = strlen(key);
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, key, n) == 0 && line[n] == ':') {
            value = strtol(line + n + 1, NULL, 10);
            break;
        }
    }
    fclose(f);
    return value;
}

static void WriteOut(void) {
    if (written) return;
    written = 1;
    const char* path = getenv("VM_PROBE_OUT");
    if (!path || !*path || !records) return;
    FILE* f = fopen(path, "w");
    if (!f) return;
    const char* exec = getenv("VM_PROBE_EXEC_NS");
    fprintf(f, "exec_ns %s\n", exec && *exec ? exec : "0");
    fprintf(f, "ctor_ns %llu\n", (unsigned long long)ctorNs);
    fprintf(f, "exit_ns %llu\n", (unsigned long long)Now());
    fprintf(f, "hwm_kb %ld\n", StatusField("VmHWM"));
    fprintf(f, "rss_kb %ld\n", StatusField("VmRSS"));
    size_t n = atomic_load(&count);
    if (n > kCapacity) n = kCapacity;
    for (size_t i = 0; i < n; ++i) {
        if (records[i].kind == 'W')
            fprintf(f, "W %llu\n", (unsigned long long)records[i].ns);
        else if (records[i].kind == 'P')
            fprintf(f, "P %llu %u\n", (unsigned long long)records[i].ns, records[i].value);
        else if (records[i].kind == 'M')
            fprintf(f, "M %llu %s\n", (unsigned long long)records[i].ns, kMarkers[records[i].value]);
        else
            fprintf(f, "%c %llu %s 0x%x\n", records[i].kind, (unsigned long long)records[i].ns,
                    kCalls[records[i].value], records[i].extra);
    }
    fclose(f);
}

__attribute__((constructor)) static void ProbeStart(void) {
    ctorNs = Now();
    mainPid = getpid();
    records = calloc(kCapacity, sizeof(Record));  // touched page by page as frames come
    atexit(WriteOut);
}

__attribute__((destructor)) static void ProbeEnd(void) { WriteOut(); }

// ---- Wrapped SDL calls (signatures as in SDL2's headers, without including them) ----

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Texture SDL_Texture;
typedef struct SDL_Rect SDL_Rect;

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*next)(SDL_Renderer*);
    if (!next) next = (void (*)(SDL_Renderer*))Next("SDL_RenderPresent");
    next(renderer);
    // Stamped when the present returns: with vsync that is when the frame went out.
    Add('P', (uint8_t)atomic_exchange(&uploaded, 0));
}

typedef struct SDL_Window SDL_Window;

int SDL_UpdateWindowSurface(SDL_Window* window) {
    static int (*next)(SDL_Window*);
    if (!next) next = (int (*)(SDL_Window*))Next("SDL_UpdateWindowSurface");
    const int result = next(window);
    Add('P', 1);
    return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int n) {
    static int (*next)(SDL_Window*, const SDL_Rect*, int);
    if (!next) next = (int (*)(SDL_Window*, const SDL_Rect*, int))Next("SDL_UpdateWindowSurfaceRects");
    const int result = next(window, rects, n);
    Add('P', 1);
    return result;
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request,
                    struct timespec* remain) {
    static int (*next)(clockid_t, int, const struct timespec*, struct timespec*);
    if (!next)
        next = (int (*)(clockid_t, int, const struct timespec*, struct timespec*))Next("clock_nanosleep");
    const int result = next(clock, flags, request, remain);
    if ((flags & TIMER_ABSTIME) && clock == CLOCK_MONOTONIC && gettid() == mainPid) {
        const uint64_t deadline = (uint64_t)request->tv_sec * 1000000000u + (uint64_t)request->tv_nsec;
        const uint64_t now = Now();
        const uint64_t ns = now > deadline ? now : deadline;
        const size_t i = atomic_fetch_add(&count, 1);
        if (records && i < kCapacity) {
            records[i].ns = ns;
            records[i].kind = 'W';
            records[i].value = 0;
            records[i].extra = 0;
        }
    }
    return result;
}

void SDL_UnlockTexture(SDL_Texture* texture) {
    static void (*next)(SDL_Texture*);
    if (!next) next = (void (*)(SDL_Texture*))Next("SDL_UnlockTexture");
    next(texture);
    atomic_store(&uploaded, 1);
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    static int (*next)(SDL_Texture*, const SDL_Rect*, const void*, int);
    if (!next) next = (int (*)(SDL_Texture*, const SDL_Rect*, const void*, int))Next("SDL_UpdateTexture");
    const int r = next(texture, rect, pixels, pitch);
    atomic_store(&uploaded, 1);
    return r;
}

void SDL_DisableScreenSaver(void) {
    static void (*next)(void);
    if (!next) next = (void (*)(void))Next("SDL_DisableScreenSaver");
    next();
    Add('M', 0);
}

void SDL_EnableScreenSaver(void) {
    static void (*next)(void);
    if (!next) next = (void (*)(void))Next("SDL_EnableScreenSaver");
    next();
    Add('M', 1);
}

int SDL_RenderSetVSync(SDL_Renderer* renderer, int vsync) {
    static int (*next)(SDL_Renderer*, int);
    if (!next) next = (int (*)(SDL_Renderer*, int))Next("SDL_RenderSetVSync");
    const int r = next(renderer, vsync);
    Add('M', vsync ? 2 : 3);
    return r;
}

// ---- Start-up calls, stamped when they begin and when they return ----

typedef struct SDL_Window SDL_Window;
typedef struct SDL_RWops SDL_RWops;
typedef struct SDL_Surface SDL_Surface;
typedef struct SDL_AudioSpec SDL_AudioSpec;

int SDL_InitSubSystem(uint32_t flags) {
    static int (*next)(uint32_t);
    if (!next) next = (int (*)(uint32_t))Next("SDL_InitSubSystem");
    Add3('B', kInitSubSystem, flags);
    const int r = next(flags);
    Add3('E', kInitSubSystem, flags);
    return r;
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, uint32_t flags) {
    static SDL_Window* (*next)(const char*, int, int, int, int, uint32_t);
    if (!next) next = (SDL_Window * (*)(const char*, int, int, int, int, uint32_t)) Next("SDL_CreateWindow");
    Add3('B', kCreateWindow, flags);
    SDL_Window* r = next(title, x, y, w, h, flags);
    Add3('E', kCreateWindow, flags);
    return r;
}

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, uint32_t flags) {
    static SDL_Renderer* (*next)(SDL_Window*, int, uint32_t);
    if (!next) next = (SDL_Renderer * (*)(SDL_Window*, int, uint32_t)) Next("SDL_CreateRenderer");
    Add3('B', kCreateRenderer, flags);
    SDL_Renderer* r = next(window, index, flags);
    Add3('E', kCreateRenderer, flags);
    return r;
}

uint32_t SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                             SDL_AudioSpec* obtained, int allowed) {
    static uint32_t (*next)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
    if (!next)
        next = (uint32_t(*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int))Next(
            "SDL_OpenAudioDevice");
    Add('B', kOpenAudioDevice);
    const uint32_t r = next(device, iscapture, desired, obtained, allowed);
    Add3('E', kOpenAudioDevice, r);
    return r;
}

SDL_Surface* SDL_LoadBMP_RW(SDL_RWops* src, int freesrc) {
    static SDL_Surface* (*next)(SDL_RWops*, int);
    if (!next) next = (SDL_Surface * (*)(SDL_RWops*, int)) Next("SDL_LoadBMP_RW");
    Add('B', kLoadBmp);
    SDL_Surface* r = next(src, freesrc);
    Add('E', kLoadBmp);
    return r;
}

pid_t fork(void) {
    static pid_t (*next)(void);
    if (!next) next = (pid_t(*)(void))Next("fork");
    Add('B', kFork);
    forkNs = Now();
    const pid_t r = next();
    if (r != 0) Add3('E', kFork, (uint32_t)r);  // the child's records are never written
    return r;
}

pid_t waitpid(pid_t pid, int* status, int options) {
    static pid_t (*next)(pid_t, int*, int);
    if (!next) next = (pid_t(*)(pid_t, int*, int))Next("waitpid");
    Add3('B', kWaitpid, (uint32_t)pid);
    const pid_t r = next(pid, status, options);
    Add3('E', kWaitpid, (uint32_t)pid);
    return r;
}

void _exit(int status) {
    static void (*next)(int);
    if (!next) next = (void (*)(int))Next("_exit");
    const char* path = getenv("VM_PROBE_OUT");
    if (getpid() != mainPid && path && *path) {
        char name[4096];
        snprintf(name, sizeof name, "%s.child", path);
        FILE* f = fopen(name, "a");
        if (f) {
            fprintf(f, "child_hwm_kb %ld\nchild_ms %.1f\n", StatusField("VmHWM"),
                    forkNs ? (double)(Now() - forkNs) / 1e6 : -1.0);
            fclose(f);
        }
    }
    next(status);
    __builtin_unreachable();
}
