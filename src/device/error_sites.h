// The address of a fatal report that no call of a device service made: a
// failure that reached the top of the program thread as another exception
// (no memory, a file system error no service caught). Module numbers 0x00xx
// (the editor has 0x01xx, storage 0x02xx, the converter 0x03xx); a number is
// never reused or renumbered.
#pragma once
#include "device/stop.h"

namespace device::site {

// 0001: the program thread's top (program.cpp).
inline constexpr ErrorSite kUnforeseenFailure{0x0001, 0x0001};

}  // namespace device::site
