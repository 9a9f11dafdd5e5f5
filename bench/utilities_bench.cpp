// utilities/: the guided extraction of a recording filling a 1 GB card image, read from the page
// cache, beside dd bs=1M copying the same image in the same run; and the split of a 1 GB sector
// file into three pieces, beside a plain copy of its bytes; the merge of three text tables of
// 1 GB together, their titles after the first left out; the merge of two converted data files of
// 250 MB each beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "export/file_utilities.h"
#include "export/sd_card.h"
#include "input/raw_file.h"
#include "platform/raw_volume.h"
#include "support/test_support.h"

namespace {

using vekt::testing::TempDir;

constexpr std::int64_t kSectors = std::int64_t{1} << 21;  // 1 GB of 512-byte sectors

// An unpartitioned card of kSectors: boot sector, a header at sector 64, its 'T','T' sector, one
// settings sector, then data sectors to the end, the last with other markers.
const std::string& card_image(const TempDir& d) {
    static const std::string path = [&] {
        const std::string p = d.file("card.img");
        std::ofstream f(p, std::ios::binary);
        std::vector<char> block(2048 * 512, 0);
        for (std::int64_t s = 0; s < kSectors; s += 2048) {
            for (std::int64_t k = 0; k < 2048; ++k) {
                char* sec = block.data() + k * 512;
                const std::int64_t n = s + k;
                std::fill(sec, sec + 512, static_cast<char>(n & 0x7f));
                sec[10] = 0x5A;
                sec[11] = static_cast<char>(n + 1 == kSectors ? 0x11 : 0xA5);
                if (n == 0) sec[0] = static_cast<char>(0xEB), sec[14] = 1, sec[16] = 2, sec[22] = 8;
                if (n == 64) std::copy_n("KRUV", 4, sec);
                if (n == 65) sec[10] = sec[11] = 'T';
            }
            f.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        return p;
    }();
    return path;
}

double seconds_of(const std::string& command) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void utilities_extract_1GB_card(benchmark::State& state) {
    static const TempDir d;
    const std::string& image = card_image(d);
    TempDir out;
    seconds_of("cat '" + image + "' > /dev/null");  // into the page cache
    double ours = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        vekt::RawVolume v;
        v.open(image);
        const auto t0 = std::chrono::steady_clock::now();
        const vekt::CardHeader h = vekt::find_card_header(v, true, true);
        const vekt::CardRun r = vekt::extract_card_recording(v, h, out.path().string(), "x");
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        bytes += r.sectors * 512;
        if (!r.ok) state.SkipWithError(r.message.c_str());
        // Each run writes new files, as dd does below: replacing the last run's would make the
        // file system write that out first.
        state.PauseTiming();
        for (const std::string& f : r.written) std::filesystem::remove(f);
        state.ResumeTiming();
    }
    const double dd = seconds_of("dd if='" + image + "' of='" + out.file("dd.img") + "' bs=1M status=none");
    state.SetBytesProcessed(bytes);
    state.counters["MB_per_s"] = static_cast<double>(bytes) / 1e6 / ours;
    state.counters["dd_MB_per_s"] = static_cast<double>(kSectors * 512) / 1e6 / dd;
    state.counters["time_vs_dd"] = ours / static_cast<double>(state.iterations()) / dd;
}
BENCHMARK(utilities_extract_1GB_card)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void utilities_split_1GB_file(benchmark::State& state) {
    static const TempDir d;
    const std::string& image = card_image(d);
    // The card image read as a sector file: its first two sectors are the header.
    const std::string input = d.file("sectors.txt");
    if (!std::filesystem::exists(input)) std::filesystem::copy_file(image, input);
    std::ofstream(input, std::ios::binary | std::ios::in | std::ios::out).seekp(512 + 494).write("SWL", 3);
    TempDir out;
    const std::int64_t data = kSectors - 2;
    std::vector<vekt::SplitPiece> pieces = {{out.file("a.txt"), data / 3, true},
                                            {out.file("b.txt"), data / 3, true},
                                            {out.file("c.txt"), data - 2 * (data / 3), true}};
    double ours = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const vekt::UtilityResult r = vekt::split_sector_file(input, pieces, true);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!r.ok) state.SkipWithError(r.message.c_str());
        state.PauseTiming();
        for (const std::string& f : r.written) std::filesystem::remove(f);
        state.ResumeTiming();
    }
    const double cp = seconds_of("cp '" + input + "' '" + out.file("copy") + "'");
    state.SetBytesProcessed(state.iterations() * kSectors * 512);
    state.counters["MB_per_s"] = static_cast<double>(kSectors * 512) * static_cast<double>(state.iterations()) / 1e6 / ours;
    state.counters["cp_MB_per_s"] = static_cast<double>(kSectors * 512) / 1e6 / cp;
}
BENCHMARK(utilities_split_1GB_file)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Three comma-separated tables, each with the title line, together 1 GB.
std::vector<std::string> table_pieces(const TempDir& d) {
    std::string block = "time,x,y\n";
    for (int i = 0; block.size() < (std::size_t{1} << 20); ++i)
        block += std::to_string(i) + "," + std::to_string(i % 97) + "," + std::to_string(-i * 3) + "\n";
    std::vector<std::string> paths;
    for (int k = 0; k < 3; ++k) {
        paths.push_back(d.file("piece" + std::to_string(k) + ".csv"));
        std::ofstream f(paths.back(), std::ios::binary);
        f << "time,x,y\n";
        for (std::int64_t written = 0; written < kSectors * 512 / 3; written += static_cast<std::int64_t>(block.size() - 9))
            f.write(block.data() + 9, static_cast<std::streamsize>(block.size() - 9));
    }
    return paths;
}

