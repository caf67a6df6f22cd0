// A fresh folder in the temporary folder for tests and benchmarks, removed
// with everything in it at the end.
#pragma once
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>

class TempFolder {
 public:
  // PREFIX_XXXXXX in the temporary folder, with the given subfolders
  // (e.g. "pxpic") made in it. Without a folder nothing can run: abort.
  explicit TempFolder(std::string_view prefix = "pentra2",
                      std::initializer_list<std::string_view> subfolders = {}) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    for (std::string_view name : subfolders) std::filesystem::create_directory(path_ / name);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};
