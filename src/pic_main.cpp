// pentra2-pic: converts the program's picture files and title image file to
// and from PNG.
#include <charconv>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli_options.h"
#include "convert/picture_png.h"
#include "convert/title_png.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramHelp = R"(usage: pentra2-pic COMMAND ARGUMENTS...

Converts Pentra 2's picture files (.PIC) and title image file (.DAT) to and
from PNG. PNG pixels are colour indices of the program's default 256-colour
palette, which the PLTE holds.

commands:
  to-png IN.PIC OUT.png [--scale N] [--aspect]    picture file to PNG
  from-png IN.png OUT.PIC [--at X Y]              PNG to picture file
  title IN.png OUT.DAT                            PNG to title image file
  from-dat IN.DAT OUT.png                         title image file to PNG

to-png and from-png also take several inputs with --out-dir DIR.
"pentra2-pic COMMAND --help" describes a command, "pentra2-pic --version"
prints the version. Option values may also be given as --opt=value.

Exit status: 0 when every file was converted, 1 when one could not be
(the reason is on standard error), 2 for a wrong command line.
)";

// The range of N given here is checked in parseOptions and the 5 by 6 shape is made in convert, so
// text and code must change together.
constexpr const char* kToPngHelp = R"(usage: pentra2-pic to-png IN.PIC OUT.png [--scale N] [--aspect]
       pentra2-pic to-png IN.PIC... --out-dir DIR [--scale N] [--aspect]

Writes the inside of a picture file's frame rectangle as an 8-bit indexed
PNG: each pixel's colour index, with the default palette in the PLTE. A
value of -1 (a place that was off the screen) becomes colour 0, values
above 255 are taken modulo 256, as the program draws them. Values beyond
the inside are left out with a warning (the program's Load draws them in
the rows below the picture); missing values become colour 0 with a
warning. Fractional bounds give the columns and rows the file stores.

  --scale N      repeat each pixel N x N times (N from 1 to 16)
  --aspect       make each pixel 5 wide and 6 tall, its shape on a 4:3
                 screen (320 x 200 becomes 1600 x 1200); with --scale N,
                 5N wide and 6N tall
  --out-dir DIR  write each IN.PIC as DIR/IN.png (DIR is made if needed)
)";

constexpr const char* kFromPngHelp = R"(usage: pentra2-pic from-png IN.png OUT.PIC [--at X Y]
       pentra2-pic from-png IN.png... --out-dir DIR [--at X Y]

Writes a PNG as a picture file that the program's Load draws. A palette
PNG whose palette is the default palette keeps its colour indices; any
other PNG (RGB, RGBA, grey, another palette) has each colour replaced by
the nearest default-palette colour (by squared distance in 8-bit RGB, the
lowest index among equals), and fully transparent pixels become colour 0.

  --at X Y       put the top-left pixel at screen position (X, Y); by
                 default the picture is centred on the canvas, and one
                 larger than the canvas that fits the 320 x 200 screen is
                 kept wholly on it
  --out-dir DIR  write each IN.png as DIR/IN.PIC (DIR is made if needed)

The bounds X - 1 .. X + width and Y - 1 .. Y + height must lie within
-32768..32767. The program's Load opens names of up to 8 characters with
the extension .PIC, from its pxpic folder.
)";

constexpr const char* kTitleHelp = R"(usage: pentra2-pic title IN.png OUT.DAT

Writes a PNG as a title image file (pxdat/pentra2.dat is the one the
program shows). Colours are taken as by from-png. The file holds at most
65532 pixels and 4095 columns; the title screen shows at most 207 x 150
pixels, and a larger image gets a warning (the program stops with "Illegal
function call" when it draws one).
)";

constexpr const char* kFromDatHelp = R"(usage: pentra2-pic from-dat IN.DAT OUT.png

Writes the image of a title image file as an 8-bit indexed PNG with the
default palette in the PLTE.
)";

enum class Command { ToPng, FromPng, Title, FromDat };

struct CommandInfo {
  Command command;
  std::string_view name;
  const char* help;
  // Also chooses the wording of the error for a wrong number of files.
  bool batch;  // takes --out-dir
};

