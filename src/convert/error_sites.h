// The sites of the converter's own calls of device services, which a stop
// carries (the converter shows only its message): module number (0x03xx for
// the converter; the editor has 0x01xx, storage 0x02xx), call number. A
// number is never reused or renumbered: a new call gets the next free number
// of its module, a removed call's number stays unused.
#pragma once
#include "device/stop.h"

namespace convert::site {

// 0301: host files (host_data_file.cpp).
inline constexpr ErrorSite kReplaceOpen{0x0301, 0x0001};
inline constexpr ErrorSite kReplaceCommit{0x0301, 0x0002};
inline constexpr ErrorSite kLoadableName{0x0301, 0x0003};

}  // namespace convert::site
