#include "device/dos_path.h"

#include "device/upper_case.h"

namespace {

constexpr std::string_view kForbidden = "\"+,:;<=>[]|*?";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }


// One ordinary part in 8 + 3 form: a base longer than 8 characters goes on as
// the extension, and an extension keeps 3 characters.
std::string shortPart(std::string_view part, ErrorSite site) {
  std::string upperPart = upperCase(part);
  std::string_view text = upperPart;

  auto dot = text.find('.');
  std::string_view base = text.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  if (extension.find('.') != std::string_view::npos) stopWithError(error::BadFileName, site);
  if (base.size() > 8) {
    // The ninth character starts the extension, so a "." typed later is a second one.
    if (dot != std::string_view::npos) stopWithError(error::BadFileName, site);
    extension = base.substr(8);
    base = base.substr(0, 8);
  }
  extension = extension.substr(0, 3);

  std::string result(base);
  if (!extension.empty()) {
    result += '.';
    result += extension;
  }
  return result;
}

}  // namespace

bool isForbiddenInName(char c) {
  return static_cast<unsigned char>(c) < 32 || kForbidden.find(c) != std::string_view::npos;
}

std::string DosPath::text() const {
  std::string result{drive, ':', '\\'};
  for (const auto& folder : folders) {
    result += folder;
    result += '\\';
  }
  result += name;
  return result;
}

DosPath dosPath(std::string_view name, ErrorSite site) {
  DosPath path;
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':' && isAsciiLetter(rest[0])) {
    path.drive = upperCase(rest[0]);
    rest.remove_prefix(2);
  }
  // The current folder of every drive is its root, so a name without a
  // leading separator starts there too.
  if (!rest.empty() && isSeparator(rest[0])) rest.remove_prefix(1);
  for (char c : rest) {
    if (isForbiddenInName(c)) stopWithError(error::BadFileName, site);
  }

  std::size_t start = 0;
  while (true) {
    std::size_t end = start;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    std::string_view part = rest.substr(start, end - start);
    bool last = end == rest.size();

    if (part.empty()) {
      if (!last) stopWithError(error::BadFileName, site);  // two separators in a row
    } else if (part == ".") {
      // the same folder
    } else if (part == "..") {
      if (path.folders.empty()) stopWithError(error::BadFileName, site);
      path.folders.pop_back();
    } else if (part[0] == '.') {
      stopWithError(error::BadFileName, site);
    } else if (last) {
      path.name = shortPart(part, site);
    } else {
      path.folders.push_back(shortPart(part, site));
    }
    if (last) break;
    start = end + 1;
  }

  if (path.text().size() > kMaxPathLength) stopWithError(error::BadFileName, site);
  return path;
}
