// pentra2-pic: converts the program's picture files and title image file to
// and from PNG, and writes the default palette for drawing programs.
#include <fcntl.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/pic/timelapse.h"
#include "app/shared/cli_options.h"
#include "convert/colour_set.h"
#include "convert/faults.h"
#include "convert/host_data_file.h"
#include "convert/png/palette_files.h"
#include "convert/picture_names.h"
#include "convert/png/picture_png.h"
#include "convert/png/title_png.h"
#include "device/descriptor.h"
#include "device/whole_number.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramHelp = R"(usage: pentra2-pic COMMAND ARGUMENTS...

Converts Pentra 2's picture files (.PIC) and title image file (.DAT) to and
from PNG. PNG pixels are colour indices of the program's default 256-colour
palette, which the PLTE holds.

commands:
  to-png IN.PIC OUT.png [--scale N] [--aspect]    picture file to PNG
  from-png IN.png OUT.PIC [--at X Y] [--dither]   PNG to picture file
           [--colors LIST] [--fit [canvas]]
  title IN.png OUT.DAT                            PNG to title image file
  from-dat IN.DAT OUT.png                         title image file to PNG
  palette OUT.gpl|OUT.pal|OUT.act|OUT.png         the default palette as a
                                                  file for drawing programs
  timelapse JOURNAL OUT.png [--every N] [--fps N] [--scale N] [--aspect]
                                                  a key journal replayed as
                                                  an animated PNG

to-png and from-png also take several inputs with --out-dir DIR. Every
command takes --force. "-" as IN is standard input, as OUT standard output.
"pentra2-pic COMMAND --help" describes a command, "pentra2-pic --version"
prints the version. Option values may also be given as --opt=value.

An output file that exists already is left alone unless --force is given;
an output that is the input file itself never is written. Each output is
written to a temporary file beside it and renamed into place.

Exit status: 0 when every file was converted, 1 when one could not be
(the reason is on standard error), 2 for a wrong command line.
)";

// The limits told here are kept elsewhere: 1 to 16 in parseOptions, the 5 by 6 pixel in convert. A
// change to either has to be made in both places.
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
  --force        replace an output file that exists already
)";

// What is said of --fit's optional word is decided in fitOf, and the 0 to 255 of --colors is
// repeated in parseOptions' error message.
constexpr const char* kFromPngHelp = R"(usage: pentra2-pic from-png IN.png OUT.PIC [OPTIONS]
       pentra2-pic from-png IN.png... --out-dir DIR [OPTIONS]

Writes a PNG as a picture file that the program's Load draws. A palette
PNG whose palette is the default palette keeps its colour indices (draw
with the palette of "pentra2-pic palette"); any other PNG (RGB, RGBA, grey,
another palette) has each colour replaced by the nearest default-palette
colour (by squared distance in 8-bit RGB, the lowest index among equals).
Fully transparent pixels count as black (colour 0). An interlaced PNG is
decoded whole and refused above 24 MB decoded (6291456 pixels, 25165824
of a palette PNG).

  --at X Y       put the top-left pixel at screen position (X, Y); by
                 default the picture is centred on the canvas, and one
                 larger than the canvas that fits the 320 x 200 screen is
                 kept wholly on it
  --dither       spread each pixel's colour error to its neighbours
                 (Floyd-Steinberg, rows in alternating direction), so that
                 a mix of palette colours shows the colours between them
  --colors LIST  use only these colour indices: numbers and ranges from 0
                 to 255 with commas, such as 1-250 (the colours the editor
                 draws with) or 0,16-31; a default-palette PNG's pixels of
                 other indices take the nearest allowed colour, with a
                 warning
  --fit          scale the image down to fit the 320 x 200 screen, keeping
                 its shape on a 4:3 display: screen pixels show 6/5 as tall
                 as wide, so the height is scaled by 5/6 of the width's
                 factor (640 x 480 and 320 x 240 become 320 x 200, 100 x 100
                 becomes 100 x 83); each pixel is the average of the area it
                 covers, and the image is never made wider
  --fit canvas   the same, to fit the 308 x 139 canvas inside the editor's
                 frame instead (640 x 480 becomes 222 x 139), where Load
                 draws it centred unless --at is given; "--fit screen" is
                 --fit (an output file named canvas or screen is written
                 ./canvas after --fit)
  --out-dir DIR  write each IN.png into DIR as IN.PIC; a name that does not
                 fit 8 + 3 is shortened as Load's listing shortens long
                 names, with a number not yet taken in DIR (my long
                 sprite.png becomes MYLONG~1.PIC), and the name is reported
  --force        replace an output file that exists already

