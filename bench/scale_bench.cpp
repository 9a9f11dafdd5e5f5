// Long recordings: the steps a user takes on a 40:13:4:4 logger file of 10^7 and 10^8 samples
// (95 MB and 950 MB; 10^9 samples, 9.5 GB, when VEKT_SCALE_BILLION is set), each beside the
// page-cache read of the same file in the same run. The files are generated once into the temporary
// folder, sector block after sector block, without holding them in memory.
//
// Every step reports its wall time (manual time), `peak_MB` (the process's peak resident memory
// during the step, the peak reset just before it), `read_floor_ms` (one read of the whole file from
// the page cache) and `x_floor` (time / floor; for the split switch the floor is one split's read).
// The switch also reports `read_MB`, the bytes it asked the system for; "Correct time/date"
// `added_MB` (resident memory it added) and, like the by-days export, `whole_clock_built` (1 when
// the step built the file's whole clock); the by-days export the days written and the longest
// day's samples (its store is what the run holds). The whole-file exports also report `faults`,
// the page faults of the run (each a page the system cleared for it); the by-days export also
// `date_passes_ms`, its date passes alone over the same clock, timed before the run.
//
// The two whole-file exports are also set against their own floor, measured in the same run:
// `floor_ms` = the page-cache read of the file + the derived channels of as many samples as the
// export writes, computed on all cores (the post-load derive steps timed on the loaded first
// split and scaled by samples) + a plain write of as many bytes as the export wrote, the faster
// of two (`read_ms`, `derive_ms`, `write_ms`, `out_MB`); `x_floor` is then time / floor_ms.
// The derive floor is timed on a store already written, while a run's first split writes its
// store into fresh memory: how long this machine takes to hand out as much fresh memory as the
// run's resident rose (`fresh_MB`) is timed alone after the run as `fresh_ms`, for reading the
// ratio (it is not part of the floor: memory the process gave back moments before comes back
// faster, and the run takes some of that).
//
// VEKT_SCALE_SPLIT=<samples> sets the split size (1,000,000 unless set); VEKT_SCALE_SMALL adds a file of 2 x 10^6 samples; VEKT_SCALE_ALL_COLUMNS has the exports write every column they can, VEKT_SCALE_KEEP=<folder>
// keeps the files they wrote and VEKT_SCALE_SUMS=<file> lists their digests (to compare two builds;
// the files are then removed at once and the floor's write is not measured).
//
// Not run by the tests: `vekt_bench --benchmark_filter=scale/`.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/export/batch_export.h"
#include "app/export/export_by_days.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "app/load/time_base.h"
#include "app/view/frame_request.h"
#include "export/save_choices.h"
#include "fixtures/logger_writer.h"
#include "support/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The 40:13:4:4 file of at least `samples` samples (whole sectors of 54).
std::string scale_file(std::int64_t samples) {
    const std::int64_t sectors = (samples + 53) / 54;
    const std::string p =
        (std::filesystem::temp_directory_path() / ("vekt_scale_" + std::to_string(samples) + ".txt")).string();
    std::error_code ec;
    if (std::filesystem::file_size(p, ec) != static_cast<std::uintmax_t>(1024 + sectors * 512))
        vekt::fixtures::write_large_sector_file(p, sectors);
    return p;
}

// One sequential read of [offset, offset + bytes) of the file in 4 MiB blocks.
double read_seconds(const std::string& path, std::int64_t offset = 0, std::int64_t bytes = -1) {
    std::vector<char> block(4 << 20);
    std::ifstream in(path, std::ios::binary);
    in.seekg(offset);
    const auto t0 = Clock::now();
    std::int64_t left = bytes < 0 ? INT64_MAX : bytes;
    std::uint64_t sum = 0;
    while (left > 0) {
        const auto want = static_cast<std::streamsize>(std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size())));
        in.read(block.data(), want);
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        sum += static_cast<unsigned char>(block[0]);
        left -= got;
    }
    benchmark::DoNotOptimize(sum);
    return since(t0);
}

