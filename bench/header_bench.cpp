// The header pass over a large logger file from the page cache, against a plain read of the same
// bytes. Target: at least 1 GB/s.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/logger_writer.h"
#include "app/load/header_pass.h"
#include "input/header_analysis.h"
#include "support/test_support.h"

namespace {

// 1,024,000 data sectors of the 40:13:4:4 layout: 500 MiB and 55 million samples.
constexpr std::int64_t large_file_sectors = 1024000;

const std::string& large_file() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "vekt_header_bench.txt").string();
        std::error_code ec;
        const auto want = static_cast<std::uintmax_t>(1024 + large_file_sectors * 512);
        if (std::filesystem::file_size(p, ec) != want) vekt::fixtures::write_large_sector_file(p, large_file_sectors);
        return p;
    }();
    return path;
}

// `cold`: the time planes are allocated afresh for every pass (the first file of a session);
// otherwise the memory of the previous pass is reused (every later file that is not larger).
void header_sector_pass(benchmark::State& state, bool cold) {
    const std::string& path = large_file();
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    vekt::testing::TestBench tb;
    tb.wb.controls.set_text("textBox2", path);
    vekt::analyse_textfile(tb.wb);  // brings the file into the page cache
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            tb.wb.store.release_time_planes();
            tb.wb.store.marked_events_global.release();
            state.ResumeTiming();
        }
        tb.wb.controls.set_text("textBox2", path);
        tb.wb.input.flags = vekt::LayoutFlags{};
        vekt::analyse_textfile(tb.wb);
        // What the user waits for: the count and the facts of the file. The whole-file clock is
        // replayed from the file when something reads it, not by the pass.
        benchmark::DoNotOptimize(tb.wb.store.time_plane_samples());
    }
    if (tb.wb.input.total_samples != large_file_sectors * 54) state.SkipWithError("wrong sample count");
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["samples"] = static_cast<double>(tb.wb.input.total_samples);
}
BENCHMARK_CAPTURE(header_sector_pass, warm, false)
    ->Name("header/sector_pass_500MB")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(header_sector_pass, cold, true)
    ->Name("header/sector_pass_500MB_fresh_planes")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Baseline: one sequential read of the same file in 4 MiB blocks.
void header_baseline_read(benchmark::State& state) {
    const std::string& path = large_file();
    std::vector<char> block(4 << 20);
    std::int64_t total = 0;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::uint64_t sum = 0;
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
            total += in.gcount();
            sum += static_cast<unsigned char>(block[0]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(total);
}
BENCHMARK(header_baseline_read)->Name("header/baseline_read_500MB")->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
