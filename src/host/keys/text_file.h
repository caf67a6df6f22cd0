// Small files of text read and written whole with the system's calls (no
// iostreams: the web page's build stays small).
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The file's bytes; nullopt when it cannot be read.
std::optional<std::string> textOf(const std::filesystem::path& path);
// Writes text as the file's bytes (after them when appending); false when
// it cannot.
bool writeText(const std::filesystem::path& path, std::string_view text, bool append = false);
// Whether two files hold the same bytes (both missing counts as the same).
bool sameBytes(const std::filesystem::path& a, const std::filesystem::path& b);
