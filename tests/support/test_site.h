// The site tests hand to the device services they call directly; no call of
// the program has it.
#pragma once
#include "device/stop.h"

inline constexpr ErrorSite kTestSite{0xFFFF, 0xFFFF};
