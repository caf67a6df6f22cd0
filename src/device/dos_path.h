// DOS file-name rules: a typed name becomes a full path such as
// C:\PXPIC\TESTER.PIC, or the name is refused with "Bad file name".
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "device/stop.h"

struct DosPath {
  char drive = 'C';
  std::vector<std::string> folders;  // from the drive's root down
  std::string name;                  // the last part; "" when the name ends in a folder

  // "C:\PXPIC\TESTER.PIC"; a path without a name ends in "\" ("C:\PXPIC\").
  std::string text() const;
};

// Control characters and "+,:;<=>[]|*?: a typed name holding one is refused.
bool isForbiddenInName(char c);

// The longest path text accepted, "C:\" included.
constexpr std::size_t kMaxPathLength = 129;

// Upper-cases the name, splits it at "\" and "/", cuts every part to 8 + 3
// characters, resolves "." and "..", and puts the current drive C: and its
// current folder (always the root) in front where the name leaves them out.
// A name that breaks a rule stops with error 64. There is no wildcard
// matching anywhere, so "*" and "?" are refused in every name.
DosPath dosPath(std::string_view name, ErrorSite site);
