// The command-line conventions pentra2-headless and pentra2-pic share:
// "--opt=value" means "--opt value", --version prints the version, and a
// wrong command line is a CommandLineError.
#pragma once
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "pentra2_version.h"

struct OptionArg {
  std::string name;                    // "--opt"
  std::optional<std::string> attached;  // "value" of "--opt=value"
};

inline OptionArg splitOption(std::string_view arg) {
  std::size_t equals = arg.find('=');
  if (!arg.starts_with("--") || equals == std::string_view::npos || equals == 2) return {std::string(arg), {}};
  return {std::string(arg.substr(0, equals)), std::string(arg.substr(equals + 1))};
}

// A wrong command line: the program tells why and where its help is, and
// ends with exit status 2.
struct CommandLineError {
  std::string message;
};

inline int printVersion(std::string_view program) {
  std::cout << program << " " << kPentra2Version << "\n";
  return 0;
}
