// Save and reload of picture files through the screen, against plain copies
// of a file of the same size and against the least a program must do to
// write and read the same lines with the same 512-byte system calls: writing
// and reading a picture should be bound by the file system, not by the
// number text. The reference of Save + reload is the plain C program of
// plain_picture.c (digits by hand, fsync and rename, as Save replaces a
// picture); the minimal 512-byte program formats with snprintf and writes
// in place.
//
// Picture benchmarks report lines/s (one line per pixel value) and bytes/s;
// the copy benchmarks report bytes/s of the same file, so the ratio of the
// bytes/s columns is the cost of the picture format over a copy. At the end
// a summary gives Save + reload of each box beside the references, as ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <string>

#include "device/devices.h"
#include "counted_transfer.h"
#include "plain_picture.h"
#include "fake_host.h"
#include "storage/picture_file.h"
#include "temp_folder.h"
#include "test_site.h"

// Every allocation of the program counted, to show that writing and reading
// a picture allocate nothing per line.
std::atomic<std::size_t> allocations{0};

[[gnu::noinline]] void* allocate(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }

void* operator new(std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }

namespace {

namespace fs = std::filesystem;

// The frame rectangles: the whole 320x200 screen as interior, a 1000 x 1000
// interior around it, of which 64000 pixels lie on the screen, and a 901 x
// 901 one (a 900 x 900 box drawn with lines, 811,805 lines in its file).
constexpr std::array<SaveBox, 3> kBoxes{SaveBox{-1, 320, -1, 200}, SaveBox{-341, 660, -401, 600},
                                        SaveBox{-291, 611, -351, 551}};
constexpr std::array<const char*, 3> kBoxNames{"the 320x200 screen", "a 1000x1000 box", "a 900x900 box"};

SaveBox boxOf(const benchmark::State& state) { return kBoxes[static_cast<std::size_t>(state.range(0))]; }

double linesOf(const SaveBox& box) { return (box.maxX - box.minX - 1) * (box.maxY - box.minY - 1); }

constexpr const char* kPicture = "PXPIC\\BENCH.PIC";

// The program on a fake host, in mode 13h, with a drawing of many colours
// so the pixel lines have one to three digits.
struct Bench {
  TempFolder drive{"picture_bench", {"pxpic"}};  // drive C:
  FakeHost host;
  Devices dev{host, drive.path(), countedTransfer()};
  std::vector<std::uint8_t> drawing;

  Bench() {
    dev.display.setScreenMode(0x13, kTestSite);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) host.frame.pixels[y * 320 + x] = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
    }
    drawing = host.frame.pixels;
  }

  // Save turns every pixel it writes into colour 9; each run starts from
  // the same drawing.
  void restoreDrawing() { host.frame.pixels = drawing; }

  // Times run over the state's iterations, each from the same drawing (its
  // restoring not timed), counting allocations from the first.
  template <typename Run>
  void timeFromDrawing(benchmark::State& state, Run run) {
    allocations = 0;
    for (auto _ : state) {
      state.PauseTiming();
      restoreDrawing();
      state.ResumeTiming();
      run();
    }
  }

  fs::path pictureFile() const { return drive.path() / "pxpic" / "BENCH.PIC"; }
};

void reportLines(benchmark::State& state, const SaveBox& box, std::uintmax_t fileBytes) {
  const double runs = static_cast<double>(state.iterations());
  state.counters["allocs/line"] = static_cast<double>(allocations.load()) / (linesOf(box) * runs);
  state.counters["lines/s"] = benchmark::Counter(linesOf(box) * runs, benchmark::Counter::kIsRate);
  state.counters["file_bytes"] = static_cast<double>(fileBytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(fileBytes * state.iterations()));
}

void BM_SavePicture(benchmark::State& state) {
  Bench bench;
  const SaveBox box = boxOf(state);
  std::size_t calls = 0;
  allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench.restoreDrawing();
    const std::size_t before = TransferCounts::writes;
    state.ResumeTiming();
    writePicture(bench.dev, kPicture, box);
    calls = TransferCounts::writes - before;
  }
  reportLines(state, box, fs::file_size(bench.pictureFile()));
  state.counters["write_calls"] = static_cast<double>(calls);
}

void BM_ReloadPicture(benchmark::State& state) {
  Bench bench;
  const SaveBox box = boxOf(state);
  writePicture(bench.dev, kPicture, box);
  std::size_t calls = 0;
  allocations = 0;
  for (auto _ : state) {
    const std::size_t before = TransferCounts::reads;
    benchmark::DoNotOptimize(readPicture(bench.dev, "pxpic\\bench.pic"));
    calls = TransferCounts::reads - before;
  }
  reportLines(state, box, fs::file_size(bench.pictureFile()));
  state.counters["read_calls"] = static_cast<double>(calls);
}

