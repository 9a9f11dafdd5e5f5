// Whole loads of a 1,000,000-sample split.
//
// load/synthetic_split_1M: the header facts (time planes), the set-up, decoding and the post-load
// chain, then "Load new file", with the store reused from the previous load.
//
// load/first_split_1M_fresh: what a researcher waits for after starting the program: a 200 MB
// 40:13:4:4 logger file chosen with "Select data file" (header pass) and "Load data" of its first
// split of 1,000,000 samples (999,972: the layout rounds it to whole sectors) and the first frame's
// traces, each iteration in a fresh child process so no memory of an earlier load is reused. The
// load is served step by step as the program's loop serves it (start, decoding, the post-load
// chain up to the first frame, the frame); the channels no trace of that frame shows are derived
// after it, at the next pass, and `complete_ms` is the time until they are. Reports the resident
// memory of the child after the first frame and once the split is complete, and where the time to
// the first frame goes: `header_ms` (the file chosen and "Load data" pressed), `setup_ms`,
// `decode_ms`, `chain_ms` (the post-load chain up to the first frame) and `frame_ms`, with the page
// faults taken until the first frame (`faults_first_frame`).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixtures/logger_writer.h"
#include "fixtures/synthetic_stream.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "support/test_support.h"
#include "app/view/frame_request.h"
#include "platform/heap_reuse.h"

namespace {

void load_synthetic_split_1M(benchmark::State& state) {
    using namespace vekt;
    using namespace vekt::testing;
    constexpr std::int64_t samples = 1'000'000;
    TempDir dir;
    const std::string path = dir.file("stream.bin");
    write_synthetic_stream(path, samples);
    TestBench b;
    // The store is allocated once per program run at this size; the first load pays its page
    // faults, every later load reuses it. Measure the later loads.
    prepare_synthetic_load(b.wb, path, samples, 25);
    convertnow_Click_1(b.wb);
    load_new_file(b.wb);
    run_pipeline(b.wb);
    for (auto _ : state) {
        prepare_synthetic_load(b.wb, path, samples, 25);
        convertnow_Click_1(b.wb);
        if (b.wb.loop.phase != LoopPhase::Running) {
            state.SkipWithError("the load did not reach the main loop");
            return;
        }
        benchmark::DoNotOptimize(b.wb.store.graph_data.data());
        state.PauseTiming();
        load_new_file(b.wb);
        run_pipeline(b.wb);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * samples);
}
BENCHMARK(load_synthetic_split_1M)->Name("load/synthetic_split_1M")->Unit(benchmark::kMillisecond)->Iterations(5);

// 409,600 sectors of 54 samples: 200 MiB, 22,118,400 samples.
constexpr std::int64_t fresh_file_sectors = 409'600;

const std::string& fresh_file() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "vekt_fresh_load_bench.txt").string();
        std::error_code ec;
        const auto want = static_cast<std::uintmax_t>(1024 + fresh_file_sectors * 512);
        if (std::filesystem::file_size(p, ec) != want) vekt::fixtures::write_large_sector_file(p, fresh_file_sectors);
        return p;
    }();
    return path;
}

// Resident set size in bytes from /proc/self/statm (second field, in pages).
double resident_bytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return -1;
    long size = 0, resident = 0;
    const int n = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    if (n != 2) return -1;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Page faults taken so far (each a page the system had to find, and for fresh memory clear).
double page_faults() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_minflt + u.ru_majflt);
}

double cpu_seconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct FreshLoadResult {
    double seconds = 0;
    double complete_seconds = 0;  // until every channel of the split is derived
    double resident_complete = 0;
    double cpu_seconds = 0;  // user and system time of all the child's threads
    double resident_before = 0;
    double resident_after = 0;
    double faults = 0;  // page faults until the first frame
    std::int64_t target_events = 0;
    bool running = false;
    // Where the time to the first frame goes: the header pass, the set-up, the decode, the chain up
    // to the first frame and the frame's traces.
    double step_seconds[5] = {};
};