// The floor of a size: the faster of two reads of the whole file (the first also brings it into
// the page cache).
double read_floor(const std::string& path) {
    static std::map<std::string, double> floors;
    auto it = floors.find(path);
    if (it != floors.end()) return it->second;
    read_seconds(path);
    const double t = std::min(read_seconds(path), read_seconds(path));
    floors[path] = t;
    return t;
}

// CPU seconds of the whole process so far (every thread, user and system).
double process_cpu_seconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Page faults of the process so far (minor and major).
double page_faults() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_minflt + u.ru_majflt);
}

void reset_peak_resident() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// A line of /proc/self/status in bytes: VmHWM (peak resident since the last reset) or VmRSS.
double status_bytes(const char* line) {
    std::ifstream f("/proc/self/status");
    std::string key;
    while (f >> key) {
        if (key == line) {
            double kb = 0;
            f >> kb;
            return kb * 1024;
        }
        f.ignore(1 << 20, '\n');
    }
    return -1;
}

double peak_resident() { return status_bytes("VmHWM:"); }
double resident_now() { return status_bytes("VmRSS:"); }

// The time this machine takes to hand the process `bytes` of memory it has not used before:
// fresh anonymous pages (huge pages where the system gives them), each written once, the pages
// shared out over all cores. A run's first
// load writes that much fresh memory for its store besides deriving into it; the derive floor,
// timed on a store already written, leaves it out.
double fresh_memory_seconds(std::int64_t bytes) {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (bytes <= 0 || page <= 0) return 0;
    const auto size = static_cast<std::size_t>(bytes);
    void* m = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return 0;
    char* p = static_cast<char*>(m);
    ::madvise(m, size, MADV_HUGEPAGE);  // as the channel store asks
    const std::size_t pages = size / static_cast<std::size_t>(page);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto t0 = Clock::now();
    std::vector<std::thread> threads;
    for (unsigned k = 0; k < cores; ++k)
        threads.emplace_back([=] {
            for (std::size_t i = pages * k / cores; i < pages * (k + 1) / cores; ++i) p[i * static_cast<std::size_t>(page)] = 1;
        });
    for (std::thread& t : threads) t.join();
    const double t = since(t0);
    ::munmap(m, size);
    return t;
}

std::int64_t bytes_read_so_far() {
    std::ifstream f("/proc/self/io");
    std::string key;
    std::int64_t v = 0;
    while (f >> key >> v)
        if (key == "rchar:") return v;
    return 0;
}

void choose(vekt::testing::TestBench& b, const std::string& path) {
    b.fakes.files.choices.push_back({true, path, 1});
    b.wb.controls.table().at("select_file_to_convert_button").on_click(b.wb);
}

bool load(vekt::testing::TestBench& b, const std::string& path) {
    choose(b, path);
    const char* split = std::getenv("VEKT_SCALE_SPLIT");
    b.wb.controls.set_text("eventsperfile", split != nullptr ? split : "1000000");
    b.wb.controls.table().at("convertnow").on_click(b.wb);
    vekt::run_pipeline(b.wb);
    return b.wb.loop.phase == vekt::LoopPhase::Running;
}

bool switch_to(vekt::Workbench& wb, int split) {
    wb.requests.selecting_data_split_value = split;
    wb.requests.load_new_data = true;
    vekt::run_pipeline(wb);
    return wb.loop.phase == vekt::LoopPhase::Running && wb.split.split_loaded_tb_value == split;
}

// The derived channels of the loaded split computed again, as the post-load chain computes them
// (each step on all cores where it splits its work); the faster of three runs.
double derive_seconds(vekt::Workbench& wb) {
    const vekt::PipelineHooks& h = wb.loop.hooks;
    const vekt::Step* steps[] = {&h.mean_pressure, &h.pressure_filters, &h.min_max_pressure,
                                 &h.derive_channels, &h.derive_orientation, &h.differential_channels,
                                 &h.derive_late};
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = Clock::now();
        for (const vekt::Step* st : steps)
            if (*st) (*st)(wb);
        best = std::min(best, since(t0));
    }
    return best;
}

