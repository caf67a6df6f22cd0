// Everything the editor calls: the device services over one host.
#pragma once
#include <filesystem>

#include "device/data_file.h"
#include "device/display.h"
#include "device/host.h"
#include "device/keyboard.h"
#include "device/line_entry.h"
#include "device/music.h"

struct Devices {
  Devices(Host& host, std::filesystem::path driveRoot)
      : host(host),
        display(host),
        keyboard(host),
        entry(host, display, keyboard),
        file(std::move(driveRoot)),
        music(host) {}

  Host& host;
  Display display;
  Keyboard keyboard;
  LineEntry entry;
  DataFile file;
  Music music;
};