// Save and then reload, as the program's Save does.
void BM_SaveAndReload(benchmark::State& state) {
  Bench bench;
  const SaveBox box = boxOf(state);
  bench.timeFromDrawing(state, [&] {
    writePicture(bench.dev, kPicture, box);
    benchmark::DoNotOptimize(readPicture(bench.dev, "pxpic\\bench.pic"));
  });
  reportLines(state, box, fs::file_size(bench.pictureFile()));
}

// The least a program must do for the same Save and reload: the same lines
// formatted with snprintf into a 512-byte buffer that is written with one
// write(2) per 512 bytes, then read back 512 bytes per read(2) by a minimal
// parser that puts each value on the screen.
class Minimal512 {
 public:
  explicit Minimal512(std::vector<std::uint8_t>& screen) : screen_(screen) {}

  void save(const char* path, const SaveBox& box) {
    open(path, O_WRONLY | O_CREAT | O_TRUNC);
    const int minX = static_cast<int>(box.minX), maxX = static_cast<int>(box.maxX);
    const int minY = static_cast<int>(box.minY), maxY = static_cast<int>(box.maxY);
    for (int bound : {minX, maxX, minY, maxY}) writeLine(bound);
    for (int y = minY + 1; y < maxY; ++y) {
      for (int x = minX + 1; x < maxX; ++x) {
        if (onScreen(x, y)) {
          std::uint8_t& pixel = screen_[std::size_t(y) * 320 + x];
          writeLine(pixel);
          pixel = 9;
        } else {
          writeLine(-1);
        }
      }
    }
    if (used_ > 0) flush();
    ::close(fd_);
  }

  void reload(const char* path) { calls_ += static_cast<std::size_t>(plain_reload(path, screen_.data())); }

  std::size_t calls() const { return calls_; }

 private:
  static bool onScreen(int x, int y) { return x >= 0 && x < 320 && y >= 0 && y < 200; }

  void open(const char* path, int flags) {
    fd_ = ::open(path, flags | O_CLOEXEC, 0666);
    if (fd_ < 0) std::abort();
  }

  void writeLine(int value) {
    char text[16];
    const int n = std::snprintf(text, sizeof text, value < 0 ? "%d \r\n" : " %d \r\n", value);
    for (int i = 0; i < n; ++i) {
      buffer_[used_++] = text[i];
      if (used_ == buffer_.size()) flush();
    }
  }

  void flush() {
    ++calls_;
    if (::write(fd_, buffer_.data(), used_) != static_cast<ssize_t>(used_)) std::abort();
    used_ = 0;
  }

  std::vector<std::uint8_t>& screen_;
  std::array<char, 512> buffer_{};
  std::size_t used_ = 0;
  std::size_t calls_ = 0;
  int fd_ = -1;
};

std::string contentsOf(const fs::path& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) std::abort();
  char block[4096];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, n);
  std::fclose(file);
  return text;
}

// Whether save and then reload of box leave the same file and the same
// screen as the program's Save and reload: the reference must do the same
// work.
void requireSameWork(benchmark::State& state, Bench& bench, const SaveBox& box,
                     const std::function<void()>& saveAndReload) {
  bench.restoreDrawing();
  saveAndReload();
  const std::string referenceFile = contentsOf(bench.pictureFile());
  const std::vector<std::uint8_t> referenceScreen = bench.host.frame.pixels;
  bench.restoreDrawing();
  writePicture(bench.dev, kPicture, box);
  readPicture(bench.dev, "pxpic\\bench.pic");
  if (contentsOf(bench.pictureFile()) != referenceFile) state.SkipWithError("the reference wrote another file");
  if (bench.host.frame.pixels != referenceScreen) state.SkipWithError("the reference reloaded another screen");
}

void BM_Minimal512SaveAndReload(benchmark::State& state) {
  Bench bench;
  const SaveBox box = boxOf(state);
  const std::string path = bench.pictureFile().string();
  Minimal512 minimal(bench.host.frame.pixels);
  auto saveAndReload = [&] {
    minimal.save(path.c_str(), box);
    minimal.reload(path.c_str());
  };
  bench.timeFromDrawing(state, saveAndReload);
  state.counters["calls/run"] = static_cast<double>(minimal.calls()) / static_cast<double>(state.iterations());
  reportLines(state, box, fs::file_size(bench.pictureFile()));
  requireSameWork(state, bench, box, saveAndReload);
}