There is a warning when the picture lies partly or wholly off the screen or
is larger than it. The bounds X - 1 .. X + width and Y - 1 .. Y + height
must lie within -32768..32767. The program's Load opens names of up to 8
characters with the extension .PIC, from its pxpic folder.
)";

constexpr const char* kTitleHelp = R"(usage: pentra2-pic title IN.png OUT.DAT

Writes a PNG as a title image file (pxdat/pentra2.dat is the one the
program shows). Colours are taken as by from-png. The file holds at most
65532 pixels and 4095 columns; the title screen shows at most 207 x 150
pixels, and a larger image gets a warning (the program stops with "Illegal
function call" when it draws one).

  --force        replace an output file that exists already
)";

constexpr const char* kFromDatHelp = R"(usage: pentra2-pic from-dat IN.DAT OUT.png

Writes the image of a title image file as an 8-bit indexed PNG with the
default palette in the PLTE.

  --force        replace an output file that exists already
)";

// The four extensions are also listed in the error message of parseOptions, which turns OUT's name
// into a format before anything is written.
constexpr const char* kPaletteHelp = R"(usage: pentra2-pic palette OUT [--force]

Writes the program's default 256-colour palette, in 8-bit levels as the
PLTE of pentra2-pic's PNG files holds them, in the format OUT's extension
names:

  .gpl   GIMP palette (GIMP, Krita, Inkscape, Aseprite), 16 columns
  .pal   JASC palette (Paint Shop Pro, Aseprite, GrafX2)
  .act   Adobe colour table (Photoshop): 768 bytes of red, green, blue
  .png   16 x 16 swatch, an indexed PNG whose pixel i is colour i

A PNG drawn with exactly these colours as an indexed image keeps its
indices in from-png.

  --force        replace an output file that exists already
)";

// timelapse has no value here: main hands it over before the table of commands is searched.
enum class Command { ToPng, FromPng, Title, FromDat, Palette };

// One row of the table of commands: the name main looks up, the text its --help prints, and the
// value that parseOptions, jobsOf and convert branch on.
struct CommandInfo {
  Command command;
  std::string_view name;
  const char* help;
  bool batch;  // takes --out-dir
};

constexpr CommandInfo kCommands[] = {
    {Command::ToPng, "to-png", kToPngHelp, true},
    {Command::FromPng, "from-png", kFromPngHelp, true},
    {Command::Title, "title", kTitleHelp, false},
    {Command::FromDat, "from-dat", kFromDatHelp, false},
    {Command::Palette, "palette", kPaletteHelp, false},
};

// What parseOptions makes of a command's arguments. A setting that the command has no option for
// keeps its default.
struct Options {
  std::vector<std::string> files;
  std::optional<fs::path> outDir;
  int scale = 1;
  bool aspect = false;
  // Holds its own copy of existing, filled in when all arguments are read.
  PictureImport import;
  PaletteFormat paletteFormat = PaletteFormat::Gimp;
  Existing existing = Existing::Refuse;
};

// --fit's area: its value after "=", or the next argument when that names
// an area, else the screen.
Fit fitOf(const std::optional<std::string>& attached, const std::vector<std::string>& args, std::size_t& i) {
  auto areaNamed = [](const std::string& word) -> std::optional<Fit> {
    if (word == "screen") return Fit::Screen;
    if (word == "canvas") return Fit::Canvas;
    return std::nullopt;
  };
  // A value after "=" cannot be a file name, so an unknown one is an error: --fit=big fails, while
  // in "--fit big.png OUT.PIC" big.png is the input.
  if (attached) {
    if (std::optional<Fit> fit = areaNamed(*attached)) return *fit;
    throw CommandLineError{"--fit takes screen or canvas"};
  }
  // i moves only when the word is taken: "--fit canvas a.png" goes on at a.png, "--fit a.png"
  // leaves a.png for the next round of parseOptions' loop.
  if (i + 1 < args.size() && areaNamed(args[i + 1])) return *areaNamed(args[++i]);
  return Fit::Screen;
}

