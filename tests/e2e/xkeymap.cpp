// Gives the umlauts keys of their own in the X server's keymap: Ä, Ö and Ü (lower case, and
// upper case with Shift) on three key codes that carry nothing. Without this xdotool binds a
// spare key code for each such character just while it types it, and a game busy at that
// moment may read the key after the binding is gone: the character is lost.
//
//   e2e_xkeymap                 (the display is taken from DISPLAY)
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping(display, minCode, maxCode - minCode + 1, &perCode);
    const KeySym pairs[3][2] = {{XK_adiaeresis, XK_Adiaeresis},
                                {XK_odiaeresis, XK_Odiaeresis},
                                {XK_udiaeresis, XK_Udiaeresis}};
    int next = 0;
    for (int code = maxCode; code >= minCode && next < 3; --code) {
        const KeySym* syms = map + (code - minCode) * perCode;
        bool empty = true;
        for (int i = 0; i < perCode; ++i) empty = empty && syms[i] == NoSymbol;
        if (!empty) continue;
        KeySym entry[2] = {pairs[next][0], pairs[next][1]};
        XChangeKeyboardMapping(display, code, 2, entry, 1);
        ++next;
    }
    XFree(map);
    XSync(display, False);
    XCloseDisplay(display);
    if (next < 3) {
        std::fprintf(stderr, "no free key codes for the umlauts\n");
        return 1;
    }
    return 0;
}
