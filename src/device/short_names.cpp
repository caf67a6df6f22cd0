#include "device/short_names.h"

#include <algorithm>
#include <set>

#include "device/dos_path.h"
#include "device/upper_case.h"

namespace {

// What may stand in a short name: printable ASCII that the name rules take,
// without the blank and the "." that separates the extension.
bool validInShortName(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte > 32 && byte < 127 && c != '.' && c != '\\' && c != '/' && !isForbiddenInName(c);
}

std::string validPart(std::string_view text, std::size_t count) {
  std::string part;
  for (char c : text) {
    if (part.size() == count) break;
    if (validInShortName(c)) part += upperCase(c);
  }
  return part;
}

}  // namespace

std::string shortAlias(std::string_view hostName, int number) {
  const auto dot = hostName.rfind('.');
  // A dot at the very start separates no extension: .profile is all base and gives PROFIL~1.
  // Otherwise the last dot counts, so a.b.c gives AB~1.C, the inner dot being dropped by
  // validPart.
  const std::string_view base = hostName.substr(0, dot == 0 ? std::string_view::npos : dot);
  const std::string tail = "~" + std::to_string(number);
  // The tail takes its room from the base: ~1 leaves six characters, ~10 only five.
  std::string alias = validPart(base, 8 - tail.size()) + tail;
  if (dot != std::string_view::npos && dot != 0) {
    const std::string extension = validPart(hostName.substr(dot + 1), 3);
    if (!extension.empty()) alias += "." + extension;
  }
  return alias;
}

bool fitsShortName(std::string_view hostName) {
  if (!std::all_of(hostName.begin(), hostName.end(), [](char c) { return c == '.' || validInShortName(c); })) {
    return false;
  }
  const auto dot = hostName.find('.');
  const std::string_view base = hostName.substr(0, dot);
  if (base.empty() || base.size() > 8) return false;
  if (dot == std::string_view::npos) return true;
  const std::string_view extension = hostName.substr(dot + 1);
  return !extension.empty() && extension.size() <= 3 && extension.find('.') == std::string_view::npos;
}

std::map<std::string, std::string> shortAliases(const std::vector<std::string>& hostNames) {
  // In byte order, so that of names equal without case the first keeps its
  // own name: the one the drive opens for it (the all upper-case name sorts
  // first). The later ones get aliases.
  std::vector<std::string> names = hostNames;
  std::sort(names.begin(), names.end());
  std::set<std::string> taken;
  std::vector<std::string> aliased;
  for (const auto& name : names) {
    if (fitsShortName(name) && taken.insert(upperCase(name)).second) continue;
    aliased.push_back(name);
  }
  std::map<std::string, std::string> aliases;
  for (const auto& name : aliased) {
    int number = 1;
    std::string alias = shortAlias(name, number);
    while (taken.count(alias) != 0) alias = shortAlias(name, ++number);
    taken.insert(alias);
    aliases[name] = alias;
  }
  return aliases;
}
