/*
 * Turns an error number into its message and report line, and ends the program by throwing a
 * ProgramStop. The stop functions print nothing: they only pack kind, code and site, from which
 * the catcher can have reportLine build the text, with its message looked up by errorMessage.
 */
#include "device/stop.h"

#include <array>
#include <cstdio>
#include <string>
#include <utility>

namespace {

// The message of each error the program can stop with.
constexpr std::array<std::pair<int, std::string_view>, 22> kMessages{{
    {error::IllegalFunctionCall, "Illegal function call"},
    {error::Overflow, "Overflow"},
    {error::OutOfMemory, "Out of memory"},
    {error::SubscriptOutOfRange, "Subscript out of range"},
    {error::TypeMismatch, "Type mismatch"},
    {error::DeviceFault, "Device fault"},
    {error::InternalError, "Internal error"},
    {error::BadFileNumber, "Bad file name or number"},
    {error::FileNotFound, "File not found"},
    {error::BadFileMode, "Bad file mode"},
    {error::FileAlreadyOpen, "File already open"},
    {error::DeviceIoError, "Device I/O error"},
    {error::DiskFull, "Disk full"},
    {error::InputPastEnd, "Input past end of file"},
    {error::BadFileName, "Bad file name"},
    {error::TooManyFiles, "Too many files"},
    {error::DeviceUnavailable, "Device unavailable"},
    {error::PermissionDenied, "Permission denied"},
    {error::DiskNotReady, "Disk not ready"},
    {error::DiskMediaError, "Disk-media error"},
    {error::PathFileAccessError, "Path/File access error"},
    {error::PathNotFound, "Path not found"},
}};

}  // namespace

std::string_view errorMessage(int code) {
  // The texts are string literals, so the view returned stays valid for the whole run.
  for (const auto& [number, text] : kMessages) {
    if (number == code) return text;
  }
  return "Unprintable error";
}

std::string reportLine(int code, ErrorSite site) {
  // Both fields are 16 bits wide, so the text has nine characters and a terminator: module 0x1A,
  // call 5 gives "001A:0005".
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", site.module, site.call);
  std::string line(errorMessage(code));
  line += " in module PENTRA2  at address ";
  line += address;
  return line;
}

void stopWithError(int code, ErrorSite site) {
  throw ProgramStop{StopKind::Error, code, site};
}

// Code 0 has no message, so the kind must be looked at before a report line is made.
void stopOnBreak() { throw ProgramStop{StopKind::Break, 0, {}}; }

void endProgram() { throw ProgramStop{StopKind::Quit, 0, {}}; }