// In the child: a new workbench, "Select data file" with the logger text entry, "Load data".
FreshLoadResult fresh_load(const std::string& path) {
    using namespace vekt;
    FreshLoadResult r;
    r.resident_before = resident_bytes();
    const double faults0 = page_faults();
    const double cpu0 = cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    {
        testing::TestBench b;
        // A scheduler serves the load: "Load data" queues it, and the steps run as the loop runs them.
        b.wb.loop.wake = [] {};
        auto mark = std::chrono::steady_clock::now();
        const auto step_done = [&](int k) {
            const auto now = std::chrono::steady_clock::now();
            r.step_seconds[k] = std::chrono::duration<double>(now - mark).count();
            mark = now;
        };
        b.fakes.files.choices.push_back({true, path, 1});
        b.wb.controls.table().at("select_file_to_convert_button").on_click(b.wb);
        b.wb.controls.set_text("eventsperfile", "1000000");
        b.wb.controls.table().at("convertnow").on_click(b.wb);
        step_done(0);
        if (!start_load(b.wb)) return r;
        step_done(1);
        DecodeJob job = decode_job(b.wb);
        decode_split(job);
        step_done(2);
        finish_split_load(b.wb);
        step_done(3);
        // The first frame of the view: the traces it shows are built from the split.
        const RenderState first_frame = make_render_state(b.wb);
        benchmark::DoNotOptimize(first_frame.traces.data());
        step_done(4);
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        r.cpu_seconds = cpu_seconds() - cpu0;
        r.faults = page_faults() - faults0;
        r.resident_after = resident_bytes();
        // The next pass of the loop completes the split.
        run_pipeline(b.wb);
        r.complete_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        r.resident_complete = resident_bytes();
        r.target_events = b.wb.store.target_events;
        r.running = b.wb.loop.phase == LoopPhase::Running && split_channels_complete(b.wb);
        // The child ends without tearing the workbench down: the process exit frees everything.
        std::fflush(nullptr);
        return r;
    }
}

void load_first_split_1M_fresh(benchmark::State& state) {
    const std::string& path = fresh_file();
    FreshLoadResult last;
    double step_sums[5] = {};
    for (auto _ : state) {
        int fd[2];
        if (::pipe(fd) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fd[0]);
            // As the program does at its start.
            vekt::keep_freed_heap_for_reuse();
            const FreshLoadResult r = fresh_load(path);
            const ssize_t w = ::write(fd[1], &r, sizeof r);
            ::_exit(w == static_cast<ssize_t>(sizeof r) ? 0 : 1);
        }
        ::close(fd[1]);
        FreshLoadResult r;
        const ssize_t got = pid > 0 ? ::read(fd[0], &r, sizeof r) : -1;
        ::close(fd[0]);
        int status = 0;
        if (pid > 0) ::waitpid(pid, &status, 0);
        if (got != static_cast<ssize_t>(sizeof r) || !r.running || r.target_events < 999'000) {
            state.SkipWithError("the fresh load did not reach the main loop with a split of about 1,000,000 samples");
            return;
        }
        state.SetIterationTime(r.seconds);
        for (int k = 0; k < 5; ++k) step_sums[k] += r.step_seconds[k];
        last = r;
    }
    state.counters["resident_after_MB"] = last.resident_after / 1e6;
    state.counters["cpu_ms"] = last.cpu_seconds * 1e3;
    state.counters["faults_first_frame"] = last.faults;
    state.counters["resident_added_MB"] = (last.resident_after - last.resident_before) / 1e6;
    state.counters["complete_ms"] = last.complete_seconds * 1e3;
    state.counters["resident_complete_MB"] = last.resident_complete / 1e6;
    const char* step_names[5] = {"header_ms", "setup_ms", "decode_ms", "chain_ms", "frame_ms"};
    for (int k = 0; k < 5; ++k)
        state.counters[step_names[k]] = step_sums[k] * 1e3 / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.SetItemsProcessed(state.iterations() * last.target_events);
}
BENCHMARK(load_first_split_1M_fresh)
    ->Name("load/first_split_1M_fresh")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
