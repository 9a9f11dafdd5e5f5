#include "input/slow_sensor_interpolation.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "input/file_families.h"
#include "store/parallel.h"

namespace vekt {

namespace {

constexpr int kMag[] = {3, 4, 5};
constexpr int kTempPressure[] = {6, 7};

// Split-bounded access to the channels of the loaded split.
class Channels {
public:
    explicit Channels(ChannelStore& st) : st_(st) {
        const std::int64_t te = st.target_events;
        n_ = (te > 0 && te <= st.capacity_per_channel &&
              static_cast<std::int64_t>(st.graph_data.size()) >= te * number_of_channels)
                 ? te
                 : 0;
    }
    std::int64_t n() const { return n_; }
    bool in(std::int64_t s) const { return s >= 0 && s < n_; }
    std::int32_t& v(int c, std::int64_t s) { return st_.graph_data[static_cast<std::size_t>(c * n_ + s)]; }

    // v(a_pos + j) = a + trunc((b - a) * j * num / den) for j = 1 .. steps, with a = v(a_pos),
    // b = v(b_pos) read before the run. Skipped when the run leaves the split.
    void run(int c, std::int64_t a_pos, std::int64_t b_pos, int steps, std::int64_t num, std::int64_t den) {
        if (!in(a_pos) || !in(b_pos) || !in(a_pos + steps)) return;
        const std::int64_t a = v(c, a_pos), b = v(c, b_pos);
        for (int j = 1; j <= steps; ++j) v(c, a_pos + j) = static_cast<std::int32_t>(a + (b - a) * j * num / den);
    }
    // lerp(a, b, j, d) = a + trunc((b - a) * j / d)
    void lerp(int c, std::int64_t a_pos, std::int64_t b_pos, int steps, int divisor) { run(c, a_pos, b_pos, steps, 1, divisor); }