// findCommand searches by name, so the order is free. A new command also needs its case in convert
// and, if it takes --out-dir, its extension in jobsOf.
constexpr CommandInfo kCommands[] = {
    {Command::ToPng, "to-png", kToPngHelp, true},
    {Command::FromPng, "from-png", kFromPngHelp, true},
    {Command::Title, "title", kTitleHelp, false},
    {Command::FromDat, "from-dat", kFromDatHelp, false},
};

// Not a std::exception, so main can tell a wrong command line (status 2) from a failure while
// running (status 1).
struct UsageError {
  std::string message;
};

struct Options {
  // Without outDir exactly two, input then output; with it, one or more inputs.
  std::vector<std::string> files;
  std::optional<fs::path> outDir;
  int scale = 1;
  bool aspect = false;
  // Unset unless --at is given; pngToPicture then gets no position.
  std::optional<Point> at;
};

// The whole text must be a decimal integer that fits an int, else the result is nullopt: "-5"
// gives -5, while "", "+5", "12x" and "99999999999" are refused.
std::optional<int> wholeNumber(std::string_view text) {
  int value = 0;
  auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (problem != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// One pass over the arguments after the command name, in which options and files may be mixed. An
// option is accepted only for a command that takes it; for the others it falls through to the
// unknown option error. The number of files is checked last, since --out-dir, which decides it,
// may come after them.
Options parseOptions(const CommandInfo& info, const std::vector<std::string>& args) {
  Options options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument count as files, and after "--" everything does, so "--
    // -a.PIC OUT.png" can name a file that starts with a dash.
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      options.files.push_back(arg);
      continue;
    }
    OptionArg option = splitOption(arg);
    const std::string& name = option.name;
    // The value after "=" is the first one taken; the others follow.
    auto value = [&](std::string_view what) -> std::string {
      // The exchange empties the attached value, so a second call moves on: with "--at=10 20" the
      // first call gives "10" and the second takes "20" from the next argument.
      if (option.attached) return *std::exchange(option.attached, std::nullopt);
      if (i + 1 == args.size()) throw UsageError{name + " needs " + std::string(what)};
      // Taken whatever it looks like, so "--at -5 3" reads -5 as X and not as an option.
      return args[++i];
    };
    if (name == "--") {
      optionsEnded = true;
    } else if (name == "--out-dir" && info.batch) {
      options.outDir = value("a folder");
    } else if (name == "--scale" && info.command == Command::ToPng) {
      std::optional<int> n = wholeNumber(value("a number"));
      if (!n || *n < 1 || *n > 16) throw UsageError{"--scale needs a whole number from 1 to 16"};
      options.scale = *n;
    } else if (name == "--aspect" && info.command == Command::ToPng) {
      if (option.attached) throw UsageError{"--aspect takes no value"};
      options.aspect = true;
    } else if (name == "--at" && info.command == Command::FromPng) {
      std::optional<int> x = wholeNumber(value("X and Y"));
      std::optional<int> y = wholeNumber(value("X and Y"));
      if (!x || !y) throw UsageError{"--at needs two whole numbers, X and Y"};
      options.at = Point{*x, *y};
    } else {
      throw UsageError{"unknown option " + arg};
    }
  }
  if (options.outDir) {
    if (options.files.empty()) throw UsageError{"no input files"};
  } else if (options.files.size() != 2) {
    throw UsageError{info.batch ? "expected IN and OUT, or inputs and --out-dir DIR"
                                : "expected IN and OUT"};
  }
  return options;
}

struct Job {
  fs::path in;
  fs::path out;
};

std::vector<Job> jobsOf(const CommandInfo& info, const Options& options) {
  if (!options.outDir) return {Job{options.files[0], options.files[1]}};
  std::string extension = info.command == Command::ToPng ? ".png" : ".PIC";
  std::vector<Job> jobs;
  for (const std::string& file : options.files) {
    fs::path in = file;
    // Only the file name without its last extension is kept: to-png turns a/cat.PIC into
    // DIR/cat.png. b/cat.PIC would give the same output, which runJobs detects.
    jobs.push_back(Job{in, *options.outDir / (in.stem().string() + extension)});
  }
  return jobs;
}

