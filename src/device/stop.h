// The one way the program stops: a fatal error, a break in line entry, or Quit.
// Each throws ProgramStop, which unwinds to the top of the program thread where
// the closing sequence runs once (see program.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Where in the program's own code a failing service was called: every
// device service that can fail takes the site of its call as its last
// argument and hands it on to the services it uses, so a failure deep inside
// is reported at that call. The numbers come from the tables of named sites
// (editor/error_sites.h, storage/error_sites.h, convert/error_sites.h).
struct ErrorSite {
  std::uint16_t module = 0;  // the source file that made the call
  std::uint16_t call = 0;    // which of its calls

  friend constexpr bool operator==(ErrorSite, ErrorSite) = default;
};

enum class StopKind { Error, Break, Quit };

struct ProgramStop {
  StopKind kind;
  int code;  // the ErrorCode; 0 for Quit
  ErrorSite site;
};

[[noreturn]] void stopWithError(int code, ErrorSite site);
[[noreturn]] void stopOnBreak();
[[noreturn]] void endProgram();

// The message for an ErrorCode, "Unprintable error" for a code without one.
std::string_view errorMessage(int code);

// The report line without its surrounding CR LF, e.g.
// "File not found in module PENTRA2  at address 0F3C:1D8E".
std::string reportLine(int code, ErrorSite site);

namespace error {
constexpr int IllegalFunctionCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9;
constexpr int TypeMismatch = 13;
constexpr int DeviceFault = 25;
constexpr int InternalError = 51;  // an exception no device service foresaw (program.cpp)
constexpr int BadFileNumber = 52;
constexpr int FileNotFound = 53;
constexpr int BadFileMode = 54;
constexpr int FileAlreadyOpen = 55;
constexpr int DeviceIoError = 57;
constexpr int DiskFull = 61;
constexpr int InputPastEnd = 62;
constexpr int BadFileName = 64;
constexpr int TooManyFiles = 67;
constexpr int DeviceUnavailable = 68;
constexpr int PermissionDenied = 70;
constexpr int DiskNotReady = 71;
constexpr int DiskMediaError = 72;
constexpr int PathFileAccessError = 75;
constexpr int PathNotFound = 76;
}  // namespace error
