// The page's key events (DOM KeyboardEvent) as the window's host keys, so
// that the same key mapping turns them into the PC's key events.
#pragma once
#include <string_view>

#include "host/key_map/key_map.h"

// Modifier bits the page sends with a key event.
enum DomModifier : int {
  kDomShift = 1,
  kDomCtrl = 2,
  kDomAlt = 4,
  kDomAltGraph = 8,
};

// code and key are the event's KeyboardEvent.code and .key.
HostKey hostKeyOfDom(std::string_view code, std::string_view key, int modifiers);

// The text a key press types: its key when that is one character, else "".
std::string_view typedTextOfDom(std::string_view key);