// The notes returned are printed by runJobs as warnings and do not change the exit status; a
// ConvertError thrown here marks the job as failed.
std::vector<FileNote> convert(Command command, const Options& options, const Job& job) {
  switch (command) {
    case Command::ToPng:
      // With --scale 2 --aspect each pixel becomes 10 by 12, so 320 x 200 gives 3200 x 2400.
      return pictureToPng(job.in, job.out,
                          options.aspect ? Scale{5 * options.scale, 6 * options.scale}
                                         : Scale{options.scale, options.scale});
    case Command::FromPng:
      return pngToPicture(job.in, job.out, options.at);
    case Command::Title:
      return pngToTitle(job.in, job.out);
    case Command::FromDat:
      return titleToPng(job.in, job.out);
  }
  // Not reached for the four commands, which all return above; it gives the function a return on
  // every path.
  return {};
}

// Converts every job, going on after a failure; true when all succeeded.
bool runJobs(const CommandInfo& info, const Options& options) {
  if (options.outDir) {
    std::error_code ec;
    // A folder that already exists is no error. Any real failure ends the run before the first
    // job, since every output would go into this folder.
    fs::create_directories(*options.outDir, ec);
    if (ec) {
      std::cerr << "pentra2-pic: " << options.outDir->string() << ": " << ec.message() << "\n";
      return false;
    }
  }
  bool allDone = true;
  std::set<fs::path> outputs;
  for (const Job& job : jobsOf(info, options)) {
    // Paths are compared as tidied text, so out/./a.png and out/a.png count as the same. The name
    // is recorded before the conversion: even if the first input fails, a second one with the same
    // output is skipped.
    if (!outputs.insert(job.out.lexically_normal()).second) {
      std::cerr << "pentra2-pic: " << job.in.string() << ": its output " << job.out.string()
                << " is also the output of an earlier input; not converted\n";
      allDone = false;
      continue;
    }
    try {
      for (const FileNote& note : convert(info.command, options, job)) {
        std::cerr << "pentra2-pic: " << note.file << ": warning: " << note.text << "\n";
      }
    } catch (const ConvertError& error) {
      std::cerr << "pentra2-pic: " << error.file << ": " << error.text << "\n";
      allDone = false;
    }
  }
  return allDone;
}

// The match is exact. The pointer leads into kCommands, so it stays valid for the whole run; null
// means an unknown name.
const CommandInfo* findCommand(std::string_view name) {
  for (const CommandInfo& info : kCommands) {
    if (info.name == name) return &info;
  }
  return nullptr;
}

// Runs before parseOptions, so help is shown even when other arguments are wrong. What follows
// "--" is a file name and does not count.
bool asksForHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

// Returns the exit status 2, so that main can return the call itself. An empty command points the
// user to the general help.
int usageError(std::string_view command, const std::string& message) {
  std::string helpCommand = command.empty() ? "pentra2-pic --help"
                                            : "pentra2-pic " + std::string(command) + " --help";
  std::cerr << "pentra2-pic: " << message << " (see " << helpCommand << ")\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usageError("", "no command");
  if (args[0] == "--help" || args[0] == "-h") {
    std::cout << kProgramHelp;
    return 0;
  }
  if (args[0] == "--version") return printVersion("pentra2-pic");
  const CommandInfo* info = findCommand(args[0]);
  if (!info) return usageError("", "unknown command " + args[0]);
  // Leaves parseOptions only the options and files. `info` points into kCommands, not into args,
  // so it survives the erase.
  args.erase(args.begin());
  if (asksForHelp(args)) {
    std::cout << info->help;
    return 0;
  }
  try {
    Options options = parseOptions(*info, args);
    return runJobs(*info, options) ? 0 : 1;
  } catch (const UsageError& error) {
    return usageError(info->name, std::string(info->name) + ": " + error.message);
  } catch (const std::exception& error) {
    // Errors other than ConvertError pass through runJobs and end the run here, with the remaining
    // inputs not converted.
    std::cerr << "pentra2-pic: " << error.what() << "\n";
    return 1;
  }
}
