// pentra2-pic timelapse: a key journal replayed on the headless host as an
// animated PNG of the drawing being made. The program runs in a temporary
// copy of the folder the journal was written in.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct TimelapseOptions {
  std::filesystem::path journal;
  std::filesystem::path out;
  // The session's folder; by default the one that holds the journal's
  // PENTRA2.JNL, else the current folder.
  std::optional<std::filesystem::path> dir;
  int every = 1;   // a frame each N keys, when the screen changed
  int fps = 10;
  int scaleX = 1, scaleY = 1;
  bool title = false;  // the title's animation too
  bool force = false;  // replace an output file that exists already
};

struct TimelapseResult {
  int frames = 0;
  long keys = 0;
};

// Throws std::runtime_error (or std::filesystem::filesystem_error) naming
// what failed, ConvertError when the output cannot be written.
TimelapseResult makeTimelapse(const TimelapseOptions& options);

// The command line after "timelapse": its exit status (0, 1 when it
// failed, 2 for a wrong command line).
int timelapseCommand(const std::vector<std::string>& args);
