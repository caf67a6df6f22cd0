// Everything the editor calls: the device services over one host.
#pragma once
#include <filesystem>

#include "device/data_file.h"
#include "device/display.h"
#include "device/drive.h"
#include "device/host.h"
#include "device/keyboard.h"
#include "device/line_entry.h"
#include "device/music.h"

struct Devices {
  // transfer: the data file's system calls (tests count them).
  Devices(Host& host, std::filesystem::path driveRoot, FileTransfer transfer = {})
      : host(host),
        display(host),
        keyboard(host),
        entry(host, display, keyboard),
        drive(std::move(driveRoot), host.ownFilesBytes, host.beforeWrite),
        file(drive.opener(), transfer),
        music(host) {}

  Host& host;
  Display display;
  Keyboard keyboard;
  LineEntry entry;
  Drive drive;
  DataFile file;
  Music music;
};
