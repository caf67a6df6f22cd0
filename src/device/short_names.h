// Short names for host names that do not fit the 8 + 3 form: the first six
// valid characters, "~" and a number, and the extension's first three
// (kcachegrind_xtree.pic is KCACHE~1.PIC). The listing shows them and the
// drive opens the file a typed alias stands for, so every name listed opens
// the file it stands for.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The short name number `number` of a host name that does not fit.
std::string shortAlias(std::string_view hostName, int number);

// Whether a host name is reached by typing it: one to eight characters, at
// most one ".", an extension of at most three, and only characters the name
// rules take (letter case aside), without blanks (listed, "abc .pic" would
// read as ABC.PIC).
bool fitsShortName(std::string_view hostName);

// The alias of each name of a folder that does not fit, and of each name
// equal without case to one before it in byte order (of dup.pic and DUP.PIC,
// DUP.PIC keeps its name: the drive opens it for DUP), keyed by host name.
// The numbers go to those names in byte order, skipping every name the
// folder already shows, so the same folder gives the same aliases.
std::map<std::string, std::string> shortAliases(const std::vector<std::string>& hostNames);
