#include "convert/host_data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include "convert/error_sites.h"
#include "device/descriptor.h"
#include "device/dos_path.h"
#include "device/upper_case.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void failWith(int err, const char* what) {
  throw std::system_error(err, std::generic_category(), what);
}

// A handle of its own on the folder of handle, for a call that takes one.
int folderCopy(const Descriptor& folder) {
  const int copy = fcntl(folder.fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) failWith(errno, "dup");
  return copy;
}

void copyBytes(int from, int to) {
  char buffer[1 << 16];
  while (true) {
    ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failWith(errno, "read");
    if (got == 0) return;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) failWith(errno, "write");
      done += put;
    }
  }
}

// Where an output is written: its folder, opened once, and its name there.
// Every check, open and rename is made relative to the folder's handle, so
// a folder on the way swapped for a link cannot send any of them elsewhere.
struct OutputPlace {
  Descriptor folder;
  std::string name;
  bool existed = false;  // something, a link included, has the name already
};

// The output path's place, refused as writeOutputFile tells.
OutputPlace outputPlace(const fs::path& path, Existing existing) {
  OutputPlace place{Descriptor{::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)},
                    path.filename().string()};
  if (place.folder.fd < 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) failOn(path, std::string(errorMessage(error::PathNotFound)));
    stopWithError(errorCodeOf(err, HostStep::Folder), convert::site::kReplaceOpen);
  }
  if (place.name.empty()) failOn(path, "is a folder, not a file");  // "folder/"
  struct stat entry {};
  if (fstatat(place.folder.fd, place.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return place;
  // A link is only looked through for these checks: the new file replaces
  // it, and nothing is written through it.
  struct stat target {};
  const bool toFolder = fstatat(place.folder.fd, place.name.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode);
  if (S_ISDIR(entry.st_mode) || toFolder) failOn(path, "is a folder, not a file");
  if (existing == Existing::Refuse) failOn(path, "exists already (--force replaces it)");
  if (faccessat(place.folder.fd, place.name.c_str(), W_OK, 0) != 0) {
    failOn(path, std::string(errorMessage(error::PermissionDenied)));
  }
  place.existed = true;
  return place;
}

// Runs write on the output's place; for "-" that is a file of the
// temporary folder, then copied to standard output.
void writeAtPlace(const fs::path& path, Existing existing, const std::function<void(const OutputPlace&)>& write) {
  if (!isStandardStream(path)) {
    write(outputPlace(path, existing));
    return;
  }
  ScratchFile scratch;
  write(OutputPlace{Descriptor{folderCopy(scratch.folder())}, scratch.name(), true});
  copyBytes(scratch.reopened().fd, STDOUT_FILENO);
}

}  // namespace