// Goes through the arguments once, sorting them into files and options, then checks the number of
// files, which depends on the command and on --out-dir. A wrong command line throws
// CommandLineError, which exitStatusOf turns into exit status 2.
Options parseOptions(const CommandInfo& info, const std::vector<std::string>& args) {
  Options options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is a file name, for a standard stream, and after "--" even names that begin with
    // a dash are.
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      options.files.push_back(arg);
      continue;
    }
    OptionArg option = splitOption(arg);
    const std::string& name = option.name;
    // The value after "=" is the first one taken; the others follow.
    auto value = [&](std::string_view what) -> std::string {
      // exchange empties attached, so a second call goes on to the next argument: "--at=10 20"
      // gives 10, then 20.
      if (option.attached) return *std::exchange(option.attached, std::nullopt);
      if (i + 1 == args.size()) throw CommandLineError{name + " needs " + std::string(what)};
      return args[++i];
    };
    // Gives true or throws, so that "--aspect=no" is an error and not taken for yes.
    auto flag = [&] {
      if (option.attached) throw CommandLineError{name + " takes no value"};
      return true;
    };
    const bool fromPng = info.command == Command::FromPng;
    if (name == "--") {
      optionsEnded = true;
    } else if (name == "--out-dir" && info.batch) {
      options.outDir = value("a folder");
    } else if (name == "--scale" && info.command == Command::ToPng) {
      std::optional<long long> n = wholeNumber(value("a number"), 1, 16);
      if (!n) throw CommandLineError{"--scale needs a whole number from 1 to 16"};
      options.scale = static_cast<int>(*n);
    } else if (name == "--aspect" && info.command == Command::ToPng) {
      options.aspect = flag();
    } else if (name == "--at" && fromPng) {
      constexpr int kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
      // X and Y are read in two statements, since each call of value moves on and their order
      // tells which is which.
      std::optional<long long> x = wholeNumber(value("X and Y"), kLow, kHigh);
      std::optional<long long> y = wholeNumber(value("X and Y"), kLow, kHigh);
      if (!x || !y) throw CommandLineError{"--at needs two whole numbers, X and Y"};
      options.import.at = Point{static_cast<int>(*x), static_cast<int>(*y)};
    } else if (name == "--dither" && fromPng) {
      options.import.colours.dither = flag();
    } else if (name == "--colors" && fromPng) {
      std::optional<ColourSet> allowed = parseColourList(value("a list of colours"));
      if (!allowed) throw CommandLineError{"--colors needs colour indices 0..255 and ranges such as 1-250 or 0,16-31"};
      options.import.colours.allowed = *allowed;
    } else if (name == "--fit" && fromPng) {
      options.import.fit = fitOf(option.attached, args, i);
    } else if (name == "--force") {
      options.existing = flag() ? Existing::Replace : Existing::Refuse;
    } else {
      // An option of another command ends here too, such as --scale with title, since the tests
      // above include the command.
      throw CommandLineError{"unknown option " + arg};
    }
  }
  // Done after the loop, since --force may stand anywhere among the arguments, even after the
  // files.
  options.import.existing = options.existing;
  if (info.command == Command::Palette) {
    if (options.files.size() != 1) throw CommandLineError{"expected OUT"};
    std::optional<PaletteFormat> format = paletteFormatOf(options.files[0]);
    if (!format) throw CommandLineError{options.files[0] + ": the name must end in .gpl, .pal, .act or .png"};
    options.paletteFormat = *format;
  } else if (options.outDir) {
    if (options.files.empty()) throw CommandLineError{"no input files"};
    // A batch derives each output's name from the input's, and standard input has none.
    for (const std::string& file : options.files) {
      if (isStandardStream(file)) throw CommandLineError{"- (standard input) is for one IN and OUT, not --out-dir"};
    }
  } else if (options.files.size() != 2) {
    throw CommandLineError{info.batch ? "expected IN and OUT, or inputs and --out-dir DIR"
                                : "expected IN and OUT"};
  }
  return options;
}

