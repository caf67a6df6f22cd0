// The program thread's top: runs the program with drive C: at driveRoot and,
// however it stops, the closing sequence once. Returns the exit status
// (always 0); stoppedBy, when given, receives how the program stopped, and
// stopText what the stop said: a report's line, "*Break*", or "".
#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "device/devices.h"

int runProgram(Host& host, const std::filesystem::path& driveRoot,
               const std::function<void(Devices&)>& program,
               StopKind* stoppedBy = nullptr, std::string* stopText = nullptr);
