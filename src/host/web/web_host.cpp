#include "host/web/web_host.h"

#include <emscripten.h>

#include <array>
#include <cmath>
#include <vector>

#include "device/palette.h"
#include "device/speaker.h"
#include "device/timer.h"
#include "host/web/web_keys.h"

// The page's side, in web/host_library.js.
extern "C" {
// Returns after ms, or earlier when wakeOnKey and a key event is waiting;
// with ms < 0 only a key event ends it.
void web_wait(double ms, int wakeOnKey);
// Takes the oldest key event: 1 for a press, 2 for a release, 0 for none.
int web_take_key(int* modifiers, char* code, int codeSize, char* key, int keySize);
void web_clear_keys();
// palette: 256 entries of red, green and blue as 8-bit levels.
void web_present(const std::uint8_t* pixels, int width, int height, int mode, const std::uint8_t* palette);
void web_console(const char* bytes, int length);
void web_bell();
// The speaker's tone in Hz from the time atMs (the page's clock) on; 0 is silence.
void web_tone(double atMs, double hz);
void web_tone_log(int sounding, int divisor, int ticks);
// How the page sounds the tone and the bell (device/speaker.h).
void web_sound(double volume, double rampSeconds, double highestToneHz, double bellHz, double bellSeconds);
}

namespace {

constexpr double kFrameMs = 1000.0 / timer::kFramesPerSecond;
constexpr double kTickMs = timer::kTickSeconds * 1000.0;
constexpr int kKeyTextSize = 32;

}  // namespace

WebHost::WebHost() : epochMs_(emscripten_get_now()) {
  web_sound(sound::kVolume, sound::kRampSeconds, sound::kHighestToneHz, sound::kBellHz, sound::kBellSeconds);
  speaker.setEntryStarted([this](const NoteEntry& entry) {
    if (!replaying()) web_tone_log(entry.sounding ? 1 : 0, entry.divisor, entry.ticks);
  });
}

void WebHost::followTone(double atMs) {
  const std::uint16_t divisor = speaker.currentDivisor();
  if (divisor == toneDivisor_) return;
  toneDivisor_ = divisor;
  web_tone(atMs, divisor == 0 ? 0.0 : double(timer::kInputHz) / divisor);
}

// The music's clock: whole timer ticks counted from the moment the page saw
// the player start, each at its exact time, so note lengths stay whole ticks
// however late the page wakes. While nothing plays the clock stands still.
void WebHost::startClock(double nowMs) {
  if (clockRunning_ || !speaker.playing()) return;
  clockRunning_ = true;
  clockEpochMs_ = nowMs;
  ticks_ = 0;
}

void WebHost::runClock() {
  if (!clockRunning_) return;
  const auto due = static_cast<std::uint64_t>((emscripten_get_now() - clockEpochMs_) / kTickMs);
  for (; ticks_ < due && speaker.playing(); ++ticks_) {
    speaker.tick();
    followTone(clockEpochMs_ + double(ticks_ + 1) * kTickMs);
  }
  clockRunning_ = speaker.playing();
}

std::vector<KeyEvent> WebHost::takePageKey(bool& any) {
  int modifiers = 0;
  char code[kKeyTextSize];
  char key[kKeyTextSize];
  const int type = web_take_key(&modifiers, code, kKeyTextSize, key, kKeyTextSize);
  any = type != 0;
  std::vector<KeyEvent> events;
  if (!any) return events;
  const HostKey host = hostKeyOfDom(code, key, modifiers);
  if (type == 2) {
    if (std::optional<KeyEvent> released = mapKeyUp(keyMap_, host)) events.push_back(*released);
    return events;
  }
  if (std::optional<KeyEvent> pressed = mapKeyDown(keyMap_, host)) events.push_back(*pressed);
  for (const KeyEvent& typed : mapTextInput(keyMap_, typedTextOfDom(key))) events.push_back(typed);
  return events;
}

void WebHost::takeKeys() {
  for (bool any = true; any;) {
    for (const KeyEvent& event : takePageKey(any)) keys.push(event);
  }
}

void WebHost::present() {
  if (replaying()) return;
  const std::uint64_t changes = frame.changes.load(std::memory_order_acquire);
  if (changes == presented_) return;
  presented_ = changes;
  std::lock_guard guard(frame.lock);
  // The page takes the palette as 256 times red, green, blue bytes.
  static_assert(sizeof(Rgb8) == 3);
  const std::array<Rgb8, 256> levels = eightBitPalette(frame.palette);
  web_present(frame.pixels.data(), frame.width, frame.height, static_cast<int>(frame.mode),
              reinterpret_cast<const std::uint8_t*>(levels.data()));
}

// A program that waits for a key, has not changed the screen since its
// last wait and plays no music does the same at every frame until a key
// comes: the page then sleeps until one does.
bool WebHost::idleUntilKey(bool wakeOnKey) {
  const std::uint64_t changes = frame.changes.load(std::memory_order_acquire);
  const bool unchanged = changes == changesAtLastWait_;
  changesAtLastWait_ = changes;
  return wakeOnKey && unchanged && !speaker.playing();
}

void WebHost::yieldToPage(bool wakeOnKey) {
  // What the program did since the last wait: a tune started, a picture drawn.
  const double nowMs = emscripten_get_now();
  startClock(nowMs);
  followTone(nowMs);
  present();
  if (idleUntilKey(wakeOnKey)) {
    web_wait(-1.0, 1);
  } else {
    const double now = emscripten_get_now() - epochMs_;
    const double next = (std::floor(now / kFrameMs) + 1.0) * kFrameMs;
    web_wait(next - now, wakeOnKey ? 1 : 0);
  }
  runClock();
}

// As a wait of the window's key queue, each wait ends with the keys that
// came in it queued, and tells a key journal that it ended. A run that an
// undo or redo ends takes no more of the page's keys: they are the next
// run's.
void WebHost::waitForInput() {
  if (closeRequested()) return;
  if (replaying() && playReplay()) return;
  takeKeys();
  if (keys.empty()) {
    yieldToPage(true);
    if (closeRequested()) return;
    takeKeys();
  }
  keys.waitEnded();
}

void WebHost::waitFrame() {
  if (replaying()) {
    replay_.feed->clock.passFrame(speaker);
    return;
  }
  yieldToPage(false);
  if (!closeRequested()) takeKeys();
}

// A replay writes nothing.
void WebHost::writeConsole(std::string_view bytes) {
  if (!replaying()) web_console(bytes.data(), static_cast<int>(bytes.size()));
}

// The page's queued keys are the live run's: a replay leaves them.
void WebHost::discardTerminalKeys() {
  if (!replaying()) web_clear_keys();
}

// A key that types something (not Shift alone, say), read and dropped as
// the terminal's byte would be; in a replay, the script's next key.
void WebHost::waitTerminalKey() {
  while (replaying()) {
    if (!playReplay()) break;
    if (!keys.empty()) {
      keys.clear();
      return;
    }
  }
  for (;;) {
    for (bool any = true; any;) {
      if (!takePageKey(any).empty()) return;
    }
    yieldToPage(true);
  }
}

void WebHost::bell() {
  if (!replaying()) web_bell();
}