// One conversion to make. For --out-dir, out may lead through the folder's open handle, which
// would mean nothing to a reader; messages therefore use shown.
struct Job {
  fs::path in;  // empty for palette
  fs::path out;
  fs::path shown;  // out as the command line names it
  bool renamed = false;  // out's name is not the input's: say which was written
};

// The folder of --out-dir, made if missing and opened once: its listing, the
// names chosen from it and every output are reached through the handle, so
// that all of them are the very folder's, whatever becomes of its path
// meanwhile (the folder, or one on the way, swapped for a link). Where it
// cannot be opened, its path is used, and the outputs fail there as before.
struct OutputFolder {
  fs::path shown;
  // Must stay open as long as paths from reached() are in use; runJobs keeps the folder until its
  // last job is done.
  Descriptor handle;
  fs::path reached() const { return handle.fd >= 0 ? descriptorPath(handle.fd) : shown; }
};

// A folder that exists already is no error for create_directories, and missing parents are made as
// well. The result of open is not tested here: a negative fd is what makes reached() fall back to
// the path.
OutputFolder outputFolderOf(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) failOn(folder, ec.message());
  return OutputFolder{folder, Descriptor{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)}};
}

// Turns the file names into jobs in the order given. Two inputs may come out with the same output,
// such as a/cat.PIC and b/cat.PIC, both cat.png; this is left for runJobs to notice.
std::vector<Job> jobsOf(const CommandInfo& info, const Options& options, const OutputFolder* outDir) {
  if (info.command == Command::Palette) return {Job{{}, options.files[0], options.files[0]}};
  if (!outDir) return {Job{options.files[0], options.files[1], options.files[1]}};
  std::vector<Job> jobs;
  FolderNames names = folderNamesOf(outDir->reached());
  for (const std::string& file : options.files) {
    fs::path in = file;
    PictureName name{in.stem().string() + ".png"};
    // --out-dir exists for to-png and from-png alone, so this is from-png, whose names must fit 8
    // + 3.
    if (info.command != Command::ToPng) name = pictureNameFor(in.stem().string(), names);
    jobs.push_back(Job{in, outDir->reached() / name.name, outDir->shown / name.name, name.shortened});
  }
  return jobs;
}

// Hands one job to its converter and returns the converter's warnings. in is the file to read,
// which for standard input is the copy runJob made.
std::vector<FileNote> convert(const Options& options, Command command, const fs::path& in,
                              const fs::path& out) {
  switch (command) {
    case Command::ToPng:
      // Width and height factors: --scale 2 --aspect gives 10 and 12, --scale 2 alone 2 and 2.
      return pictureToPng(in, out,
                          options.aspect ? Scale{5 * options.scale, 6 * options.scale}
                                         : Scale{options.scale, options.scale},
                          options.existing);
    case Command::FromPng:
      return pngToPicture(in, out, options.import);
    case Command::Title:
      return pngToTitle(in, out, options.existing);
    case Command::FromDat:
      return titleToPng(in, out, options.existing);
    case Command::Palette:
      writePaletteFile(out, options.paletteFormat, options.existing);
      return {};
  }
  return {};
}

// Messages go to standard error, as standard output may be carrying the converted file.
void report(const FileNote& note, std::string_view kind = "") {
  std::cerr << "pentra2-pic: " << note.file << ": " << kind << note.text << "\n";
}

// Tells what is wrong with the command line and where the help of command
// ("" for none) is; returns the exit status 2.
int wrongCommandLine(std::string_view command, const std::string& message) {
  // The command stands in two places: "pentra2-pic: title: expected IN and OUT (see pentra2-pic
  // title --help)", or without one "pentra2-pic: no command (see pentra2-pic --help)".
  const std::string said = command.empty() ? "" : std::string(command) + ": ";
  const std::string named = command.empty() ? "" : std::string(command) + " ";
  std::cerr << "pentra2-pic: " << said << message << " (see pentra2-pic " << named << "--help)\n";
  return 2;
}

// How a job names the files of its messages.
using ShownAs = std::function<FileNote(FileNote)>;