ScratchFile::ScratchFile() : folder_(::open(fs::temp_directory_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (folder_.fd < 0) failWith(errno, "open");
  for (unsigned attempt = 0;; ++attempt) {
    name_ = ".pentra2-pic-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    Descriptor file{openat(folder_.fd, name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600)};
    if (file.fd >= 0) {
      file_ = std::move(file);
      return;
    }
    if (errno != EEXIST) failWith(errno, "create");
  }
}

ScratchFile::~ScratchFile() { unlinkat(folder_.fd, name_.c_str(), 0); }

Descriptor ScratchFile::reopened() const {
  Descriptor file{openat(folder_.fd, name_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) failWith(errno, "open");
  return file;
}

bool isStandardStream(const fs::path& path) { return path == "-"; }

void writeOutputFile(const fs::path& path, Existing existing,
                     const std::function<void(const fs::path& file)>& write) {
  writeAtPlace(path, existing, [&](const OutputPlace& place) {
    OpenedFile opened =
        openFileInFolder(folderCopy(place.folder), place.name, place.existed, convert::site::kReplaceOpen);
    try {
      // A folder that takes no new file has the file written in place.
      write(descriptorPath(opened.fd));
    } catch (...) {
      discardFile(opened);
      throw;
    }
    // Flushing the descriptor flushes the file, whichever descriptor wrote it.
    commitFile(opened, convert::site::kReplaceCommit);
  });
}

void fillOutputFile(const fs::path& path, Existing existing, Faults& faults,
                    const std::function<void(const std::optional<fs::path>& file)>& fill) {
  bool filled = false;
  faults.run(Rank::Output, path, [&] {
    writeOutputFile(path, existing, [&](const fs::path& temporary) {
      filled = true;
      fill(temporary);
      faults.report();  // the temporary file is dropped
    });
  });
  if (!filled) fill(std::nullopt);
}

StandardInputCopy::StandardInputCopy() : path_(scratch_.path()) { copyBytes(STDIN_FILENO, scratch_.fd()); }

fs::path folderOf(const fs::path& path) {
  // out.png has no parent and gives the current folder; pics/out.png gives pics.
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

void requireInputFile(const fs::path& path) {
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  // Tested before ec, which a missing file can set as well.
  if (status.type() == fs::file_type::not_found) {
    failOn(path, std::string(errorMessage(error::FileNotFound)));
  }
  if (ec) failOn(path, ec.message());
  if (fs::is_directory(status)) failOn(path, "is a folder, not a file");
  if (!fs::is_regular_file(status)) failOn(path, "is not a regular file");
}

void refuseItsInput(const fs::path& in, const fs::path& out) {
  struct stat input {};
  struct stat output {};
  if (in.empty() || isStandardStream(out) || stat(out.c_str(), &output) != 0) return;
  const int got = isStandardStream(in) ? fstat(STDIN_FILENO, &input) : stat(in.c_str(), &input);
  if (got == 0 && input.st_dev == output.st_dev && input.st_ino == output.st_ino) {
    failOn(out, "is the input file; not written over");
  }
}

CheckedRead readCheckedDataFile(const fs::path& path,
                                const std::function<void(DataFile&, std::string_view name)>& read) {
  requireInputFile(path);
  CheckedRead result;
  NumberLinesCheck check;
  // A second handle on the open file, at the same offset, to check the
  // bytes the reader did not take when it stopped.
  int rest = -1;
  DataFile file([&](std::string_view name, FileAccess access, ErrorSite site) {
    OpenedFile opened = openRegularFile(fs::path(name), access, true, site);
    rest = dup(opened.fd);
    if (rest < 0) throw std::system_error(errno, std::generic_category(), "dup");
    return opened;
  });
  file.watchReads([&](std::string_view bytes) {
    check.feed(bytes);
    return !check.decided();
  });
  try {
    read(file, path.string());
  } catch (const ProgramStop& stop) {
    if (rest < 0) throw;  // not opened: the file's own fault
    result.stop = stop;
    std::vector<char> block(1 << 16);
    ssize_t n = 0;
    while (!check.decided() && (n = ::read(rest, block.data(), block.size())) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int err = errno;
        close(rest);
        throw std::system_error(err, std::generic_category(), "read");
      }
      check.feed(std::string_view(block.data(), static_cast<std::size_t>(n)));
    }
  }
  if (rest >= 0) close(rest);
  result.lines = check.finish();
  return result;
}

void writeHostDataFile(const fs::path& path,
                       const std::function<void(DataFile&, std::string_view name)>& write,
                       Existing existing) {
  writeAtPlace(path, existing, [&](const OutputPlace& place) {
    DataFile file([&](std::string_view, FileAccess, ErrorSite site) {
      return openFileInFolder(folderCopy(place.folder), place.name, place.existed, site);
    });
    write(file, path.string());
  });
}

bool loadableName(const std::string& name) {
  std::string upper = upperCase(name);
  if (upper.size() < 5 || !upper.ends_with(".PIC")) return false;
  std::string stem = upper.substr(0, upper.size() - 4);
  if (stem.size() > 8 || stem.find('.') != std::string::npos) return false;
  try {
    DosPath dos = dosPath(upper, convert::site::kLoadableName);
    return dos.folders.empty() && dos.name == upper;
  } catch (const ProgramStop&) {
    return false;
  }
}
