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

// Makes a new, empty file under a name of its own in folder.
fs::path newScratchFile(const fs::path& folder) {
  for (unsigned attempt = 0;; ++attempt) {
    fs::path path = folder / (".pentra2-pic-" + std::to_string(getpid()) + "-" + std::to_string(attempt));
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    if (errno != EEXIST) throw std::system_error(errno, std::generic_category(), "create");
  }
}

// A file of the temporary folder, removed with this object.
class ScratchFile {
 public:
  ScratchFile() : path_(newScratchFile(fs::temp_directory_path())) {}
  ~ScratchFile() { unlink(path_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void copyBytes(int from, int to) {
  char buffer[1 << 16];
  while (true) {
    ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw std::system_error(errno, std::generic_category(), "read");
    if (got == 0) return;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) throw std::system_error(errno, std::generic_category(), "write");
      done += put;
    }
  }
}

void copyFile(const fs::path& file, int to) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "open");
  try {
    copyBytes(fd, to);
  } catch (...) {
    close(fd);
    throw;
  }
  close(fd);
}

}  // namespace

bool isStandardStream(const fs::path& path) { return path == "-"; }

void writeOutputFile(const fs::path& path, Existing existing,
                     const std::function<void(const fs::path& file)>& write) {
  if (isStandardStream(path)) {
    ScratchFile scratch;
    write(scratch.path());
    copyFile(scratch.path(), STDOUT_FILENO);
    return;
  }
  std::error_code ec;
  fs::path folder = folderOf(path);
  if (!fs::is_directory(folder, ec)) failOn(path, std::string(errorMessage(error::PathNotFound)));
  if (fs::is_directory(path, ec)) failOn(path, "is a folder, not a file");
  if (fs::exists(fs::symlink_status(path, ec))) {
    if (existing == Existing::Refuse) failOn(path, "exists already (--force replaces it)");
    if (access(path.c_str(), W_OK) != 0) failOn(path, std::string(errorMessage(error::PermissionDenied)));
  }
  write(path);
}

void writeFileInPlace(const fs::path& file, const std::function<void(const fs::path& temporary)>& fill) {
  std::error_code ec;
  OpenedFile opened =
      openRegularFile(file, FileAccess::Write, fs::exists(file, ec), convert::site::kReplaceOpen);
  try {
    // A folder that takes no new file has the file written in place.
    fill(descriptorPath(opened.fd));
  } catch (...) {
    discardFile(opened);
    throw;
  }
  // Flushing the descriptor flushes the file, whichever descriptor wrote it.
  commitFile(opened, convert::site::kReplaceCommit);
}

void fillOutputFile(const fs::path& path, Existing existing, Faults& faults,
                    const std::function<void(const std::optional<fs::path>& file)>& fill) {
  bool filled = false;
  faults.run(Rank::Output, path, [&] {
    writeOutputFile(path, existing, [&](const fs::path& target) {
      writeFileInPlace(target, [&](const fs::path& temporary) {
        filled = true;
        fill(temporary);
        faults.report();  // the temporary file is dropped
      });
    });
  });
  if (!filled) fill(std::nullopt);
}

StandardInputCopy::StandardInputCopy() : path_(newScratchFile(fs::temp_directory_path())) {
  int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  try {
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "open");
    copyBytes(STDIN_FILENO, fd);
    if (close(std::exchange(fd, -1)) != 0) throw std::system_error(errno, std::generic_category(), "write");
  } catch (...) {
    if (fd >= 0) close(fd);
    unlink(path_.c_str());
    throw;
  }
}

StandardInputCopy::~StandardInputCopy() { unlink(path_.c_str()); }

fs::path folderOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

void requireInputFile(const fs::path& path) {
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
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
  writeOutputFile(path, existing, [&](const fs::path& target) {
    std::error_code ec;
    const bool existed = fs::exists(target, ec);
    DataFile file([&](std::string_view, FileAccess access, ErrorSite site) {
      return openRegularFile(target, access, existed, site);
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