// The plain C program of plain_picture.c: the same lines formatted by hand
// into the same 512-byte writes, written under a temporary name, flushed
// and renamed into place as the program's Save does, and read back.
void BM_PlainCSaveAndReload(benchmark::State& state) {
  Bench bench;
  const SaveBox box = boxOf(state);
  const std::string path = bench.pictureFile().string();
  const std::string temporary = path + ".new";
  const plain_box bounds{static_cast<int>(box.minX), static_cast<int>(box.maxX), static_cast<int>(box.minY),
                         static_cast<int>(box.maxY)};
  long calls = 0;
  auto saveAndReload = [&] {
    calls = plain_save(path.c_str(), temporary.c_str(), &bounds, bench.host.frame.pixels.data());
    calls += plain_reload(path.c_str(), bench.host.frame.pixels.data());
  };
  bench.timeFromDrawing(state, saveAndReload);
  state.counters["calls/run"] = static_cast<double>(calls);
  reportLines(state, box, fs::file_size(bench.pictureFile()));
  requireSameWork(state, bench, box, saveAndReload);
}

// A copy of the same file in 512-byte blocks, the data files' buffer size.
void BM_CopyFile512(benchmark::State& state) {
  Bench bench;
  const SaveBox box = boxOf(state);
  writePicture(bench.dev, kPicture, box);
  const fs::path from = bench.pictureFile();
  const fs::path to = bench.drive.path() / "pxpic" / "COPY.PIC";
  std::array<char, 512> block{};
  allocations = 0;
  for (auto _ : state) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (in < 0 || out < 0) std::abort();
    ssize_t n;
    while ((n = read(in, block.data(), block.size())) > 0) {
      if (write(out, block.data(), static_cast<std::size_t>(n)) != n) std::abort();
    }
    close(in);
    close(out);
  }
  reportLines(state, box, fs::file_size(from));
}

void BM_CopyFileFs(benchmark::State& state) {
  Bench bench;
  const SaveBox box = boxOf(state);
  writePicture(bench.dev, kPicture, box);
  const fs::path from = bench.pictureFile();
  const fs::path to = bench.drive.path() / "pxpic" / "COPY.PIC";
  allocations = 0;
  for (auto _ : state) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  }
  reportLines(state, box, fs::file_size(from));
}

// cp(1) of the same file, the program started and waited for each time.
void BM_CpCommand(benchmark::State& state) {
  Bench bench;
  const SaveBox box = boxOf(state);
  writePicture(bench.dev, kPicture, box);
  const std::string from = bench.pictureFile().string();
  const std::string to = (bench.drive.path() / "pxpic" / "COPY.PIC").string();
  char* argv[] = {const_cast<char*>("cp"), const_cast<char*>(from.c_str()), const_cast<char*>(to.c_str()), nullptr};
  allocations = 0;
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0) std::abort();
    if (waitpid(pid, &status, 0) != pid || status != 0) std::abort();
  }
  reportLines(state, box, fs::file_size(from));
}

void boxes(benchmark::internal::Benchmark* b) {
  b->ArgName("box")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
}

// The console table, and the time of each benchmark kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> milliseconds;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      // By function and box: "BM_CpCommand/box:2" without "/real_time".
      milliseconds[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
    }
  }

  // Save + reload of each box measured in this run beside its references.
  void printSummary() const {
    for (std::size_t box = 0; box < kBoxes.size(); ++box) {
      const std::string arg = "/box:" + std::to_string(box);
      const auto own = milliseconds.find("BM_SaveAndReload" + arg);
      if (own == milliseconds.end()) continue;
      std::printf("Save + reload of %s: %.2f ms", kBoxNames[box], own->second);
      for (const auto& [name, label] :
           {std::pair{"BM_PlainCSaveAndReload", "the plain C program with fsync and rename"},
            std::pair{"BM_Minimal512SaveAndReload", "the minimal 512-byte program"},
            std::pair{"BM_CpCommand", "cp"}, std::pair{"BM_CopyFileFs", "copy_file"}}) {
        const auto reference = milliseconds.find(name + arg);
        if (reference == milliseconds.end()) continue;
        std::printf("; %s %.2f ms (%.2fx)", label, reference->second, own->second / reference->second);
      }
      std::printf("\n");
    }
  }
};

}  // namespace

// box:0 is the 320x200 screen, box:1 the 1000x1000 rectangle, box:2 the
// 900x900 box.
BENCHMARK(BM_SavePicture)->Apply(boxes);
BENCHMARK(BM_ReloadPicture)->Apply(boxes);
BENCHMARK(BM_SaveAndReload)->Apply(boxes);
BENCHMARK(BM_Minimal512SaveAndReload)->Apply(boxes);
BENCHMARK(BM_PlainCSaveAndReload)->Apply(boxes);
BENCHMARK(BM_CopyFile512)->Apply(boxes);
BENCHMARK(BM_CopyFileFs)->Apply(boxes);
BENCHMARK(BM_CpCommand)->Apply(boxes)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printSummary();
  benchmark::Shutdown();
  return 0;
}
