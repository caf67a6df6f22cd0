// The title image file to a PNG file and back (pentra2-pic title and
// from-dat).
#pragma once
#include <filesystem>
#include <vector>

#include "convert/conversion.h"
#include "convert/host_data_file.h"

// The widest and tallest title image the title screen shows.
constexpr int kTitleMaxWidth = 207;
constexpr int kTitleMaxHeight = 150;

// Each reads its input whole before it writes, and returns its warnings or
// throws its fault as ConvertError naming the file that failed.
std::vector<FileNote> pngToTitle(const std::filesystem::path& in,
                                 const std::filesystem::path& out,
                                 Existing existing = Existing::Refuse);
std::vector<FileNote> titleToPng(const std::filesystem::path& in,
                                 const std::filesystem::path& out,
                                 Existing existing = Existing::Refuse);