    void edge(int c, std::int64_t first, std::int64_t last_from_end) {
        if (n_ <= first || n_ <= last_from_end) return;
        const std::int32_t head = v(c, first), tail = v(c, n_ - 1 - last_from_end);
        for (std::int64_t s = 0; s < first; ++s) v(c, s) = head;
        for (std::int64_t s = n_ - last_from_end; s < n_; ++s) v(c, s) = tail;
    }
    void copy_mag(std::int64_t from, std::int64_t to) {
        for (int a = 0; a < 3; ++a)
            for (std::int64_t s = from < 0 ? 0 : from; s < to && s < n_; ++s) v(134 + a, s) = v(3 + a, s);
    }

private:
    ChannelStore& st_;
    std::int64_t n_ = 0;
};

}  // namespace

void interpolate_mag_data_by_54_per_sector(ChannelStore& st) {
    Channels ch(st);
    const std::int64_t N = ch.n();
    if (N == 0) return;
    for (int c : kMag) ch.edge(c, 3, 3);
    for (int c : kTempPressure) ch.edge(c, 7, 7);
    // Sector k starts at B = 3 + 54 k. Its magnetometer run toward the next sector writes that
    // sector's first reading (B + 57), which the next sector's first run starts from, and the
    // next sector's copy takes it; nothing else reaches across sectors. Runs of whole sectors go
    // to all cores without that run at their end and the copy at their start; those few are done
    // afterwards in sector order, with the next sector's first run taken again from the reading
    // as the sector before leaves it. Every sample ends as in one pass in order.
    const std::int64_t sectors = N - 50 > 3 ? (N - 50 - 3 + 53) / 54 : 0;
    const auto sector = [&](std::int64_t k, bool tail, bool copy) {
        const std::int64_t B = 3 + 54 * k;
        for (int c : kMag) {
            for (int i = 0; i < 12; ++i) ch.lerp(c, B + 3 + 4 * i, B + 7 + 4 * i, 3, 5);
            if (tail && B < N - 55) ch.lerp(c, B + 51, B + 57, 6, 7);
        }
        if (copy) ch.copy_mag(B - 3, B + 51);
        for (int c : kTempPressure) {
            for (int i = 0; i < 5; ++i) ch.lerp(c, B + 7 + 8 * i, B + 15 + 8 * i, 8, 9);
            if (B < N - 55) ch.lerp(c, B + 47, B + 61, 13, 14);
        }
    };
    constexpr std::int64_t run = 1024;  // sectors a block at least
    std::vector<std::int64_t> starts;  // first sector of every block after the first
    std::mutex starts_lock;
    parallel_blocks(sectors, run, [&](std::int64_t k0, std::int64_t k1) {
        for (std::int64_t k = k0; k < k1; ++k) sector(k, k + 1 < k1 || k1 == sectors, k > k0 || k0 == 0);
        if (k1 < sectors) {
            const std::lock_guard<std::mutex> hold(starts_lock);
            starts.push_back(k1);
        }
    });
    std::sort(starts.begin(), starts.end());
    for (const std::int64_t k : starts) {
        const std::int64_t B = 3 + 54 * (k - 1);
        for (int c : kMag)
            if (B < N - 55) ch.lerp(c, B + 51, B + 57, 6, 7);
        const std::int64_t next = B + 54;
        for (int c : kMag) ch.lerp(c, next + 3, next + 7, 3, 5);
        ch.copy_mag(next - 3, next + 51);
    }
}

// SQA: readings every 4 samples from B + 3 with a last run of 8 into the next sector, and the
// pressure cycle of the 54 routine with 52-sample sectors.
void interpolate_mag_data_by_52_per_sector(ChannelStore& st) {
    Channels ch(st);
    const std::int64_t N = ch.n();
    if (N == 0) return;
    for (int c : kMag) ch.edge(c, 3, 3);
    for (int c : kTempPressure) ch.edge(c, 7, 7);
    for (std::int64_t B = 3; B < N - 48; B += 52) {
        for (int c : kMag) {
            for (int i = 0; i < 11; ++i) ch.lerp(c, B + 3 + 4 * i, B + 7 + 4 * i, 3, 5);
            ch.lerp(c, B + 47, B + 55, 8, 9);
        }
        ch.copy_mag(B - 3, B + 49);
        for (int c : kTempPressure) {
            for (int i = 0; i < 5; ++i) ch.lerp(c, B + 7 + 8 * i, B + 15 + 8 * i, 8, 9);
            ch.lerp(c, B + 47, B + 60, 13, 14);
        }
    }
}

// SAU: readings at B, B + 4, ..., B + 44; the last two samples head for the next sector's first.
void interpolate_mag_data_by_47_per_sector_sau(ChannelStore& st) {
    Channels ch(st);
    const std::int64_t N = ch.n();
    for (std::int64_t B = 0; B + 47 <= N; B += 47) {
        for (int c : kMag) {
            for (int i = 0; i < 11; ++i) ch.lerp(c, B + 4 * i, B + 4 * i + 4, 3, 5);
            ch.run(c, B + 44, B + 47, 2, 1, 4);
        }
        ch.copy_mag(B, B + 47);
    }
}

// ".orv" first generation: readings every 6 samples over the whole split.
void interpolate_mag_data_by_30_per_sector_orv(ChannelStore& st) {
    Channels ch(st);
    const std::int64_t N = ch.n();
    if (N < 7) return;
    for (int c : kMag) {
        for (std::int64_t s = 0; s < N - 13; s += 6) ch.lerp(c, s, s + 6, 5, 6);
        const std::int32_t tail = ch.v(c, N - 7);
        for (std::int64_t s = N - 6; s <= N - 2; ++s) ch.v(c, s) = tail;
    }
    ch.copy_mag(0, N);
}

// ".orv" second generation: magnetometer every 4 samples; pressure after samples 0 and 16 of
// each 28-sample block below 80 Hz, after sample 0 only at 80 Hz and above.
void interpolate_mag_data_by_28_per_sector_orv(ChannelStore& st, int global_sampling_freq) {
    Channels ch(st);
    const std::int64_t N = ch.n();
    for (int c : kMag)
        for (std::int64_t s = 0; s + 4 < N; s += 4) ch.lerp(c, s, s + 4, 3, 5);
    ch.copy_mag(0, N);
    const bool fast = global_sampling_freq >= 80;
    for (std::int64_t B = 0; B < N; B += 28) {
        for (int c : kTempPressure) {
            if (fast) {
                ch.lerp(c, B, B + 28, 27, 28);
            } else {
                ch.lerp(c, B, B + 16, 16, 17);
                ch.lerp(c, B + 16, B + 28, 12, 13);
            }
        }
    }
}

// ".ksa": magnetometer every 4 samples (quarter steps), the last samples of a sector toward the
// next sector's first in thirds; temperature and pressure every 8 samples (eighth steps).
void interpolate_mag_data_by_52_per_sector_ksorv(ChannelStore& st) {
    Channels ch(st);
    const std::int64_t N = ch.n();
    for (std::int64_t B = 0; B < N; B += 52) {
        for (int c : kMag) {
            for (int i = 0; i < 12; ++i) ch.run(c, B + 4 * i, B + 4 * i + 4, 3, 1, 4);
            ch.run(c, B + 48, B + 52, 3, 1, 3);
        }
        ch.copy_mag(B, B + 52);
        for (int c : kTempPressure) {
            for (int i = 0; i < 6; ++i) ch.run(c, B + 8 * i, B + 8 * i + 8, 7, 1, 8);
            ch.run(c, B + 48, B + 52, 3, 1, 4);
        }
    }
}

void interpolate_undersampled_channels(const DecodeConfig& cfg, ChannelStore& st) {
    if (!cfg.interpolate_incoming_data) return;
    switch (cfg.kind) {
        case DecoderKind::sector_40130404:
        case DecoderKind::twa: interpolate_mag_data_by_54_per_sector(st); break;
        case DecoderKind::sqa: interpolate_mag_data_by_52_per_sector(st); break;
        case DecoderKind::sau: interpolate_mag_data_by_47_per_sector_sau(st); break;
        case DecoderKind::family:
            if (cfg.family != nullptr && cfg.family->units.interpolate != nullptr) cfg.family->units.interpolate(cfg, st);
            break;
        default: break;
    }
}

void settle_mini_pressure_start(ChannelStore& st) {
    Channels ch(st);
    if (ch.n() <= 20) return;
    const std::int32_t v = ch.v(7, 20);
    for (int s = 0; s < 20; ++s) ch.v(7, s) = v;
}

}  // namespace vekt
