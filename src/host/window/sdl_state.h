// Everything the window host keeps of SDL, in one struct: known only to the
// host's own files, so that sdl_host.h needs no SDL header.
#pragma once
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "host/key_map/key_map.h"
#include "host/window/held_modifiers.h"
#include "host/window/sdl_audio.h"
#include "host/window/sdl_video.h"

struct SdlState {
  SdlVideo video;
  SdlAudio audio;
  KeyMapState keyMap;
  HeldModifiers held;
  bool x11Keys = false;  // X's own key events are seen (held_modifiers.h)
  Uint32 wakeEvent = SDL_USEREVENT;  // pushed to wake the event loop
  // A changed screen not shown yet is shown then; one present per frame.
  std::optional<std::chrono::steady_clock::time_point> presentAt;
  std::int64_t presentedFrame = -1;
  int status = 0;                    // the program's exit status
  // Without sound the event loop ticks the speaker: ticks due since the start.
  std::chrono::steady_clock::time_point silentStart{};
  std::int64_t silentTicks = 0;
};
