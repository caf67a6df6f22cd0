// Small files of text read and written whole, and files copied, with the
// system's calls (no iostreams: the web page's build stays small).
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// The file's bytes; nullopt when it cannot be read.
std::optional<std::string> textOf(const std::filesystem::path& path);
// Its first most bytes at most (fewer when the file is shorter).
std::optional<std::string> textStartOf(const std::filesystem::path& path, std::size_t most);
// Writes text as the file's bytes (after them when appending); false when
// it cannot.
bool writeText(const std::filesystem::path& path, std::string_view text, bool append = false);
// Whether two files hold the same bytes (both missing counts as the same).
bool sameBytes(const std::filesystem::path& a, const std::filesystem::path& b);

// std::filesystem::copy_file of a regular file, with its refusals and its
// error codes (the target's mode is the source's), but copied by read and
// write: the page's library copies through iostreams, which would bring
// their locales into the page's code. overwrite: copy_options::overwrite_existing,
// else an existing target is refused.
bool copyFile(const std::filesystem::path& from, const std::filesystem::path& to, bool overwrite,
              std::error_code& error);
// The same, throwing std::filesystem::filesystem_error as copy_file does.
void copyFile(const std::filesystem::path& from, const std::filesystem::path& to, bool overwrite);