// A plain write of `bytes` bytes into a new file of `dir` in 4 MiB blocks, closed at the end.
double write_once(const std::filesystem::path& dir, std::int64_t bytes) {
    const std::string p = (dir / "floor_write.bin").string();
    std::vector<char> block(4 << 20, 'x');
    const auto t0 = Clock::now();
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 0;
    for (std::int64_t left = bytes; left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size())));
        const ssize_t w = ::write(fd, block.data(), n);
        if (w <= 0) break;
        left -= w;
    }
    ::close(fd);
    const double t = since(t0);
    std::filesystem::remove(p);
    return t;
}

// The faster of two such writes, as the read floor is the faster of two reads: the first may
// take its cache pages fresh from the system, the second finds the pages the first gave back.
double write_seconds(const std::filesystem::path& dir, std::int64_t bytes) {
    const double first = write_once(dir, bytes);
    return std::min(first, write_once(dir, bytes));
}

std::int64_t folder_bytes(const std::filesystem::path& dir) {
    std::int64_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file()) n += static_cast<std::int64_t>(e.file_size());
    return n;
}

// The export's columns: the whole-file sample number of every sample, or every column the program
// can write when VEKT_SCALE_ALL_COLUMNS is set (to compare the files of two builds).
void choose_columns(vekt::Workbench& wb) {
    const bool all = std::getenv("VEKT_SCALE_ALL_COLUMNS") != nullptr;
    for (const vekt::SaveChoice& ch : vekt::save_choices()) wb.controls.set_checked(ch.box, all);
    wb.controls.set_checked("save_total_event_number", true);
    wb.controls.set_checked("save_omit_headers_cb", true);
}

// A 64-bit digest of a file's bytes, read in 4 MiB blocks (eight bytes at a time, the tail byte
// by byte, the length folded in): enough to tell two builds' outputs apart without keeping them.
std::uint64_t file_digest(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<char> block(4 << 20);
    std::uint64_t h = 0x9e3779b97f4a7c15ull, length = 0;
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        std::size_t k = 0;
        for (; k + 8 <= got; k += 8) {
            std::uint64_t w = 0;
            std::memcpy(&w, block.data() + k, 8);
            h = (h ^ w) * 0x100000001b3ull;
            h ^= h >> 29;
        }
        for (; k < got; ++k) h = (h ^ static_cast<unsigned char>(block[k])) * 0x100000001b3ull;
        length += got;
    }
    return h ^ (length * 0xff51afd7ed558ccdull);
}

// With VEKT_SCALE_SUMS=<file> set, a line "<step>/<file name> <digest>" per file an export wrote
// is added to that file (outputs of many gigabytes are compared without a copy); with
// VEKT_SCALE_KEEP=<folder> set, the files are copied into that folder.
void keep_output(const std::filesystem::path& out, const char* step) {
    if (const char* sums = std::getenv("VEKT_SCALE_SUMS")) {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(out))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        std::ofstream list(sums, std::ios::app);
        for (const auto& f : files) {
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(file_digest(f)));
            list << step << '/' << f.filename().string() << ' ' << hex << '\n';
        }
    }
    const char* keep = std::getenv("VEKT_SCALE_KEEP");
    if (keep == nullptr) return;
    const std::filesystem::path to = std::filesystem::path(keep) / step;
    std::filesystem::create_directories(to);
    for (const auto& e : std::filesystem::directory_iterator(out))
        if (e.is_regular_file())
            std::filesystem::copy_file(e.path(), to / e.path().filename(), std::filesystem::copy_options::overwrite_existing);
}