// The one place pentra2-pic's failures end: runs part, a job or the whole
// command, and reports how it failed. Returns the exit status: part's own,
// 1 when a conversion failed, 2 for a wrong command line.
template <typename Part>
int exitStatusOf(std::string_view command, Part&& part, const ShownAs& shown = {}) {
  // std::exception is caught last, so that the two kinds above it get their own report whether or
  // not they derive from it.
  try {
    return part();
  } catch (const CommandLineError& wrong) {
    return wrongCommandLine(command, wrong.message);
  } catch (const ConvertError& fault) {
    // shown may be empty, and calling an empty std::function throws.
    report(shown ? shown(fault) : FileNote(fault));
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "pentra2-pic: " << error.what() << "\n";
    return 1;
  }
}

// Converts one job; true when it succeeded. firstOutput: no job before it
// wrote its output. Standard input is read into a file first, and messages
// about that file name "-".
bool runJob(const CommandInfo& info, const Options& options, const Job& job, bool firstOutput) {
  // Declared outside the lambda below so that the copy outlasts it: shown still compares with its
  // path when exitStatusOf reports a failure.
  std::optional<StandardInputCopy> standardInput;
  // Turns the paths really used back into those of the command line: the copy of standard input
  // into "-", an output reached through the folder's handle into the name in shown.
  auto shown = [&](FileNote note) {
    if (standardInput && note.file == standardInput->path().string()) note.file = job.in.string();
    if (note.file == job.out.string()) note.file = job.shown.string();
    return note;
  };
  // The job's exceptions end here, so that one failed file does not stop runJobs.
  return exitStatusOf(info.name, [&] {
    // Without this a batch with --force could overwrite its own earlier result.
    if (!firstOutput) {
      failOn(job.in, "its output " + job.shown.string() + " is also the output of an earlier input; not converted");
    }
    // Asked of the names as given, before standard input is read and before anything is written.
    refuseItsInput(job.in, job.out);
    fs::path in = job.in;
    if (isStandardStream(in)) {
      Faults faults;
      faults.run(Rank::Input, in, [&] { standardInput.emplace(); });
      // Must come before path() is used: when the copy failed, standardInput is empty.
      faults.report();
      in = standardInput->path();
    }
    for (const FileNote& note : convert(options, info.command, in, job.out)) report(shown(note), "warning: ");
    if (job.renamed) report({job.in.string(), "written as " + job.shown.string()});
    return 0;
  }, shown) == 0;
}

// Converts every job, going on after a failure; true when all succeeded.
bool runJobs(const CommandInfo& info, const Options& options) {
  std::optional<OutputFolder> outDir;
  if (options.outDir) outDir = outputFolderOf(*options.outDir);
  bool allDone = true;
  std::set<fs::path> outputs;
  for (const Job& job : jobsOf(info, options, outDir ? &*outDir : nullptr)) {
    // Compared as text, without a look at the disk, so ./a.png and a.png are one output. The name
    // is entered before the job runs, whether or not the job then succeeds.
    const bool firstOutput = outputs.insert(job.out.lexically_normal()).second;
    // runJob stands left of &&: the other way round, the first failure would skip every job after
    // it.
    allDone = runJob(info, options, job, firstOutput) && allDone;
  }
  return allDone;
}

const CommandInfo* findCommand(std::string_view name) {
  for (const CommandInfo& info : kCommands) {
    if (info.name == name) return &info;
  }
  return nullptr;
}

// Looks at the arguments up to "--", so --help works with files missing or options wrong; after
// "--" it is a file name.
bool asksForHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string first = args.empty() ? "" : args[0];
  if (first == "--help" || first == "-h") {
    std::cout << kProgramHelp;
    return 0;
  }
  if (first == "--version") return printVersion("pentra2-pic");
  // timelapse parses its own arguments and reports its own failures. first is not empty here, so
  // args has an element to skip.
  if (first == "timelapse") return timelapseCommand({args.begin() + 1, args.end()});
  const CommandInfo* info = findCommand(first);
  // With no arguments first is "", which no command is named, so both cases arrive here and args
  // tells them apart.
  if (!info) return wrongCommandLine("", args.empty() ? "no command" : "unknown command " + first);
  args.erase(args.begin());
  if (asksForHelp(args)) {
    std::cout << info->help;
    return 0;
  }
  // Failures of single jobs are already reported and only make runJobs false; what this call
  // catches itself is, for example, a wrong command line or an output folder that cannot be made.
  return exitStatusOf(info->name, [&] { return runJobs(*info, parseOptions(*info, args)) ? 0 : 1; });
}
