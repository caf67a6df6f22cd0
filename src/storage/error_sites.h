// The address a fatal report gives for each call of a device service, and
// each stop, in the picture, listing and title image files: module number
// (0x02xx for storage; the editor has 0x01xx, the converter 0x03xx), call
// number. A number is never reused or renumbered: a new call gets the next
// free number of its module, a removed call's number stays unused.
#pragma once
#include "device/stop.h"

namespace storage::site {

// 0201: picture files (picture_file.h, picture_file.cpp): Save writes, reload reads.
inline constexpr ErrorSite kPictureWriteOpen{0x0201, 0x0001};
inline constexpr ErrorSite kPictureWriteMinX{0x0201, 0x0002};
inline constexpr ErrorSite kPictureWriteMaxX{0x0201, 0x0003};
inline constexpr ErrorSite kPictureWriteMinY{0x0201, 0x0004};
inline constexpr ErrorSite kPictureWriteMaxY{0x0201, 0x0005};
inline constexpr ErrorSite kPictureWalkStandsStill{0x0201, 0x0006};
inline constexpr ErrorSite kPictureWritePixel{0x0201, 0x0007};
inline constexpr ErrorSite kPictureWriteClose{0x0201, 0x0008};
inline constexpr ErrorSite kPictureReadOpen{0x0201, 0x0009};
inline constexpr ErrorSite kPictureReadMinX{0x0201, 0x000A};
inline constexpr ErrorSite kPictureReadMaxX{0x0201, 0x000B};
inline constexpr ErrorSite kPictureReadMinY{0x0201, 0x000C};
inline constexpr ErrorSite kPictureReadMaxY{0x0201, 0x000D};
inline constexpr ErrorSite kPictureReadPixel{0x0201, 0x000E};
inline constexpr ErrorSite kPictureReadEnd{0x0201, 0x000F};
inline constexpr ErrorSite kPictureReadClose{0x0201, 0x0010};
inline constexpr ErrorSite kSaveRow{0x0201, 0x0011};
inline constexpr ErrorSite kSaveProgress{0x0201, 0x0012};
inline constexpr ErrorSite kReloadRow{0x0201, 0x0013};
inline constexpr ErrorSite kReloadPixel{0x0201, 0x0014};

// 0202: the folder listing of Load (folder_listing.cpp).
inline constexpr ErrorSite kListFolder{0x0202, 0x0001};

// 0203: reading and drawing the title image (title_image.cpp).
inline constexpr ErrorSite kTitleOpen{0x0203, 0x0001};
inline constexpr ErrorSite kTitleCount{0x0203, 0x0002};
inline constexpr ErrorSite kTitleCountAsInt16{0x0203, 0x0003};
inline constexpr ErrorSite kTitleCountNegative{0x0203, 0x0004};
inline constexpr ErrorSite kTitleArray{0x0203, 0x0005};
inline constexpr ErrorSite kTitleElement{0x0203, 0x0006};
inline constexpr ErrorSite kTitleElementAsInt16{0x0203, 0x0007};
inline constexpr ErrorSite kTitleClose{0x0203, 0x0008};
inline constexpr ErrorSite kPutImageRefused{0x0203, 0x0009};
inline constexpr ErrorSite kPutImageOffScreen{0x0203, 0x000A};

// 0204: writing, packing and unpacking title images (title_image_writer.cpp).
inline constexpr ErrorSite kTitleWriteSize{0x0204, 0x0001};
inline constexpr ErrorSite kTitleWriteOpen{0x0204, 0x0002};
inline constexpr ErrorSite kTitleWriteCount{0x0204, 0x0003};
inline constexpr ErrorSite kTitleWriteElement{0x0204, 0x0004};
inline constexpr ErrorSite kTitleWriteClose{0x0204, 0x0005};
inline constexpr ErrorSite kPackSize{0x0204, 0x0006};
inline constexpr ErrorSite kPackPixelCount{0x0204, 0x0007};
inline constexpr ErrorSite kUnpackRefused{0x0204, 0x0008};

}  // namespace storage::site