// The floor of a whole-file export: read + derive of `samples` on all cores + write of its bytes.
// `grown` is how far the run's peak resident rose above the resident at its start.
void report_export_floor(benchmark::State& state, double seconds, double read_floor, double derive_split,
                         std::int64_t split_samples, std::int64_t samples, const std::filesystem::path& out,
                         double grown) {
    const double fresh = fresh_memory_seconds(static_cast<std::int64_t>(grown));
    const std::int64_t bytes = folder_bytes(out);
    const double derive = split_samples > 0 ? derive_split * static_cast<double>(samples) / static_cast<double>(split_samples) : 0;
    // Listing digests is for comparing builds: the files go at once, and no second copy of their
    // bytes is written for the floor (outputs of every column reach tens of gigabytes).
    const bool digests_only = std::getenv("VEKT_SCALE_SUMS") != nullptr;
    if (digests_only)
        for (const auto& e : std::filesystem::directory_iterator(out))
            if (e.is_regular_file()) std::filesystem::remove(e.path());
    const double write = digests_only ? 0 : write_seconds(out, bytes);
    const double floor = read_floor + derive + write;
    state.counters["read_ms"] = read_floor * 1e3;
    state.counters["derive_ms"] = derive * 1e3;
    state.counters["write_ms"] = write * 1e3;
    state.counters["out_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["x_floor"] = floor > 0 ? seconds / floor : 0;
    state.counters["fresh_MB"] = grown / 1e6;
    state.counters["fresh_ms"] = fresh * 1e3;
}

void report(benchmark::State& state, double seconds, double floor, double peak) {
    state.SetIterationTime(seconds);
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["read_floor_ms"] = floor * 1e3;
    state.counters["x_floor"] = floor > 0 ? seconds / floor : 0;
}

void scale_read(benchmark::State& state, std::int64_t samples) {
    const std::string path = scale_file(samples);
    const double floor = read_floor(path);
    for (auto _ : state) {
        reset_peak_resident();
        const double t = read_seconds(path);
        report(state, t, floor, peak_resident());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// "Select data file": the header pass.
void scale_header_pass(benchmark::State& state, std::int64_t samples) {
    const std::string path = scale_file(samples);
    const double floor = read_floor(path);
    for (auto _ : state) {
        vekt::testing::TestBench b;
        reset_peak_resident();
        const auto t0 = Clock::now();
        choose(b, path);
        const double t = since(t0);
        report(state, t, floor, peak_resident());
        if (b.wb.input.total_samples < samples) state.SkipWithError("the header pass counted too few samples");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// From the first split of 1,000,000 samples to the last whole one (the second last split, which
// ends at the end of the file) with the navigator's request.
void scale_switch_to_last(benchmark::State& state, std::int64_t samples) {
    const std::string path = scale_file(samples);
    const double floor = read_floor(path);
    vekt::testing::TestBench b;
    if (!load(b, path)) {
        state.SkipWithError("the load did not reach the main loop");
        return;
    }
    const int last = static_cast<int>(std::max<std::int64_t>(b.wb.split.max_halves - 1, 1));
    const std::int64_t first = vekt::split_start(b.wb.split, last);
    const std::int64_t split_bytes = (vekt::split_length(b.wb.split, last) + 53) / 54 * 512;
    const double split_floor = read_seconds(path, 1024 + first / 54 * 512, split_bytes);
    double read_mb = 0;
    for (auto _ : state) {
        reset_peak_resident();
        const std::int64_t before = bytes_read_so_far();
        const auto t0 = Clock::now();
        const bool ok = switch_to(b.wb, last);
        const double t = since(t0);
        read_mb = static_cast<double>(bytes_read_so_far() - before) / 1e6;
        report(state, t, floor, peak_resident());
        state.counters["split_floor_ms"] = split_floor * 1e3;
        state.counters["x_floor"] = split_floor > 0 ? t / split_floor : 0;
        state.PauseTiming();
        if (!ok || !switch_to(b.wb, 1)) state.SkipWithError("the switch did not load the split");
        state.ResumeTiming();
    }
    state.counters["read_MB"] = read_mb;
    state.counters["split_MB"] = static_cast<double>(split_bytes) / 1e6;
}

// The same switch served as the program's loop serves it: the navigator's request, the pass that
// leaves the loop, the split decoded, the first part of the post-load chain and the split's first
// frame (the manual time; `first_frame_ms` its median), then the next pass, which derives the channels
// that frame did not need (`complete_ms`, from the request). `leave_ms`, `decode_ms`, `chain_ms`
// and `frame_ms` split the time to the first frame; `faults` counts the page faults until the split
// is complete. Counters are medians of the runs.
void scale_switch_to_last_frame(benchmark::State& state, std::int64_t samples) {
    const std::string path = scale_file(samples);
    const double floor = read_floor(path);
    vekt::testing::TestBench b;
    vekt::Workbench& wb = b.wb;
    if (!load(b, path)) {
        state.SkipWithError("the load did not reach the main loop");
        return;
    }
    wb.loop.wake = [] {};  // a scheduler serves the loop: the split is completed after its first frame
    const int last = static_cast<int>(std::max<std::int64_t>(wb.split.max_halves - 1, 1));
    const std::int64_t first = vekt::split_start(wb.split, last);
    const std::int64_t split_bytes = (vekt::split_length(wb.split, last) + 53) / 54 * 512;
    const double split_floor = read_seconds(path, 1024 + first / 54 * 512, split_bytes);
    double leave = 0, decode = 0, chain = 0, frame = 0, complete = 0;
    const auto served = [&](int split) {
        const auto t0 = Clock::now();
        wb.requests.selecting_data_split_value = split;
        wb.requests.load_new_data = true;
        vekt::main_loop_pass(wb);
        const auto t1 = Clock::now();
        if (wb.loop.phase != vekt::LoopPhase::Loading) return -1.0;
        vekt::DecodeJob job = vekt::decode_job(wb);
        vekt::decode_split(job);
        const auto t2 = Clock::now();
        vekt::finish_split_load(wb);
        const auto t3 = Clock::now();
        const vekt::RenderState shown = vekt::make_render_state(wb);
        benchmark::DoNotOptimize(shown.traces.data());
        const auto t4 = Clock::now();
        vekt::run_pipeline(wb);
        complete = since(t0);
        leave = std::chrono::duration<double>(t1 - t0).count();
        decode = std::chrono::duration<double>(t2 - t1).count();
        chain = std::chrono::duration<double>(t3 - t2).count();
        frame = std::chrono::duration<double>(t4 - t3).count();
        const bool ok = wb.loop.phase == vekt::LoopPhase::Running && vekt::split_channels_complete(wb) &&
                        wb.split.split_loaded_tb_value == split;
        return ok ? std::chrono::duration<double>(t4 - t0).count() : -1.0;
    };
    std::map<std::string, std::vector<double>> runs;
    for (auto _ : state) {
        reset_peak_resident();
        const std::int64_t before = bytes_read_so_far();
        const double faults = page_faults();
        const double t = served(last);
        runs["faults"].push_back(page_faults() - faults);
        runs["read_MB"].push_back(static_cast<double>(bytes_read_so_far() - before) / 1e6);
        report(state, std::max(t, 0.0), floor, peak_resident());
        runs["first_frame_ms"].push_back(t * 1e3);
        runs["leave_ms"].push_back(leave * 1e3);
        runs["decode_ms"].push_back(decode * 1e3);
        runs["chain_ms"].push_back(chain * 1e3);
        runs["frame_ms"].push_back(frame * 1e3);
        runs["complete_ms"].push_back(complete * 1e3);
        state.PauseTiming();
        if (t < 0 || served(1) < 0) state.SkipWithError("the switch did not load the split");
        state.ResumeTiming();
    }
    // Medians of the runs (the time column is their mean).
    for (auto& [name, v] : runs) {
        std::sort(v.begin(), v.end());
        if (!v.empty()) state.counters[name] = v[v.size() / 2];
    }
    state.counters["split_floor_ms"] = split_floor * 1e3;
    if (!runs["first_frame_ms"].empty() && split_floor > 0) state.counters["x_floor"] = runs["first_frame_ms"][runs["first_frame_ms"].size() / 2] / 1e3 / split_floor;
}

// "Correct time/date" (the start date and the time offset) on the loaded first split.
void scale_correct_time(benchmark::State& state, std::int64_t samples) {
    const std::string path = scale_file(samples);
    const double floor = read_floor(path);
    for (auto _ : state) {
        vekt::testing::TestBench b;
        if (!load(b, path)) {
            state.SkipWithError("the load did not reach the main loop");
            return;
        }
        b.wb.controls.set_text("year_offset", "2025");
        b.wb.controls.set_text("minute_offset", "5");
        reset_peak_resident();
        const double resident_before = peak_resident();
        const auto t0 = Clock::now();
        vekt::offset_set_Click(b.wb);
        const double t = since(t0);
        const double peak = peak_resident();
        report(state, t, floor, peak);
        state.counters["added_MB"] = (peak - resident_before) / 1e6;
        state.counters["whole_clock_built"] = b.wb.store.time_planes_deferred() ? 0 : 1;
    }
}

// "Set start date" over the times "Correct time/date" just shifted past midnight: the dates walk
// the shifted days. `read_MB` is what it read of the file (the clock is not read through).
void scale_second_date(benchmark::State& state, std::int64_t samples) {
    const std::string path = scale_file(samples);
    const double floor = read_floor(path);
    for (auto _ : state) {
        vekt::testing::TestBench b;
        if (!load(b, path)) {
            state.SkipWithError("the load did not reach the main loop");
            return;
        }
        b.wb.controls.set_text("year_offset", "2025");
        b.wb.controls.set_text("hour_offset", "20");
        b.wb.controls.set_text("minute_offset", "5");
        vekt::offset_set_Click(b.wb);
        b.wb.controls.set_text("year_offset", "2027");
        b.wb.controls.set_text("month_offset", "6");
        b.wb.controls.set_text("day_offset", "1");
        reset_peak_resident();
        const double resident_before = peak_resident();
        const std::int64_t read_before = bytes_read_so_far();
        const auto t0 = Clock::now();
        b.wb.controls.table().at("set_start_date_button").on_click(b.wb);
        const double t = since(t0);
        const double peak = peak_resident();
        report(state, t, floor, peak);
        state.counters["added_MB"] = (peak - resident_before) / 1e6;
        state.counters["read_MB"] = static_cast<double>(bytes_read_so_far() - read_before) / 1e6;
        state.counters["whole_clock_built"] = b.wb.store.time_planes_deferred() ? 0 : 1;
    }
}

// "Export splits list" over every odd split (the whole file once), writing the whole-file sample
// number of every sample.
void scale_split_list_export(benchmark::State& state, std::int64_t samples) {
    const std::string path = scale_file(samples);
    const double floor = read_floor(path);
    for (auto _ : state) {
        vekt::testing::TempDir out;
        vekt::testing::TestBench b;
        if (!load(b, path)) {
            state.SkipWithError("the load did not reach the main loop");
            return;
        }
        vekt::Workbench& wb = b.wb;
        const std::int64_t split_samples = wb.store.target_events;
        const double derive_split = derive_seconds(wb);
        wb.controls.set_text("textBox3", out.path().string());
        wb.controls.set_text("split_filename", "out");
        choose_columns(wb);
        wb.controls.set_text("textBox15", "O");
        reset_peak_resident();
        const double resident0 = resident_now();
        const double cpu0 = process_cpu_seconds();
        const double faults0 = page_faults();
        const auto t0 = Clock::now();
        vekt::export_all_data_Click(wb);
        vekt::run_pipeline(wb, 1'000'000);
        const double t = since(t0);
        report(state, t, floor, peak_resident());
        state.counters["busy_cores"] = t > 0 ? (process_cpu_seconds() - cpu0) / t : 0;
        state.counters["faults"] = page_faults() - faults0;
        state.counters["files"] = static_cast<double>(wb.exporting.batch_files_written);
        keep_output(out.path(), "split_list");
        report_export_floor(state, t, floor, derive_split, split_samples, wb.split.total_events, out.path(),
                            peak_resident() - resident0);
    }
}

// "Load/export by days" from the file just chosen: the date passes, then one split per calendar
// day loaded and written (the whole-file sample number of every sample). `days` counts the files.
void scale_by_days_export(benchmark::State& state, std::int64_t samples) {
    const std::string path = scale_file(samples);
    const double floor = read_floor(path);
    double derive_split = 0;
    std::int64_t split_samples = 0;
    {
        vekt::testing::TestBench first;
        if (!load(first, path)) {
            state.SkipWithError("the load did not reach the main loop");
            return;
        }
        split_samples = first.wb.store.target_events;
        derive_split = derive_seconds(first.wb);
    }
    for (auto _ : state) {
        vekt::testing::TempDir out;
        vekt::testing::TestBench b;
        vekt::Workbench& wb = b.wb;
        choose(b, path);
        wb.controls.set_text("textBox3", out.path().string());
        wb.controls.set_text("split_filename", "day");
        choose_columns(wb);
        wb.controls.table().at("load_export_by_days_button").on_click(wb);
        wb.controls.set_text("load_export_by_days_event_start_tb", "0");
        {
            // The date passes alone, over the chosen file's clock as the run reads it.
            const vekt::DayStart start = vekt::read_day_start(wb.controls).start;
            const std::int64_t n = wb.store.time_plane_samples();
            const vekt::ClockReader read = [&wb](std::int64_t from, std::int64_t k, const vekt::TimePlaneSlice& to) {
                wb.store.copy_time_planes(from, k, to);
            };
            const auto d0 = Clock::now();
            vekt::ClockCorrection dated = vekt::days_clock_times(read, n, start);
            vekt::days_clock_calendar(dated, read, n, start);
            state.counters["date_passes_ms"] = since(d0) * 1e3;
        }
        reset_peak_resident();
        const double resident0 = resident_now();
        const double cpu0 = process_cpu_seconds();
        const double faults0 = page_faults();
        const auto t0 = Clock::now();
        wb.controls.table().at("load_export_by_days_go_button").on_click(wb);
        vekt::run_pipeline(wb, 1'000'000);
        const double t = since(t0);
        report(state, t, floor, peak_resident());
        state.counters["busy_cores"] = t > 0 ? (process_cpu_seconds() - cpu0) / t : 0;
        state.counters["faults"] = page_faults() - faults0;
        state.counters["days"] = static_cast<double>(wb.split.day_sample_counts.size());
        keep_output(out.path(), "by_days");
        state.counters["whole_clock_built"] = wb.store.time_planes_deferred() ? 0 : 1;
        std::int64_t longest = 0;
        for (std::int64_t d : wb.split.day_sample_counts) longest = std::max(longest, d);
        state.counters["longest_day_samples"] = static_cast<double>(longest);
        report_export_floor(state, t, floor, derive_split, split_samples, wb.input.total_samples, out.path(),
                            peak_resident() - resident0);
        if (b.fakes.prompts.last_text() != "All done!") state.SkipWithError("the run did not end with \"All done!\"");
    }
}

void register_size(const char* label, std::int64_t samples) {
    const std::string p = std::string("scale/") + label;
    benchmark::RegisterBenchmark((p + "/read").c_str(), scale_read, samples)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    benchmark::RegisterBenchmark((p + "/header_pass").c_str(), scale_header_pass, samples)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    benchmark::RegisterBenchmark((p + "/switch_to_last_split").c_str(), scale_switch_to_last, samples)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    benchmark::RegisterBenchmark((p + "/switch_to_last_split_first_frame").c_str(), scale_switch_to_last_frame, samples)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
    benchmark::RegisterBenchmark((p + "/correct_time_date").c_str(), scale_correct_time, samples)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    benchmark::RegisterBenchmark((p + "/second_date_over_offset").c_str(), scale_second_date, samples)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    benchmark::RegisterBenchmark((p + "/split_list_export").c_str(), scale_split_list_export, samples)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    benchmark::RegisterBenchmark((p + "/by_days_export").c_str(), scale_by_days_export, samples)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
}

const bool registered = [] {
    if (std::getenv("VEKT_SCALE_SMALL") != nullptr) register_size("2e6", 2'000'000);
    register_size("1e7", 10'000'000);
    register_size("1e8", 100'000'000);
    if (std::getenv("VEKT_SCALE_BILLION") != nullptr) register_size("1e9", 1'000'000'000);
    return true;
}();

}  // namespace
