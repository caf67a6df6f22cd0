// The address a fatal report gives for each call of a device service in the
// editor: module number (0x01xx for the editor; storage has 0x02xx, the
// converter 0x03xx), call number. A number is never reused or renumbered:
// a new call gets the next free number of its module, a removed call's
// number stays unused.
#pragma once
#include "device/stop.h"

namespace editor::site {

// 0101: the command loop (command_loop.cpp).
inline constexpr ErrorSite kCommittedUnder{0x0101, 0x0001};
inline constexpr ErrorSite kCircle{0x0101, 0x0002};
inline constexpr ErrorSite kKeyColour{0x0101, 0x0003};
inline constexpr ErrorSite kErase{0x0101, 0x0004};
inline constexpr ErrorSite kColourNumberAt{0x0101, 0x0005};
inline constexpr ErrorSite kAskedColourNumberAt{0x0101, 0x0006};
inline constexpr ErrorSite kStepNumberAt{0x0101, 0x0007};
inline constexpr ErrorSite kStepBelowTenAt{0x0101, 0x0008};
inline constexpr ErrorSite kStepWrappedAt{0x0101, 0x0009};
inline constexpr ErrorSite kMoveRestore{0x0101, 0x000A};
inline constexpr ErrorSite kPositionColour{0x0101, 0x000B};
inline constexpr ErrorSite kPositionXAt{0x0101, 0x000C};
inline constexpr ErrorSite kPositionYAt{0x0101, 0x000D};
inline constexpr ErrorSite kDrawingColour{0x0101, 0x000E};
inline constexpr ErrorSite kMovedUnder{0x0101, 0x000F};
inline constexpr ErrorSite kRubberBand{0x0101, 0x0010};

// 0102: the editor screen's labels, frame and questions (editor_screen.cpp).
inline constexpr ErrorSite kPrintAtColour{0x0102, 0x0001};
inline constexpr ErrorSite kPrintAtCursor{0x0102, 0x0002};
inline constexpr ErrorSite kFrameTop{0x0102, 0x0003};
inline constexpr ErrorSite kFrameRight{0x0102, 0x0004};
inline constexpr ErrorSite kFrameBottom{0x0102, 0x0005};
inline constexpr ErrorSite kFrameLeft{0x0102, 0x0006};
inline constexpr ErrorSite kBlankCellsAt{0x0102, 0x0007};
inline constexpr ErrorSite kRebuildColour{0x0102, 0x0008};

// 0103: Flood and Shade (fill.cpp).
inline constexpr ErrorSite kFillStart{0x0103, 0x0001};
inline constexpr ErrorSite kFillLook{0x0103, 0x0002};
inline constexpr ErrorSite kFillPaint{0x0103, 0x0003};
inline constexpr ErrorSite kFillColourBack{0x0103, 0x0004};

// 0104: Load (load.cpp); the listing and the picture's reading have storage sites.
inline constexpr ErrorSite kListingScreen{0x0104, 0x0001};
inline constexpr ErrorSite kLoadNameColour{0x0104, 0x0002};
inline constexpr ErrorSite kLoadDrawingScreen{0x0104, 0x0003};

// 0105: Save (save.cpp); the picture's writing has storage sites.
inline constexpr ErrorSite kSaveRestoreUnder{0x0105, 0x0001};
inline constexpr ErrorSite kSaveCancelAt{0x0105, 0x0002};
inline constexpr ErrorSite kSaveNameColour{0x0105, 0x0003};
inline constexpr ErrorSite kSaveBorderAt{0x0105, 0x0004};
inline constexpr ErrorSite kSaveBoxTop{0x0105, 0x0005};
inline constexpr ErrorSite kSaveBoxBottom{0x0105, 0x0006};
inline constexpr ErrorSite kSaveBoxLeft{0x0105, 0x0007};
inline constexpr ErrorSite kSaveBoxRight{0x0105, 0x0008};
inline constexpr ErrorSite kSaveColourBack{0x0105, 0x0009};

// 0106: the title (title.cpp); the title image has storage sites.
inline constexpr ErrorSite kLoadingColour{0x0106, 0x0001};
inline constexpr ErrorSite kTitleScreen{0x0106, 0x0002};
inline constexpr ErrorSite kTitleTune{0x0106, 0x0003};
inline constexpr ErrorSite kTitleWordColour{0x0106, 0x0004};
inline constexpr ErrorSite kTitleWordAt{0x0106, 0x0005};
inline constexpr ErrorSite kVersionColour{0x0106, 0x0006};
inline constexpr ErrorSite kVersionAt{0x0106, 0x0007};
inline constexpr ErrorSite kCreditColour{0x0106, 0x0008};
inline constexpr ErrorSite kCreditAt{0x0106, 0x0009};
inline constexpr ErrorSite kPromptColour{0x0106, 0x000A};
inline constexpr ErrorSite kPromptAt{0x0106, 0x000B};

}  // namespace editor::site
