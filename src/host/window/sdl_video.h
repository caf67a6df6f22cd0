// The window host's presentation: the screen in a window at 4:3 with sharp
// pixels, fullscreen on request, F12 screenshots and a passing message in the
// window's title. With accelerated GL an SDL renderer draws it; without, the
// CPU draws into the window's surface (sdl_surface.h).
#pragma once
#include <SDL.h>

#include <chrono>
#include <optional>
#include <string>

#include "device/frame_buffer.h"
#include "host/window/help_card.h"
#include "host/window/sdl_surface.h"

struct SdlVideo {
  SDL_Window* window = nullptr;
  bool onSurface = false;  // drawn by the CPU into the window's surface
  SurfaceView surface;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* picture = nullptr;   // one texel per screen pixel
  SDL_Texture* enlarged = nullptr;  // the picture times a whole factor, nearest
  int width = 0;
  int height = 0;
  int factor = 0;
  bool fullscreen = false;
  SDL_Rect windowed{};  // where the window was before full screen, for a display without a window manager
  bool redraw = false;
  bool failed = false;  // the window could not be opened or drawn: the host ends
  bool gone = false;    // another client destroyed the window: nothing more is drawn
  FrameSnapshot shown;  // the screen as last drawn; its change count is the frame's then
  HelpCard help;        // F1's key card and F2's palette, laid over the screen
  // While the host's message after a stop shows: its box, in screen pixels;
  // the window around it is dark.
  std::optional<Box> messageBox;
  bool screenshotWanted = false;  // F12 was pressed while the program held the frame
  // While the title shows a message: when the plain title comes back.
  std::optional<std::chrono::steady_clock::time_point> titleBackAt;
};

// Starts SDL's video on a driver that shows a window: SDL_VIDEODRIVER when
// the user names one, else any but those that show nothing (offscreen,
// dummy). Without one, says what is missing on standard error.
bool startWindowSystem();

// The window opens at the first graphics mode and stays open until
// closeWindow; text mode (the terminal is the text screen) leaves it as it
// was. Failures are said on standard error and set `failed`. False, without
// waiting, while the program holds the frame: nothing new is shown (a redraw
// the window asked for still is).
bool showFrame(SdlVideo& video, const FrameBuffer& frame);
void closeWindow(SdlVideo& video);
// Full screen on or off. Without a window manager the window is placed by
// the host itself: over the whole display, then back where it was.
void toggleFullscreen(SdlVideo& video);
// SDL told the size the window has, when it differs while windowed: SDL
// learns a size only from the events that tell of a change, and a present
// draws for SDL's size. After a toggle and at each size or display change.
void matchWindowSize(SdlVideo& video);
// The screen as an indexed PNG in the current folder. A failure is said in
// the title and on standard error; the program is not disturbed. While the
// program holds the frame, the shot is left for later (screenshotWanted).
void saveScreenshot(SdlVideo& video, const FrameBuffer& frame);
// A message in the title for a moment, or until the next one when it
// stays; "" is the plain title. ASCII only.
void setTitleMessage(SdlVideo& video, const std::string& message, bool stays = false);
// The plain title again once a message has been shown long enough.
void endTitleMessage(SdlVideo& video, std::chrono::steady_clock::time_point now);
