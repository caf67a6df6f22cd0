// The names pictures get in a picture folder: names the program's Load
// opens, none taken twice.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The names a folder shows the program, each with the host name it opens:
// the names of its files in upper case, and the short aliases of those
// that do not fit 8 + 3.
using FolderNames = std::map<std::string, std::string>;

FolderNames folderNamesOf(const std::filesystem::path& folder);

// The names a folder holding files of these names (not hidden ones) shows.
FolderNames folderNamesOf(const std::vector<std::string>& fileNames);

struct PictureName {
  std::string name;
  bool shortened = false;  // not the input's own name
};

// The file name for the picture of an input named stem (without its
// extension). When stem + ".PIC" fits 8 + 3 and Load opens it, that name,
// or the host name names gives for it (a file of that name in another
// case, or the file it is the alias of). Otherwise a short name made as
// the folder listing makes aliases (MYLONG~1.PIC), with the first number
// not in names. The name chosen is added to names.
PictureName pictureNameFor(std::string_view stem, FolderNames& names);
