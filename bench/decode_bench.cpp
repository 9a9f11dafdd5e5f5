// Decoding a 1,000,000-sample split from memory: the 54-sample 40:13:4:4 sector layout and the
// 25-byte record layout. Each reports samples per second and the ratio of its time to a memcpy
// of the same input bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "fixtures/sector_encoder.h"
#include "input/decoders.h"
#include "input/slow_sensor_interpolation.h"

namespace {

using namespace vekt;
// Samples per decoded split: it sizes the shared store, ends both decode loops and scales the
// reported rate.
constexpr std::int32_t kSplit = 1'000'000;

// Times five copies of the encoded input and keeps the fastest, so that a copy slowed by other
// work on the machine does not flatter the decoder's ratio. The start value of 1e9 seconds is
// simply above any real measurement.
double memcpy_seconds(const std::vector<std::uint8_t>& src) {
    std::vector<std::uint8_t> dst(src.size());
    double best = 1e9;
    for (int r = 0; r < 5; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// The store is built on the first call and then shared by every decode benchmark, so its
// allocation stays out of the timed loops. Channel values from an earlier benchmark remain in it;
// the callers only put the sample counter back.
ChannelStore& shared_store() {
    static ChannelStore st = [] {
        ChannelStore s;
        s.allocate(kSplit);
        s.target_events = kSplit;
        return s;
    }();
    return st;
}

void report(benchmark::State& state, double decode_seconds, double copy_seconds) {
    const double iters = static_cast<double>(state.iterations());
    state.counters["samples_per_s"] = benchmark::Counter(static_cast<double>(kSplit) * iters, benchmark::Counter::kIsRate);
    // The decode time is a sum over all iterations while the copy time is for one copy, hence the
    // division first: 10 iterations in 0.05 s against a copy of 0.001 s give 0.005 / 0.001 = 5.
    state.counters["ratio_to_memcpy"] = decode_seconds / iters / copy_seconds;
}

void decode_sector_54(benchmark::State& state, bool interpolate) {
    DecodeConfig cfg;
    cfg.kind = DecoderKind::sector_40130404;
    cfg.issue3b = cfg.issue3f = cfg.tmp = cfg.prs = true;
    // The BMP280 compensation needs these coefficients as well as the raw readings, so they are
    // set before any sector is decoded.
    cfg.calibration.bmp280.dig_T1 = 27504; cfg.calibration.bmp280.dig_T2 = 26435; cfg.calibration.bmp280.dig_T3 = -1000;
    cfg.calibration.bmp280.dig_P1 = 36477; cfg.calibration.bmp280.dig_P2 = -10685; cfg.calibration.bmp280.dig_P3 = 3024;
    cfg.calibration.bmp280.dig_P4 = 2855; cfg.calibration.bmp280.dig_P5 = 140; cfg.calibration.bmp280.dig_P6 = -7;
    cfg.calibration.bmp280.dig_P7 = 15500; cfg.calibration.bmp280.dig_P8 = -14600; cfg.calibration.bmp280.dig_P9 = 6000;
    // Rounded up so that the input covers the split: 1,000,053 / 54 gives 18,519 sectors, which
    // hold 1,000,026 samples.
    const int sectors = (kSplit + 53) / 54;
    std::vector<std::uint8_t> input;
    input.reserve(static_cast<std::size_t>(sectors) * 512);
    for (int s = 0; s < sectors; ++s) {
        fixtures::Sector54 sec;
        // Acceleration runs as a ramp that wraps within -1024 to 1023; the first sample of sector
        // 0 is -1024, -1023, -1022 and the next starts at -1021.
        for (int k = 0; k < 54; ++k)
            for (int a = 0; a < 3; ++a) sec.acc[k][a] = (s * 54 + k * 3 + a) % 2048 - 1024;
        // All magnetometer words of one sector are equal, so the readings change only from sector
        // to sector.
        for (auto& m : sec.mag_words) m = {s % 500, -(s % 300), 200};
        for (auto& p : sec.pressure) p = fixtures::bmp280_raw_block(519888 + s % 100, 415148 - s % 100);
        const auto b = fixtures::encode_sector_54(sec);
        input.insert(input.end(), b.begin(), b.end());
    }
    const double copy = memcpy_seconds(input);
    ChannelStore& st = shared_store();
    DecodeState ds;
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The loop below stops on this counter, so without the reset every iteration after the
        // first would decode nothing. The decode state, by contrast, is carried from one iteration
        // to the next.
        st.ctr_1000000 = 0;
        for (std::size_t off = 0; st.ctr_1000000 < kSplit; off += 512)
            decode_unit(cfg, std::span(input).subspan(off, 512), st, ds);
        // Interpolation runs over the finished split and inside the timed span, so the two
        // registered variants differ by its cost.
        if (interpolate) interpolate_mag_data_by_54_per_sector(st);
        benchmark::ClobberMemory();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    report(state, total, copy);
}

void decode_record_25(benchmark::State& state) {
    DecodeConfig cfg;
    cfg.kind = DecoderKind::record;
    cfg.byte_length = 25;
    cfg.acc = cfg.mag = cfg.tmp = cfg.prs = cfg.anlg = cfg.issue3b = true;
    // 20 records and a 12-byte rest per sector.
    const int sectors = (kSplit + 19) / 20;
    std::vector<std::uint8_t> input;
    input.reserve(static_cast<std::size_t>(sectors) * 512);
    for (int s = 0; s < sectors; ++s) {
        for (int r = 0; r < 20; ++r) {
            fixtures::Record25 rec;
            rec.acc = {r * 10 - 100, s % 1000, 512};
            rec.mag_xzy = {300, -200, s % 400};
            rec.temperature_word = 2000 + r;
            rec.pressure24 = 101325 + s % 50;
            // The clock advances one second per 40 records, or two sectors: sector 180 starts at
            // record 3,600, which is 90 s and is written as minute 1, second 30.
            const int t = (s * 20 + r) / 40;
            rec.second = t % 60; rec.minute = t / 60 % 60; rec.hour = t / 3600 % 24;
            const auto b = fixtures::encode_record_25(rec);
            input.insert(input.end(), b.begin(), b.end());
        }
        // 20 records of 25 bytes take 500 bytes, and these 12 fill the sector to 512.
        input.insert(input.end(), 12, 0x11);
    }
    const double copy = memcpy_seconds(input);
    ChannelStore& st = shared_store();
    double total = 0;
    for (auto _ : state) {
        DecodeState ds;
        const auto t0 = std::chrono::steady_clock::now();
        st.ctr_1000000 = 0;
        std::size_t off = 0;
        while (st.ctr_1000000 < kSplit) {
            // The offset has to stand on the 12-byte rest when this loop ends. It does because
            // 1,000,000 is a multiple of 20, so the counter reaches the split size only after a
            // sector's last record; another split size could stop midway and pass record bytes to
            // the light and battery call.
            for (int r = 0; r < 20 && st.ctr_1000000 < kSplit; ++r, off += 25)
                translate_a_record_and_store(cfg, std::span(input).subspan(off, 25), st, ds);
            get_and_store_light_battery_levels(cfg, std::span(input).subspan(off, 12), st, ds);
            off += 12;
        }
        benchmark::ClobberMemory();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    report(state, total, copy);
}

}  // namespace

// Both captures run the same function and differ only in the flag; Name replaces the name the
// macro would generate.
BENCHMARK_CAPTURE(decode_sector_54, "decode/sector_40130404_54", false)->Name("decode/sector_40130404_54")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode_sector_54, "decode/sector_40130404_54_interpolated", true)->Name("decode/sector_40130404_54_interpolated")->Unit(benchmark::kMillisecond);
BENCHMARK(decode_record_25)->Name("decode/record_25")->Unit(benchmark::kMillisecond);
