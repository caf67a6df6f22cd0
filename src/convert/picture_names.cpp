/*
 * Maps the upper-case names and short aliases of a folder's files to their host names, and picks a
 * picture's file name against that map. pictureNameFor adds its choice to the map, so calls that
 * share one map see each other's names.
 */
#include "convert/picture_names.h"

#include <system_error>

#include "convert/host_data_file.h"
#include "device/short_names.h"
#include "device/upper_case.h"

namespace fs = std::filesystem;

FolderNames folderNamesOf(const fs::path& folder) {
  std::vector<std::string> shown;
  std::error_code ec;
  // A folder error ends the loop without a throw and leaves the names read so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!name.starts_with(".")) shown.push_back(name);
  }
  return folderNamesOf(shown);
}

FolderNames folderNamesOf(const std::vector<std::string>& fileNames) {
  FolderNames names;
  for (const std::string& name : fileNames) {
    if (!fitsShortName(name)) continue;
    auto [entry, added] = names.try_emplace(upperCase(name), name);
    // The one Load takes: the first in byte order.
    if (!added && name < entry->second) entry->second = name;
  }
  // Aliases go in last, and try_emplace keeps a key that exists, so a real file's name wins over
  // an equal alias.
  for (const auto& [hostName, alias] : shortAliases(fileNames)) names.try_emplace(alias, hostName);
  return names;
}

PictureName pictureNameFor(std::string_view stem, FolderNames& names) {
  PictureName result;
  std::string own = std::string(stem) + ".PIC";
  if (fitsShortName(own) && loadableName(own)) {
    auto found = names.find(upperCase(own));
    result.name = found == names.end() ? own : found->second;
  } else {
    int number = 1;
    while (names.contains(shortAlias(own, number))) ++number;
    result.name = shortAlias(own, number);
    result.shortened = true;
  }
  names.try_emplace(upperCase(result.name), result.name);
  return result;
}
