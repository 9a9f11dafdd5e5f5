// Text export of a 1,000,000-sample split with the default columns, against a raw write of the
// same number of bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "input/raw_file.h"
#include "app/export/save.h"
#include "support/test_support.h"

namespace {

using vekt::SaveInputs;
using vekt::testing::TempDir;
using vekt::testing::TestBench;

// Rows in the exported split; it must stay in step with the 1M in the benchmark names.
constexpr int kRows = 1'000'000;

// A split of plausible values: varied acceleration, magnetometer, pressure and a running clock.
void fill_split(vekt::Workbench& wb) {
    wb.store.allocate(kRows);
    wb.store.target_events = kRows;
    for (int i = 0; i < kRows; ++i) {
        // Spreads values over -4500 to 4500, with each channel offset from the one before, so the
        // number of digits varies from cell to cell. This has to come first, because the lines
        // below overwrite some of the same channels with pressure, date and clock.
        for (int c = 0; c < 60; ++c) wb.store.at(c, i) = (i * 37 + c * 1009) % 9001 - 4500;
        wb.store.at(7, i) = 101325 + i % 777;
        wb.store.at(17, i) = 13;
        wb.store.at(58, i) = 11;
        wb.store.at(59, i) = 2024;
        // The clock runs at 40 rows per second: row 150,000 is 3,750 s, stored as hour 1, minute
        // 2, second 30.
        wb.store.at(12, i) = (i / 40 / 3600) % 24;
        wb.store.at(11, i) = (i / 40 / 60) % 60;
        wb.store.at(10, i) = (i / 40) % 60;
        // 40 rows of 25 each make 1,000, so this climbs from 0 to 975 and restarts with every new
        // second.
        wb.store.at(40, i) = (i % 40) * 25;
        wb.store.at(161, i) = i & 0xffff;
    }
}

// Writes `bytes` bytes in 64 KiB blocks; seconds taken.
double raw_write_seconds(const std::string& path, std::uintmax_t bytes) {
    std::vector<char> block(1 << 16, 'x');
    const auto t0 = std::chrono::steady_clock::now();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A result of 0 tells the callers that there is no baseline, and they then report a ratio of 0
    // instead of dividing by it.
    if (f == nullptr) return 0;
    for (std::uintmax_t done = 0; done < bytes;) {
        // The last block is cut to what remains: 100,000 bytes go out as 65,536 and then 34,464.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(block.size(), bytes - done));
        std::fwrite(block.data(), 1, n, f);
        done += n;
    }
    // Closing comes before the second clock reading, so the bytes still held in the stdio buffer
    // count towards the time. Removing the file comes after it.
    std::fclose(f);
    const auto t1 = std::chrono::steady_clock::now();
    std::filesystem::remove(path);
    return std::chrono::duration<double>(t1 - t0).count();
}

void export_text_default_columns(benchmark::State& state) {
    TestBench t;
    // The fake prompts answer Yes by themselves, so the export can run with no user present.
    t.fakes.prompts.default_answer = vekt::Answer::Yes;
    TempDir dir;
    fill_split(t.wb);
    t.wb.controls.set_text("split_filename", "bench");
    SaveInputs in;
    in.working_folder = dir.path().string();
    // This must match the name that save builds from the file name and counter set here, since
    // file_size throws if no such file exists.
    const std::string path = dir.file("bench_split#1_0.txt");
    std::uintmax_t bytes = 0;
    double export_seconds = 0;
    for (auto _ : state) {
        // Put back before each export so that every iteration writes to the same path, the one
        // ending in _0.
        t.wb.controls.set_text("split_counter", "0");
        const auto t0 = std::chrono::steady_clock::now();
        vekt::save(t.wb, in);
        export_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        bytes = std::filesystem::file_size(path);
        // Each export, like the raw write below, starts without an earlier file of gigabytes
        // still waiting to be flushed to disk: writing over one measures the disk, not the export.
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    const double raw = raw_write_seconds(dir.file("raw.bin"), bytes);
    // Averaged from the benchmark's own clock readings, which enclose the save call alone and
    // leave out setting the counter, reading the size and removing the file.
    const double per_export = export_seconds / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * static_cast<std::int64_t>(state.iterations()));
    state.counters["MB_per_s"] = static_cast<double>(bytes) / 1e6 / per_export;
    state.counters["raw_MB_per_s"] = raw > 0 ? static_cast<double>(bytes) / 1e6 / raw : 0;
    state.counters["ratio_to_raw"] = raw > 0 ? per_export / raw : 0;
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}
// The count is fixed at two because each iteration writes a whole export; otherwise the library
// would choose the number itself.
BENCHMARK(export_text_default_columns)->Name("export/text_default_columns_1M")->Unit(benchmark::kMillisecond)->Iterations(2);

void export_converted_v(benchmark::State& state) {
    TestBench t;
    t.fakes.prompts.default_answer = vekt::Answer::Yes;
    TempDir dir;
    fill_split(t.wb);
    t.wb.controls.set_text("split_filename", "bench");
    // Selects the raw output in place of the text columns, which is why the path below ends in
    // .raw.
    t.wb.mirrors.output_raw_cb_val = 1;
    SaveInputs in;
    in.working_folder = dir.path().string();
    in.loaded_file_path = "logger.bin";
    const std::string path = dir.file("bench_split#1_0.raw");
    std::uintmax_t bytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        t.wb.controls.set_text("split_counter", "0");
        const auto t0 = std::chrono::steady_clock::now();
        vekt::save(t.wb, in);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        bytes = std::filesystem::file_size(path);
    }
    std::filesystem::remove(path);
    // The baseline writes as many bytes as the last export produced, so the ratio compares equal
    // amounts of output.
    const double raw = raw_write_seconds(dir.file("raw.bin"), bytes);
    const double per = seconds / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * static_cast<std::int64_t>(state.iterations()));
    state.counters["MB_per_s"] = static_cast<double>(bytes) / 1e6 / per;
    state.counters["ratio_to_raw"] = raw > 0 ? per / raw : 0;
}
BENCHMARK(export_converted_v)->Name("export/converted_v_1M")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
