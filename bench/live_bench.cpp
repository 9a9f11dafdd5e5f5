// Decoding of the serial logger's stream: 100,000 lines (a mix of letter cases, CR LF and LF
// ends) fed in 4 KB reads through the line splitter and the decoder on one core; items are
// lines. A logger sends at most a few thousand lines a second. The baseline copies the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures/serial_lines.h"
#include "input/serial_records.h"

namespace {

constexpr int lines = 100'000;

const std::string& stream() {
    static const std::string s = [] {
        std::string out;
        for (int k = 0; k < lines; ++k) out += vekt::testing::serial_line(vekt::testing::serial_stream_values(k)) + (k % 2 ? "\r\n" : "\n");
        return out;
    }();
    return s;
}

void live_decode(benchmark::State& state) {
    const std::string& s = stream();
    for (auto _ : state) {
        vekt::SerialLineSplitter sp;
        double sum = 0;
        std::int64_t n = 0;
        const auto sink = [&](std::string_view l) {
            if (const auto v = vekt::decode_serial_line(l, false)) {
                sum += v->acc[0] + v->mag[2];
                ++n;
            }
        };
        for (std::size_t at = 0; at < s.size(); at += 4096) sp.feed(s.data() + at, std::min<std::size_t>(4096, s.size() - at), sink);
        sp.finish(sink);
        benchmark::DoNotOptimize(sum);
        if (n != lines) state.SkipWithError("lines lost");
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(s.size()));
}
BENCHMARK(live_decode)->Name("live/decode_100k_lines")->Unit(benchmark::kMillisecond);

void live_baseline(benchmark::State& state) {
    const std::string& s = stream();
    std::vector<char> out(s.size());
    for (auto _ : state) {
        std::memcpy(out.data(), s.data(), s.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(s.size()));
}
BENCHMARK(live_baseline)->Name("live/baseline_memcpy_100k_lines")->Unit(benchmark::kMillisecond);

}  // namespace
