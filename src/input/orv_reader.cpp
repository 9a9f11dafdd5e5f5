/*
 * Turns a file of 256-byte blocks into channel samples and time stamps. The header pass reads the
 * first block into the shared input state and layout flags, walks the blocks once to add up their
 * samples and a second time to turn each sample's tick byte into clock time. The decoder takes one
 * block per call, picks the record layout from the first byte and the flags, and keeps only the
 * skip mark of a date block between calls. Sample counts and record strides appear both in the
 * tick walk and in the decoder; they must agree, or times and samples drift apart.
 */
#include "input/orv_reader.h"

#include <algorithm>
#include <array>

#include "input/decoder_common.h"
#include "input/header_internal.h"
#include "input/slow_sensor_interpolation.h"

namespace vekt {

using namespace detail;

namespace {

// ---- the header pass ----------------------------------------------------------------------

using header::Context;
using header::be16;

enum class OrvKind { FirstGeneration, Remag, AccOnly, MagWheel, Gen2, Gen2_865, Gen2_1000 };

// The first byte alone settles '=', and '9' looks only at the remag flag, so the rate and
// acceleration-only flags cannot change the layout of those blocks.
OrvKind orv_kind(const LayoutFlags& f, std::uint8_t block_type) {
    if (block_type == '=') return OrvKind::MagWheel;
    if (block_type == '9') return f.orvena_remag ? OrvKind::Remag : OrvKind::FirstGeneration;
    if (f.orvena20_acc_1000Hz) return OrvKind::Gen2_1000;
    if (f.orvena20_865Hz) return OrvKind::Gen2_865;
    if (f.orvena_acc_only) return OrvKind::AccOnly;
    return OrvKind::Gen2;
}

// The counts keep the records clear of the battery word at byte 254. The fullest mixed layout,
// Gen2, takes 28 x 7 + 7 x 6 + 2 x 6 = 250 bytes and ends at byte 251, just before the light word
// at 252.
int orv_samples(OrvKind k) {
    switch (k) {
        case OrvKind::FirstGeneration: return 30;
        case OrvKind::Remag: return 18;
        case OrvKind::AccOnly: return 35;
        case OrvKind::MagWheel: return 80;
        case OrvKind::Gen2: return 28;
        case OrvKind::Gen2_865: return 19;
        case OrvKind::Gen2_1000: return 36;
    }
    return 0;
}

// Offsets of the tick bytes of a data block, samples from byte 2.
int orv_ticks(OrvKind k, int rate, std::array<std::int16_t, 80>& ticks) {
    const int n = orv_samples(k);
    int p = 2;
    for (int s = 0; s < n; ++s) {
        switch (k) {
            case OrvKind::MagWheel:
                ticks[static_cast<std::size_t>(s)] = static_cast<std::int16_t>(p + 2);
                p += 3;
                break;
            case OrvKind::Remag:
            case OrvKind::Gen2_865:
                // Six bytes of acceleration, the tick, then six of magnetometer that the stride
                // has to pass.
                ticks[static_cast<std::size_t>(s)] = static_cast<std::int16_t>(p + 6);
                p += 13;
                break;
            case OrvKind::AccOnly:
            case OrvKind::Gen2_1000:
                ticks[static_cast<std::size_t>(s)] = static_cast<std::int16_t>(p + 6);
                p += 7;
                break;
            case OrvKind::FirstGeneration:
                ticks[static_cast<std::size_t>(s)] = static_cast<std::int16_t>(p + 6);
                // Samples 0, 6, 12, 18 and 24 are followed by six magnetometer bytes, so the ticks
                // sit at 8, 21, 28 and so on.
                p += 7 + (s % 6 == 0 ? 6 : 0);
                break;
            case OrvKind::Gen2:
                ticks[static_cast<std::size_t>(s)] = static_cast<std::int16_t>(p + 6);
                // Sample 0 is followed by a magnetometer and a pressure field, which puts the tick
                // of sample 1 at 2 + 7 + 6 + 6 + 6 = 27. The pressure field after sample 16 exists
                // only below 80 Hz.
                p += 7 + ((s % 4 == 0 && s <= 24) ? 6 : 0) + ((s == 0 || (s == 16 && rate < 80)) ? 6 : 0);
                break;
        }
    }
    return n;
}

std::int32_t sign_extend(std::int32_t v, int bits) {
    // Flipping the sign bit and subtracting it again extends the sign: for 12 bits 0xFFF becomes
    // 0x7FF - 0x800 = -1, while 0x7FF stays 2047. The value must have no bits set above the given
    // width.
    const std::int32_t m = 1 << (bits - 1);
    return (v ^ m) - m;
}

void read_orv_header(Context& cx, const std::uint8_t* h) {
    InputState& in = cx.in();
    LayoutFlags& f = cx.flags();
    static constexpr double ranges[4] = {0.000061, 0.000732, 0.000122, 0.000244};
    // The codes do not run in order of size: code 1 is the coarsest step. A code above 3 leaves
    // the coefficient as it was.
    if (h[0] < 4) in.g_range_coeff = ranges[h[0]];
    struct RateRow {
        int code, hz;
    };
    static constexpr RateRow rates[] = {{0, 10}, {1, 20}, {2, 40}, {4, 200}, {5, 865}, {6, 1000}};
    for (const RateRow& r : rates) {
        // A code without a row, such as 3, leaves the sampling rate unchanged.
        if (h[1] != r.code) continue;
        in.global_sampling_freq = r.hz;
        cx.shows.set_text(ctl::freq_det_val, int_text(r.hz));
    }
    if (h[1] == 5) f.orvena20_865Hz = true;
    if (h[1] == 6) f.orvena20_acc_1000Hz = true;
    if (h[4] == 'r') f.orvena_remag = true;
    if (h[4] == 'w') f.orvena_acc_only = true;
    // The time starts with the day, so h[8] goes into both the time and the date.
    in.start_time = {h[8], h[5], h[6], h[7]};
    in.start_date = {h[10] + 2000, h[9], h[8]};
    in.start_date_known = true;
    Dps310Coefficients& k = in.dps310;
    // c0 and c1 share byte 12: its high nibble ends c0 and its low nibble starts c1. Bytes 11 and
    // 12 of 0x0C and 0xF1 give c0 = 0x0CF = 207.
    k.c0 = sign_extend((h[11] << 4) | (h[12] >> 4), 12);
    k.c1 = sign_extend(((h[12] & 0x0F) << 8) | h[13], 12);
    k.c00 = sign_extend((h[14] << 12) | (h[15] << 4) | (h[16] >> 4), 20);
    k.c10 = sign_extend(((h[16] & 0x0F) << 16) | (h[17] << 8) | h[18], 20);
    // The cast to 16 bits restores the sign: 0xFFFE becomes -2.
    k.c01 = static_cast<std::int16_t>(be16(h + 19));
    k.c11 = static_cast<std::int16_t>(be16(h + 21));
    k.c20 = static_cast<std::int16_t>(be16(h + 23));
    k.c21 = static_cast<std::int16_t>(be16(h + 25));
    k.c30 = static_cast<std::int16_t>(be16(h + 27));
}

// ---- the blocks ---------------------------------------------------------------------------

// ".orv" battery: the logger's divider and offset, part of it in single precision as it computes it.
std::int32_t orv_battery(Unit u) {
    // The float literals keep this step in single precision; 611.5 then moves the rest to double.
    // A raw word of 1000 gives about 718.08 here and 728 in the end.
    const float part = static_cast<float>(bytes::be16(u, 254)) * 5.0f / 6.6f - 39.5f;
    return trunc_i32(part / 611.5 * 4096.0 / 6.6);
}

}  // namespace

// The sampleless ':', ';' and 255 blocks are accepted too, so they do not end the data early.
bool orv_block_continues(std::uint8_t first) {
    return first == '9' || first == ':' || first == ';' || first == '<' || first == '=' || first == 255;
}

// Needs two walks, because the time planes can be allocated only once the first walk has found the
// sample count.
void analyse_orv(header::Context& cx) {
    using namespace header;
    InputState& in = cx.in();
    LayoutFlags& f = cx.flags();
    const MappedFile& file = cx.file;
    if (!cx.holds(orv_block_bytes, "an orvena header block")) return;
    read_orv_header(cx, file.data());

    // Count the data blocks. A ';' block carries the date and is followed by one block that is
    // not data.
    std::int64_t sum = 0;
    int last_block = 0;
    std::int64_t off = orv_block_bytes;
    std::int64_t blocks = 0;
    while (file.has(off, orv_block_bytes)) {
        const std::uint8_t b = file.data()[off];
        if (!orv_block_continues(b)) break;
        if (b == ';') {
            const std::uint8_t* d = file.data() + off;
            cx.console("Date block: " + int_text(d[1]) + ":" + int_text(d[2]) + ":" + int_text(d[3]));
            // Both blocks are noted at the count of data blocks before them: a date block after
            // five data blocks adds 5 twice.
            in.non_data_units.insert(in.non_data_units.end(), 2, blocks);
            // Jumps over the following block without looking at its first byte, which would
            // otherwise be able to end the count.
            off += 2 * orv_block_bytes;
            continue;
        }
        // The header block does not set these two flags; they become known only when such a block
        // is met.
        if (b == '<') f.orvena2 = true;
        if (b == '=') f.orvena_magwheel = true;
        if (b == '9' || b == '<' || b == '=') {
            const int n = orv_samples(orv_kind(f, b));
            sum += n;
            last_block = n;
            if (++blocks % 50000 == 0) cx.progress(sum);
        } else {
            in.non_data_units.push_back(blocks);
        }
        off += orv_block_bytes;
        // Returning here leaves the sample count unset and the planes unallocated.
        if (blocks % 8192 == 0 && cx.stop_at(off)) return;
    }
    // The last data block is left out of the count, as the loader leaves it.
    cx.count = std::max<std::int64_t>(0, sum - last_block);
    // A file with a single data block ends here, since its only block is the one left out.
    if (cx.count == 0) return;
    if (!allocate_planes(cx, cx.count, 0, 0)) return;

    DayCounterInfo& d = cx.store.day_counter_info();
    PlaneClock clk;
    clk.keeps_calendar = true;
    clk.day = in.start_time.day;
    clk.hour = in.start_time.hour;
    clk.minute = in.start_time.minute;
    clk.second = in.start_time.second;
    clk.month = in.start_date.month;
    clk.year = in.start_date.year;
    // Starting from the header's second lets the first tick cross a minute: start second 58 and
    // first tick 2 move the clock on.
    int remembered = clk.second;
    std::array<std::int16_t, 80> ticks{};
    std::int64_t i = 0;
    off = orv_block_bytes;
    // Block types need no end check here: the count covers only blocks the first walk accepted, so
    // it runs out before the data does.
    while (i < cx.count && file.has(off, orv_block_bytes)) {
        const std::uint8_t* blk = file.data() + off;
        const std::uint8_t b = blk[0];
        if (b == ';') {
            off += 2 * orv_block_bytes;
            continue;
        }
        off += orv_block_bytes;
        if (b != '9' && b != '<' && b != '=') continue;
        const int n = orv_ticks(orv_kind(f, b), in.global_sampling_freq, ticks);
        for (int s = 0; s < n && i < cx.count; ++s, ++i) {
            const int tick = blk[ticks[static_cast<std::size_t>(s)]];
            // Ticks are seconds within the minute, so a smaller value than the last one, such as 0
            // after 59, means a new minute.
            if (tick < remembered) clk.next_minute();
            clk.second = tick;
            remembered = tick;
            put_plane_time(d, i, clk);
        }
    }
    // The clock now stands at the last counted sample.
    in.stop_time = {clk.day, clk.hour, clk.minute, clk.second};
    in.freq_ctr = in.global_sampling_freq;
}

// ".orv" blocks. Byte 0 tells the block: '9' first generation (or remag), '<' second generation,
// '=' mag wheel, ';' a date block (the block after it carries no samples either); the header
// block and anything else hold no samples. Samples start at byte 2.
std::int32_t translate_a_record_orv_file_method(const DecodeConfig& cfg, std::span<const std::uint8_t> u,
                                                ChannelStore& st, DecodeState& ds) {
    if (u.size() < static_cast<std::size_t>(orv_block_bytes)) return 0;
    // Tested before the type byte, because the block after a date block may begin with '9' or '<'
    // and would then be decoded as samples. Blocks must therefore arrive in file order with the
    // same state.
    if (ds.orv_skip_next_block) {
        ds.orv_skip_next_block = false;
        return 0;
    }
    const std::uint8_t type = u[0];
    if (type == ';') {
        ds.orv_skip_next_block = true;
        return 0;
    }
    const double div = acc_divisor(cfg);
    // The '<' layouts use this fixed scale; the '9' layouts take the range coefficient from the
    // header.
    constexpr double g2048 = 1.0 / 2048.0;
    const std::int32_t battery = orv_battery(u);
    // Stored only by the 30- and 28-sample layouts. With 36 samples the last record covers bytes
    // 247 to 253, so this word is not a light reading there.
    const std::int32_t light = bytes::be16(u, 252);
    UnitWriter w;
    std::size_t p = 2;
    // Acceleration BE16 Z, X, Y of the second-generation loggers.
    const auto acc_zxy = [&](int k, double g) {
        w.acc(k, acc_g(bytes::be16(u, p + 2), g, div), acc_g(bytes::be16(u, p + 4), g, div), acc_g(bytes::be16(u, p), g, div));
    };
    // Little-endian, unlike the acceleration of the same record. One reading is written to the
    // samples from 'from' up to but not including 'to'.
    const auto mag_le = [&](int from, int to) {
        w.mag(from, to, mag_gauss(bytes::le16(u, p), 2200.0), mag_gauss(bytes::le16(u, p + 2), 2200.0),
              mag_gauss(bytes::le16(u, p + 4), 2200.0));
    };

    // Without the flag from the header pass a '=' block falls through to the type test below and
    // yields nothing.
    if (type == '=' && cfg.orvena_magwheel) {
        if (!w.open(st, 80)) return 0;
        w.fill(ch::battery, 0, 80, battery);
        for (int k = 0; k < 80; ++k, p += 3) w.set(ch::analogue, k, bytes::be16(u, p));
        return w.finish();
    }
    if (type == '9' && cfg.orvena_remag) {
        if (!w.open(st, 18)) return 0;
        w.fill(ch::battery, 0, 18, battery);
        for (int k = 0; k < 18; ++k) {
            acc_zxy(k, cfg.g_range_coeff);
            p += 7;
            mag_le(k, k + 1);
            p += 6;
        }
        return w.finish();
    }
    if (type == '9') {  // first generation: 30 samples, magnetometer every sixth
        if (!w.open(st, 30)) return 0;
        w.fill(ch::battery, 0, 30, battery);
        w.fill(ch::light, 0, 30, light);
        for (int k = 0; k < 30; ++k) {
            // The byte orders are the reverse of the later layouts: acceleration is little-endian
            // in X, Y, Z order and the magnetometer big-endian.
            w.acc(k, acc_g(bytes::le16(u, p), cfg.g_range_coeff, div), acc_g(bytes::le16(u, p + 2), cfg.g_range_coeff, div),
                  acc_g(bytes::le16(u, p + 4), cfg.g_range_coeff, div));
            p += 7;
            if (k % 6 == 0) {
                // The reading is held until the next one: the one after sample 6 covers samples 6
                // to 11.
                w.mag(k, k + 6, mag_gauss(bytes::be16(u, p), 2200.0), mag_gauss(bytes::be16(u, p + 2), 2200.0),
                      mag_gauss(bytes::be16(u, p + 4), 2200.0));
                p += 6;
            }
        }
        return w.finish();
    }
    // Blocks of type ':' and 255 end here with no samples.
    if (type != '<') return 0;
    if (cfg.orvena_acc_only || cfg.orvena20_acc_1000Hz) {  // 35 or 36 samples of acceleration only
        const int n = cfg.orvena_acc_only ? 35 : 36;
        if (!w.open(st, n)) return 0;
        w.fill(ch::battery, 0, n, battery);
        for (int k = 0; k < n; ++k, p += 7) acc_zxy(k, g2048);
        return w.finish();
    }
    if (cfg.orvena20_865Hz) {
        if (!w.open(st, 19)) return 0;
        w.fill(ch::battery, 0, 19, battery);
        for (int k = 0; k < 19; ++k) {
            acc_zxy(k, g2048);
            p += 7;
            mag_le(k, k + 1);
            p += 6;
        }
        return w.finish();
    }
    // Second generation below 865 Hz: 28 samples, magnetometer every fourth, DPS310 after sample
    // 0 and, below 80 Hz, after sample 16.
    if (!w.open(st, 28)) return 0;
    w.fill(ch::battery, 0, 28, battery);
    w.fill(ch::light, 0, 28, light);
    // Must match the 80 Hz limit in orv_ticks; otherwise the ticks after sample 16 are read six
    // bytes off.
    const bool fast = cfg.global_sampling_freq >= 80;
    for (int k = 0; k < 28; ++k) {
        acc_zxy(k, g2048);
        p += 7;
        if (k % 4 == 0 && k <= 24) {
            mag_le(k, k + 4);
            p += 6;
        }
        if (k == 0 || (k == 16 && !fast)) {
            // Comes after the magnetometer field: for sample 0 that is bytes 9 to 14, then
            // pressure at 15 to 20.
            const PressureReading r = dps310_block(cfg.calibration.dps310, std::span<const std::uint8_t, 6>(u.data() + p, 6));
            // A reading lasts until the next one: samples 0 to 15 and 16 to 27 at low rates, the
            // whole block at 80 Hz and above.
            const int to = k == 16 ? 28 : (fast ? 28 : 16);
            w.pressure(k, to, r);
            p += 6;
        }
    }
    return w.finish();
}

// Relies on flags raised by the header pass, and each number must equal what the decoder opens for
// that layout.
int orv_samples_per_block(const DecodeConfig& cfg) {
    if (cfg.orvena_magwheel) return 80;
    if (cfg.orvena_remag) return 18;
    if (cfg.orvena_acc_only) return 35;
    if (cfg.orvena20_acc_1000Hz) return 36;
    if (cfg.orvena20_865Hz) return 19;
    return cfg.orvena2 ? 28 : 30;
}

// True from the decoding of a date block until the next decoder call, which clears the mark.
bool orv_block_passed_unchecked(const DecodeState& ds) { return ds.orv_skip_next_block; }

int orv_split_unit_samples(const LayoutFlags& f) {
    if (f.orvena20_acc_1000Hz) return 36;
    if (f.orvena20_865Hz) return 19;
    if (f.orvena_remag) return 18;
    return f.orvena2 ? 28 : 30;
}

bool orv_offers_interpolation(const DecodeConfig& cfg) {
    return !cfg.orvena2 || (!cfg.orvena20_865Hz && !cfg.orvena20_acc_1000Hz);
}

void interpolate_orv(const DecodeConfig& cfg, ChannelStore& st) {
    // The remag layout has a magnetometer reading for every sample and the other two have none, so
    // there are no gaps to fill.
    if (cfg.orvena_remag || cfg.orvena_acc_only || cfg.orvena_magwheel || !orv_offers_interpolation(cfg)) return;
    if (!cfg.orvena2) interpolate_mag_data_by_30_per_sector_orv(st);
    else interpolate_mag_data_by_28_per_sector_orv(st, cfg.global_sampling_freq);
}

}  // namespace vekt
