// The sonified tone and its big-endian raw file.
#include "export/sonify_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numbers>
#include <system_error>

#include <sys/mman.h>

#include "store/channel_store.h"
#include "store/parallel.h"

namespace vekt {

namespace {

double smallest(std::span<const double> v) {
    double m = v[0];
    for (double x : v) m = std::min(m, x);
    return m;
}

std::int64_t samples_of(double f, int expand) {
    return 1 + static_cast<std::int64_t>(360.0 * static_cast<double>(expand) / f);
}

// Sample k of a tone whose phase advances by `step` radians a sample, as the formula has it.
std::int16_t exact_sample(std::int64_t k, double step) {
    return static_cast<std::int16_t>(std::sin(static_cast<double>(k) * step) * 32767.0);
}

}  // namespace

std::int64_t sonify_sample_count(std::span<const double> values, const SonifySettings& s) {
    if (values.empty()) return 0;
    const double m = smallest(values);
    std::int64_t n = 0;
    for (double v : values) n += samples_of((v - m) * s.peak + s.base, s.expand);
    return n;
}

namespace {

void sonify_tone_samples(double step, std::int64_t n, std::int16_t* out) {
    // Within a block the phase advances by rotating (cos, sin) through the step, which costs a
    // few multiplications instead of a sine. Each block starts from std::sin and std::cos of its
    // own phase k x step, so over the block's 64 rotations the rotated sine stays within about
    // 1e-13 of std::sin(k x step) (64 steps of a few units in the last place, plus the rounding of
    // k x step itself, below 2^-42 for phases up to 2^10). Truncating y = sin x 32767 only gives a
    // different sample when y lies within that error (x 32767) of a whole number; a sample whose
    // rotated y is that close to one is taken from std::sin itself, so every sample equals
    // trunc(std::sin(k x step) x 32767) exactly.
    constexpr std::int64_t block = 64;
    constexpr double near_whole = 1e-6;  // far above 32767 x 1e-13
    const double c1 = std::cos(step), s1 = std::sin(step);
    for (std::int64_t k0 = 0; k0 < n; k0 += block) {
        const std::int64_t end = std::min(n, k0 + block);
        const double x0 = static_cast<double>(k0) * step;
        // Far phases (a very high tone of one or two samples) go the plain way: their rounding
        // is outside the bound above.
        if (!(std::fabs(x0) < 1024.0 && std::fabs(static_cast<double>(end) * step) < 1024.0)) {
            for (std::int64_t k = k0; k < end; ++k) out[k] = exact_sample(k, step);
            continue;
        }
        // A tone's first block starts at phase 0, where sine and cosine are exactly 0 and 1.
        double sn = k0 == 0 ? 0.0 : std::sin(x0), cs = k0 == 0 ? 1.0 : std::cos(x0);
        for (std::int64_t k = k0; k < end; ++k) {
            const double y = sn * 32767.0;
            const auto t = static_cast<std::int32_t>(y);
            const double d = std::fabs(y - static_cast<double>(t));  // 0 .. 1: distance to the truncation
            out[k] = d > near_whole && d < 1.0 - near_whole ? static_cast<std::int16_t>(t) : exact_sample(k, step);
            const double next_sn = sn * c1 + cs * s1;
            cs = cs * c1 - sn * s1;
            sn = next_sn;
        }
    }
}

}  // namespace

namespace {

// Asks for huge pages on the fresh tone before it is first written: 4 KiB page faults on tens of
// megabytes cost more than computing the tone.
void advise_huge_pages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t huge = 2u << 20;
    if (bytes < 2 * huge) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(huge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

std::vector<std::int16_t> sonify_tone(std::span<const double> values, const SonifySettings& s) {
    std::vector<std::int16_t> out;
    if (values.empty()) return out;
    const double m = smallest(values);
    const auto frequency = [&](double v) { return (v - m) * s.peak + s.base; };

    // The values are cut into one block per thread; each block's tones start where the tones of
    // the blocks before it end, so every sample lands where a pass in order would put it.
    const auto n_values = static_cast<std::int64_t>(values.size());
    const std::int64_t blocks =
        std::clamp<std::int64_t>(n_values / parallel_min_samples, 1, static_cast<std::int64_t>(worker_threads()));
    const auto block_begin = [&](std::int64_t b) { return n_values * b / blocks; };
    std::vector<std::int64_t> first_sample(static_cast<std::size_t>(blocks) + 1, 0);
    {
        std::vector<std::function<void()>> count;
        for (std::int64_t b = 0; b < blocks; ++b)
            count.emplace_back([&, b] {
                std::int64_t n = 0;
                for (std::int64_t i = block_begin(b); i < block_begin(b + 1); ++i)
                    n += samples_of(frequency(values[static_cast<std::size_t>(i)]), s.expand);
                first_sample[static_cast<std::size_t>(b) + 1] = n;
            });
        parallel_invoke(std::move(count));
    }
    for (std::size_t b = 1; b < first_sample.size(); ++b) first_sample[b] += first_sample[b - 1];

    const auto total = static_cast<std::size_t>(first_sample.back());
    out.reserve(total);  // untouched memory, so the advice below takes effect before the first write
    advise_huge_pages(out.data(), total * sizeof(std::int16_t));
    out.resize(total);
    std::vector<std::function<void()>> tones;
    for (std::int64_t b = 0; b < blocks; ++b)
        tones.emplace_back([&, b] {
            std::int64_t at = first_sample[static_cast<std::size_t>(b)];
            for (std::int64_t i = block_begin(b); i < block_begin(b + 1); ++i) {
                const double f = frequency(values[static_cast<std::size_t>(i)]);
                const std::int64_t n = samples_of(f, s.expand);
                // sin(k / 180 x f x pi): the phase step per sound sample is f degrees.
                sonify_tone_samples(f / 180.0 * std::numbers::pi, n, out.data() + at);
                at += n;
            }
        });
    parallel_invoke(std::move(tones));
    return out;
}

std::int64_t sonify_playback_rate(std::int64_t sound_samples, std::int64_t data_samples, std::int64_t data_rate) {
    if (sound_samples <= 0 || data_samples <= 0 || data_rate <= 0) return 0;
    // N x F fits 64 bits for any tone that fits memory and any logger rate below 2^31.
    return sound_samples * data_rate / data_samples;
}

bool write_sonify_file(const std::string& path, std::span<const std::int16_t> samples, std::string& error) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        error = "Unable to write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<unsigned char> block(std::min<std::size_t>(samples.size(), 1u << 16) * 2);
    bool ok = true;
    for (std::size_t at = 0; ok && at < samples.size();) {
        const std::size_t n = std::min(samples.size() - at, block.size() / 2);
        for (std::size_t k = 0; k < n; ++k) {
            const auto u = static_cast<std::uint16_t>(samples[at + k]);
            block[2 * k] = static_cast<unsigned char>(u >> 8);
            block[2 * k + 1] = static_cast<unsigned char>(u & 0xFF);
        }
        ok = std::fwrite(block.data(), 1, 2 * n, f) == 2 * n;
        at += n;
    }
    const int write_errno = errno;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        error = "Unable to write " + path + ": " + std::strerror(write_errno != 0 ? write_errno : EIO);
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    return ok;
}

const std::vector<SonifyOption>& sonify_options() {
    // The heading and the last four (light, marked events, activity, AAV) have no scale of their
    // own; they take the acceleration's 4096 like the others.
    static const std::vector<SonifyOption> table = {
        {"Accel vectorial sum", 0, true, 4096},       {"Accel sm vectorial sum", 14, true, 4096},
        {"Geomag vectorial sum", 3, true, 4096},      {"Geomag sm vectorial sum", 108, true, 4096},
        {"Accel X", 0, false, 4096},                  {"Accel X smoothed", 14, false, 4096},
        {"Accel Y", 1, false, 4096},                  {"Accel Y smoothed", 15, false, 4096},
        {"Accel Z", 2, false, 4096},                  {"Accel Z smoothed", 16, false, 4096},
        {"Geomag X", 3, false, 4096},                 {"Geomag X smoothed", 108, false, 4096},
        {"Geomag X Normalised", 73, false, 4096},     {"Geomag X Median", 53, false, 4096},
        {"Geomag Y", 4, false, 4096},                 {"Geomag Y smoothed", 109, false, 4096},
        {"Geomag Y Normalised", 74, false, 4096},     {"Geomag Y Median", 54, false, 4096},
        {"Geomag Z", 5, false, 1000},                 {"Geomag Z smoothed", 110, false, 4096},
        {"Geomag Z Normalised", 75, false, 4096},     {"Geomag Z Median", 55, false, 4096},
        {"Temperature", 6, false, 4096},              {"Pressure", 7, false, 4096},
        {"Pressure smoothed", 32, false, 4096},       {"VeDBA", 9, false, 4096},
        {"VeDBA smoothed", 111, false, 4096},         {"ODBA", 57, false, 4096},
        {"ODBA smoothed", 128, false, 4096},          {"VeSBA", 28, false, 4096},
        {"VeSBA smoothed", 65, false, 4096},          {"VeSBA+", 47, false, 4096},
        {"VeSBA+ smoothed", 66, false, 4096},         {"Angular velocity", 119, false, 4096},
        {"Analog", 8, false, 4096},                   {"Analog smoothed", 141, false, 4096},
        {"Geomag vectorial sum", 137, false, 4096},   {"Geomag vectorial sum sm", 138, false, 4096},
        {"Pitch", 140, false, 4096},                  {"Pitch smoothed", 67, false, 4096},
        {"Roll", 61, false, 4096},                    {"Roll smoothed", 68, false, 4096},
        {"Heading", 133, false, 4096},                {"Heading smoothed", 69, false, 4096},
        {"Light level", 39, false, 4096},             {"Marked events", 87, false, 4096},
        {"Activity", 146, false, 4096},               {"AAV", 114, false, 4096},
    };
    return table;
}

std::vector<double> sonify_values(const ChannelStore& store, const SonifyOption& option, std::int64_t first,
                                  std::int64_t last) {
    std::vector<double> v;
    if (last <= first) return v;
    v.reserve(static_cast<std::size_t>(last - first));
    for (std::int64_t i = first; i < last; ++i) {
        double x;
        if (option.triple) {
            const double a = store.at(option.channel, i), b = store.at(option.channel + 1, i),
                         c = store.at(option.channel + 2, i);
            x = std::sqrt(a * a + b * b + c * c);
        } else {
            x = store.at(option.channel, i);
        }
        v.push_back(x / option.divisor);
    }
    return v;
}

}  // namespace vekt
