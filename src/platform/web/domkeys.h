// The page's keyboard events (KeyboardEvent.code and .key) as the Windows virtual-key codes the
// desktop gives the same keys, and the character a key types. No browser needed: the web
// platform and the native tests both use it.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::web {

// The character (Unicode) the keyboard layout puts on the key at `code`, unshifted; 0 when the
// layout has none there.
using DomLayoutLookup = uint32_t (*)(std::string_view code);

// Rebuilds the codes of the main block from a layout the browser reported, as the desktop does
// from its keyboard map; without one, each event's own character decides.
void BuildDomLayout(DomLayoutLookup characterAt);
// Back to deciding by each event's character, with nothing learned and no key held.
void ForgetDomLayout();

// Where the browser reports no layout, learns it from a key pressed: the character a key of the
// main block types unshifted (or any letter) is the layout's there. The codes of the block are
// rebuilt from what was learned, places not seen yet keeping their own letter unless it turned
// up elsewhere, so that no two keys seen share a code. True when a code changed.
bool LearnDomKey(std::string_view code, std::string_view key, bool shift, bool ctrl, bool alt,
                 bool meta);

// The virtual-key code of a key event; 0 for a key without one.
uint8_t VirtualKeyForDom(std::string_view code, std::string_view key, bool numLock);
// The same for a press or a release as the game gets it: a key let go gives the code it was
// pressed with, even when what was learned in between moved its place to another code.
uint8_t KeyCodeForEvent(std::string_view code, std::string_view key, bool numLock, bool down);

// The Windows-1252 character a key event types, or 0: named keys, characters the code page
// lacks and shortcuts with Ctrl (without AltGr) or Meta type nothing.
uint8_t TypedCharacter(std::string_view key, bool ctrl, bool alt, bool meta);

// Whether the page's own reaction to a key (scrolling, going back, the browser's help) is
// kept away: every key the game knows, except the browser's reload and developer keys and
// shortcuts with Ctrl or Meta.
bool KeepFromPage(uint8_t vk, bool ctrl, bool meta);

}  // namespace platform::web