void utilities_merge_1GB_tables(benchmark::State& state) {
    static const TempDir d;
    static const std::vector<std::string> pieces = table_pieces(d);
    std::int64_t bytes = 0;
    for (const std::string& p : pieces) bytes += static_cast<std::int64_t>(std::filesystem::file_size(p));
    std::string all;
    for (const std::string& p : pieces) all += " '" + p + "'";
    seconds_of("cat" + all + " > /dev/null");  // into the page cache
    TempDir out;
    double ours = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const vekt::UtilityResult r = vekt::merge_text_tables(pieces, true, out.file("merged.csv"));
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!r.ok) state.SkipWithError(r.message.c_str());
        state.PauseTiming();
        for (const std::string& f : r.written) std::filesystem::remove(f);
        state.ResumeTiming();
    }
    const double cat = seconds_of("cat" + all + " > '" + out.file("cat.csv") + "'");
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB_per_s"] = static_cast<double>(bytes) * static_cast<double>(state.iterations()) / 1e6 / ours;
    state.counters["cat_MB_per_s"] = static_cast<double>(bytes) / 1e6 / cat;
}
BENCHMARK(utilities_merge_1GB_tables)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// A plain converted file ("S") of `n` samples, written a block at a time: every value differs.
std::string converted_file(const TempDir& d, const std::string& name, std::int32_t n, std::int32_t seed) {
    const std::string p = d.file(name);
    vekt::RawFileHeader h;
    h.letter = 'S';
    h.count = n;
    const std::vector<char> head = vekt::raw_file_head(h);
    std::ofstream f(p, std::ios::binary);
    f.write(head.data(), static_cast<std::streamsize>(head.size()));
    std::vector<std::int32_t> block(std::size_t{1} << 18);
    const std::int64_t values = std::int64_t{n} * static_cast<std::int64_t>(vekt::raw_body_channels('S').size());
    for (std::int64_t at = 0; at < values; at += static_cast<std::int64_t>(block.size())) {
        const std::int64_t k = std::min<std::int64_t>(values - at, static_cast<std::int64_t>(block.size()));
        for (std::int64_t i = 0; i < k; ++i) block[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(seed + at + i);
        f.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(k * 4));
    }
    return p;
}

// The bytes of `inputs` one after another into `output` through a buffer of 8 MB, as cat does.
double plain_copy_seconds(const std::vector<std::string>& inputs, const std::string& output) {
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<char> buf(std::size_t{8} << 20);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (const std::string& p : inputs) {
        const int in = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        for (ssize_t r; (r = ::read(in, buf.data(), buf.size())) > 0;)
            for (ssize_t w = 0; w < r;) {
                const ssize_t c = ::write(out, buf.data() + w, static_cast<std::size_t>(r - w));
                if (c <= 0) break;
                w += c;
            }
        ::close(in);
    }
    ::close(out);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double peak_resident_mb() {
    rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void utilities_merge_500MB_converted(benchmark::State& state) {
    static const TempDir d;
    constexpr std::int32_t n = 3'500'000;  // 18 channels of int32: 252 MB a file
    static const std::vector<std::string> inputs = {converted_file(d, "a.raw", n, 0), converted_file(d, "b.raw", n, 1 << 30)};
    std::int64_t bytes = 0;
    for (const std::string& p : inputs) bytes += static_cast<std::int64_t>(std::filesystem::file_size(p));
    seconds_of("cat '" + inputs[0] + "' '" + inputs[1] + "' > /dev/null");  // into the page cache
    TempDir out;
    double ours = 0, copy = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const vekt::UtilityResult r = vekt::merge_raw_pair(inputs[0], inputs[1], out.file("merged.raw"));
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!r.ok) state.SkipWithError(r.message.c_str());
        state.PauseTiming();
        for (const std::string& f : r.written) std::filesystem::remove(f);
        copy += plain_copy_seconds(inputs, out.file("copy.raw"));
        std::filesystem::remove(out.file("copy.raw"));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB_per_s"] = static_cast<double>(bytes) * static_cast<double>(state.iterations()) / 1e6 / ours;
    state.counters["copy_MB_per_s"] = static_cast<double>(bytes) * static_cast<double>(state.iterations()) / 1e6 / copy;
    state.counters["time_vs_copy"] = ours / copy;
    state.counters["peak_resident_MB"] = peak_resident_mb();
}
BENCHMARK(utilities_merge_500MB_converted)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
