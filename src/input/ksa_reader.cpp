/*
 * Reads sector-based sensor recordings. The header pass takes the ranges and start time from the
 * front, walks the sectors once to count samples and again to fill the time planes; the decoder
 * turns one sector at a time into channel values. Both step through a sector with the same varying
 * record lengths, so a change to the layout has to be made in both.
 */
#include "input/ksa_reader.h"

#include <algorithm>

#include "input/decoder_common.h"
#include "input/header_internal.h"
#include "input/slow_sensor_interpolation.h"

namespace vekt {

using namespace detail;

bool ksa_sector_continues(std::uint8_t first) {
    return first == '9' || first == ':' || first == ';' || first == '<' || first == 255;
}

void analyse_ksa(header::Context& cx) {
    using namespace header;
    cx.flags().kitchen_sink = true;  // every KSA file carries the full sensor set
    InputState& in = cx.in();
    const MappedFile& file = cx.file;
    // 1031 bytes reach just past s2[6], the last header byte read below.
    if (!cx.holds(2 * ksa_sector_bytes + 7, "the header sectors of a KSA file")) return;
    const std::uint8_t* s1 = file.data() + ksa_sector_bytes;
    struct RangeRow {
        int g;
        double per_count;
    };
    static constexpr RangeRow ranges[] = {{16, 1.0 / 2048}, {8, 1.0 / 4096}, {4, 1.0 / 8192}, {2, 1.0 / 16384}};
    in.ksa_range_g = s1[11];
    for (const RangeRow& r : ranges) {
        if (s1[11] == r.g) in.g_range_coeff = r.per_count;
    }
    in.ksa_mag_range = s1[12];
    in.ksa_rate_code = s1[13];
    cx.console("Acc range --> " + int_text(s1[11]));
    cx.console("Mag range --> " + int_text(s1[12]));
    const std::uint8_t* s2 = file.data() + 2 * ksa_sector_bytes;
    in.start_time = {s2[4], s2[1], s2[2], s2[3]};
    in.start_date = {s2[6] + 2000, s2[5], s2[4]};
    in.start_date_known = true;

    std::int64_t sum = 0;
    std::int64_t off = 2 * ksa_sector_bytes;
    std::int64_t sectors = 0;
    while (file.has(off, ksa_sector_bytes)) {
        const std::uint8_t b = file.data()[off];
        if (!ksa_sector_continues(b)) break;
        if (b == ':') {
            sum += 52;
        } else {
            // sum / 52 is the number of data sectors so far: a date sector after two data sectors
            // is noted as 104 / 52 = 2.
            in.non_data_units.push_back(sum / 52);
        }
        if (b == ';') cx.console("Date sector " + int_text(sectors));
        off += ksa_sector_bytes;
        if (++sectors % 50000 == 0) cx.progress(sum);
        if (sectors % 4096 == 0 && cx.stop_at(off)) return;
    }
    // Three data sectors give 156 - 52 = 104 samples; a single one gives 0 and ends the pass.
    cx.count = std::max<std::int64_t>(0, sum - 52);
    if (cx.count == 0) return;
    if (!allocate_planes(cx, cx.count, 0, 0)) return;

    DayCounterInfo& d = cx.store.day_counter_info();
    PlaneClock clk;
    clk.keeps_calendar = true;
    std::int64_t i = 0;
    off = 2 * ksa_sector_bytes;
    // No end-of-data test is needed here: the count is one data sector short of what the first
    // walk met, so i reaches it before that walk's end point.
    while (i < cx.count && file.has(off, ksa_sector_bytes)) {
        const std::uint8_t* s = file.data() + off;
        off += ksa_sector_bytes;
        if (s[0] != ':') continue;
        // Every data sector restarts the clock from its own time and date.
        clk.hour = s[1];
        clk.minute = s[2];
        clk.second = s[3];
        clk.day = s[4];
        clk.month = s[5];
        clk.year = s[6] + 2000;
        int remembered = clk.second;
        int p = 8;
        for (int k = 0; k < 52 && i < cx.count; ++k, ++i) {
            const int tick = s[p + 6];
            // Seven bytes of acceleration and tick, 6 more for the magnetometer and 6 more for
            // temperature and pressure: 19 at k = 0, 13 at k = 4, 7 for the others in a cycle.
            p += 7 + (k % 4 == 0 ? 6 : 0) + (k % 8 == 0 ? 6 : 0);
            // Ticks are seconds, so a smaller one than before, such as 0 after 59, means a new
            // minute began; equal ticks share a second.
            if (tick < remembered) clk.next_minute();
            clk.second = tick;
            remembered = tick;
            put_plane_time(d, i, clk);
        }
    }
    in.stop_time = {clk.day, clk.hour, clk.minute, clk.second};
}

// ".ksa": data sectors begin with ':'; 52 samples from byte 8, each acceleration (BE16, X and Y
// negated, 1/2048 g per count) and tick; in every 8-sample cycle the magnetometer follows samples
// 0 and 4 and temperature and pressure follow sample 0. The samples end at byte 492; the battery
// word sits in the spare bytes 510-511 (bytes 254-255, where the block files keep it, lie inside
// the samples of this layout).
std::int32_t translate_a_record_ksorv_file_method(const DecodeConfig& cfg, std::span<const std::uint8_t> u,
                                                  ChannelStore& st, DecodeState& ds) {
    if (u.size() < static_cast<std::size_t>(ksa_sector_bytes)) return 0;
    if (u[0] != ':') {
        ++ds.ksa_transfer_sectors;  // a transfer sector: no samples
        return 0;
    }
    UnitWriter w;
    if (!w.open(st, 52)) return 0;
    const double div = acc_divisor(cfg);
    constexpr double g = 1.0 / 2048.0;
    w.fill(ch::battery, 0, 52, trunc_i32(bytes::ube16(u, 510) * 0.60606 * 3.3 / 2.2));
    std::size_t p = 8;
    for (int k = 0; k < 52; ++k) {
        w.acc(k, -acc_g(bytes::be16(u, p), g, div), -acc_g(bytes::be16(u, p + 2), g, div), acc_g(bytes::be16(u, p + 4), g, div));
        p += 7;
        if (k % 4 == 0) {
            // These words are little-endian, unlike the acceleration, and the first is Y, scaled
            // with the opposite sign to X and Z.
            const std::int32_t my = mag_gauss(bytes::le16(u, p), -2200.0);
            const std::int32_t mx = mag_gauss(bytes::le16(u, p + 2), 2200.0);
            const std::int32_t mz = mag_gauss(bytes::le16(u, p + 4), 2200.0);
            w.mag(k, k + 4, mx, my, mz);
            p += 6;
        }
        // Has to follow the magnetometer block: at k = 0 both groups are present, and p must
        // already be past the magnetometer.
        if (k % 8 == 0) {
            const std::int32_t t = trunc_i32(bytes::sle24(u, p) / 65536.0 * 100.0);
            const std::int32_t pr = trunc_i32(bytes::ule24(u, p + 3) / 64.0 * 1000.0);
            w.fill(ch::temperature, k, k + 8, t);
            w.fill(ch::pressure, k, k + 8, pr);
            p += 6;
        }
    }
    return w.finish();
}

// The flags are not consulted, since a data sector holds 52 samples whatever they say.
int ksa_split_unit_samples(const LayoutFlags&) { return ksa_sector_samples; }

void interpolate_ksa(const DecodeConfig&, ChannelStore& st) { interpolate_mag_data_by_52_per_sector_ksorv(st); }

}  // namespace vekt
