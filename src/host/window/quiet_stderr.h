// Library calls that write their own diagnostics to standard error where
// the host says what matters itself: ALSA's lines when there is no sound
// card, libwayland's when it finds no XDG_RUNTIME_DIR.
#pragma once

// Standard error goes to /dev/null while one of these lives. Only while no
// other thread of ours writes to standard error.
class StandardErrorSilenced {
 public:
  StandardErrorSilenced();
  ~StandardErrorSilenced();
  StandardErrorSilenced(const StandardErrorSilenced&) = delete;
  StandardErrorSilenced& operator=(const StandardErrorSilenced&) = delete;

 private:
  int saved_;  // standard error as it was, -1 when it could not be kept
};
