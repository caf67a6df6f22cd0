// Save and reload of picture files through the screen, against plain copies
// of a file of the same size: writing and reading a picture should be bound
// by the file system, not by the number text.
//
// Picture benchmarks report lines/s (one line per pixel value) and bytes/s;
// the copy benchmarks report bytes/s of the same file, so the ratio of the
// bytes/s columns is the cost of the picture format over a copy.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "device/devices.h"
#include "counted_transfer.h"
#include "fake_host.h"
#include "storage/picture_file.h"
#include "temp_folder.h"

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

// The frame rectangles: the whole 320x200 screen as interior, and a 1000 x
// 1000 interior around it, of which 64000 pixels lie on the screen.
SaveBox fullScreen() { return SaveBox{-1, 320, -1, 200}; }
SaveBox bigBox() { return SaveBox{-341, 660, -401, 600}; }

SaveBox boxOf(const benchmark::State& state) { return state.range(0) == 0 ? fullScreen() : bigBox(); }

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
    dev.display.setScreenMode(0x13);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) host.frame.pixels[y * 320 + x] = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
    }
    drawing = host.frame.pixels;
  }

  // Save turns every pixel it writes into colour 9; each run starts from
  // the same drawing.
  void restoreDrawing() { host.frame.pixels = drawing; }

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

void boxes(benchmark::internal::Benchmark* b) {
  b->ArgName("box")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}

}  // namespace

// box:0 is the 320x200 screen, box:1 the 1000x1000 rectangle.
BENCHMARK(BM_SavePicture)->Apply(boxes);
BENCHMARK(BM_ReloadPicture)->Apply(boxes);
BENCHMARK(BM_CopyFile512)->Apply(boxes);
BENCHMARK(BM_CopyFileFs)->Apply(boxes);

BENCHMARK_MAIN();
