// The one way the program stops: a fatal error, a break in line entry, or Quit.
// Each throws ProgramStop, which unwinds to the top of the program thread where
// the closing sequence runs once (see program.cpp).
#pragma once
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

// Every device service the editor calls takes a Where as its last argument,
// defaulted to the caller's location, so a failure names the editor's call.
using Where = std::source_location;

struct ErrorSite {
  std::uint16_t module = 0;  // which source file made the call
  std::uint16_t call = 0;    // which line of it
};

ErrorSite siteOf(const Where& where);

enum class StopKind { Error, Break, Quit };

struct ProgramStop {
  StopKind kind;
  int code;  // the ErrorCode; 0 for Quit
  ErrorSite site;
};

[[noreturn]] void stopWithError(int code, const Where& where);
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
