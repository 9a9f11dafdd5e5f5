// The header pass over the block files: ".orv" (256-byte blocks) and ".ksa" (512-byte sectors).
#include <algorithm>
#include <array>
#include <cstring>

#include "input/header_internal.h"

namespace vekt::header {

namespace {

constexpr std::int64_t orv_block = 256;
constexpr std::int64_t ksa_sector = 512;

// ---- ".orv" -------------------------------------------------------------------------------

enum class OrvKind { FirstGeneration, Remag, AccOnly, MagWheel, Gen2, Gen2_865, Gen2_1000 };

OrvKind orv_kind(const LayoutFlags& f, std::uint8_t block_type) {
    if (block_type == '=') return OrvKind::MagWheel;
    if (block_type == '9') return f.orvena_remag ? OrvKind::Remag : OrvKind::FirstGeneration;
    if (f.orvena20_acc_1000Hz) return OrvKind::Gen2_1000;
    if (f.orvena20_865Hz) return OrvKind::Gen2_865;
    if (f.orvena_acc_only) return OrvKind::AccOnly;
    return OrvKind::Gen2;
}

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
                p += 7 + (s % 6 == 0 ? 6 : 0);
                break;
            case OrvKind::Gen2:
                ticks[static_cast<std::size_t>(s)] = static_cast<std::int16_t>(p + 6);
                p += 7 + ((s % 4 == 0 && s <= 24) ? 6 : 0) + ((s == 0 || (s == 16 && rate < 80)) ? 6 : 0);
                break;
        }
    }
    return n;
}

std::int32_t sign_extend(std::int32_t v, int bits) {
    const std::int32_t m = 1 << (bits - 1);
    return (v ^ m) - m;
}

void read_orv_header(Context& cx, const std::uint8_t* h) {
    InputState& in = cx.in();
    LayoutFlags& f = cx.flags();
    static constexpr double ranges[4] = {0.000061, 0.000732, 0.000122, 0.000244};
    if (h[0] < 4) in.g_range_coeff = ranges[h[0]];
    struct RateRow {
        int code, hz;
    };
    static constexpr RateRow rates[] = {{0, 10}, {1, 20}, {2, 40}, {4, 200}, {5, 865}, {6, 1000}};
    for (const RateRow& r : rates) {
        if (h[1] != r.code) continue;
        in.global_sampling_freq = r.hz;
        cx.shows.set_text(ctl::freq_det_val, to_text(r.hz));
    }
    if (h[1] == 5) f.orvena20_865Hz = true;
    if (h[1] == 6) f.orvena20_acc_1000Hz = true;
    if (h[4] == 'r') f.orvena_remag = true;
    if (h[4] == 'w') f.orvena_acc_only = true;
    in.start_time = {h[8], h[5], h[6], h[7]};
    in.start_date = {h[10] + 2000, h[9], h[8]};
    in.start_date_known = true;
    Dps310Coefficients& k = in.dps310;
    k.c0 = sign_extend((h[11] << 4) | (h[12] >> 4), 12);
    k.c1 = sign_extend(((h[12] & 0x0F) << 8) | h[13], 12);
    k.c00 = sign_extend((h[14] << 12) | (h[15] << 4) | (h[16] >> 4), 20);
    k.c10 = sign_extend(((h[16] & 0x0F) << 16) | (h[17] << 8) | h[18], 20);
    k.c01 = static_cast<std::int16_t>(be16(h + 19));
    k.c11 = static_cast<std::int16_t>(be16(h + 21));
    k.c20 = static_cast<std::int16_t>(be16(h + 23));
    k.c21 = static_cast<std::int16_t>(be16(h + 25));
    k.c30 = static_cast<std::int16_t>(be16(h + 27));
}

bool orv_continues(std::uint8_t b) { return b == '9' || b == ':' || b == ';' || b == '<' || b == '=' || b == 255; }
bool ksa_continues(std::uint8_t b) { return b == '9' || b == ':' || b == ';' || b == '<' || b == 255; }

}  // namespace

void analyse_orv(Context& cx) {
    InputState& in = cx.in();
    LayoutFlags& f = cx.flags();
    const MappedFile& file = cx.file;
    if (!cx.holds(orv_block, "an orvena header block")) return;
    read_orv_header(cx, file.data());

    // Count the data blocks. A ';' block carries the date and is followed by one block that is
    // not data.
    std::int64_t sum = 0;
    int last_block = 0;
    std::int64_t off = orv_block;
    std::int64_t blocks = 0;
    while (file.has(off, orv_block)) {
        const std::uint8_t b = file.data()[off];
        if (!orv_continues(b)) break;
        if (b == ';') {
            const std::uint8_t* d = file.data() + off;
            cx.console("Date block: " + to_text(d[1]) + ":" + to_text(d[2]) + ":" + to_text(d[3]));
            in.non_data_units.insert(in.non_data_units.end(), 2, blocks);
            off += 2 * orv_block;
            continue;
        }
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
        off += orv_block;
        if (blocks % 8192 == 0 && cx.stop_at(off)) return;
    }
    // The last data block is left out of the count, as the loader leaves it.
    cx.count = std::max<std::int64_t>(0, sum - last_block);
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
    int remembered = clk.second;
    std::array<std::int16_t, 80> ticks{};
    std::int64_t i = 0;
    off = orv_block;
    while (i < cx.count && file.has(off, orv_block)) {
        const std::uint8_t* blk = file.data() + off;
        const std::uint8_t b = blk[0];
        if (b == ';') {
            off += 2 * orv_block;
            continue;
        }
        off += orv_block;
        if (b != '9' && b != '<' && b != '=') continue;
        const int n = orv_ticks(orv_kind(f, b), in.global_sampling_freq, ticks);
        for (int s = 0; s < n && i < cx.count; ++s, ++i) {
            const int tick = blk[ticks[static_cast<std::size_t>(s)]];
            if (tick < remembered) clk.next_minute();
            clk.second = tick;
            remembered = tick;
            put_plane_time(d, i, clk);
        }
    }
    in.stop_time = {clk.day, clk.hour, clk.minute, clk.second};
    in.freq_ctr = in.global_sampling_freq;
}

void analyse_ksa(Context& cx) {
    cx.flags().kitchen_sink = true;  // every KSA file carries the full sensor set
    InputState& in = cx.in();
    const MappedFile& file = cx.file;
    if (!cx.holds(2 * ksa_sector + 7, "the header sectors of a KSA file")) return;
    const std::uint8_t* s1 = file.data() + ksa_sector;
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
    cx.console("Acc range --> " + to_text(s1[11]));
    cx.console("Mag range --> " + to_text(s1[12]));
    const std::uint8_t* s2 = file.data() + 2 * ksa_sector;
    in.start_time = {s2[4], s2[1], s2[2], s2[3]};
    in.start_date = {s2[6] + 2000, s2[5], s2[4]};
    in.start_date_known = true;

    std::int64_t sum = 0;
    std::int64_t off = 2 * ksa_sector;
    std::int64_t sectors = 0;
    while (file.has(off, ksa_sector)) {
        const std::uint8_t b = file.data()[off];
        if (!ksa_continues(b)) break;
        if (b == ':') {
            sum += 52;
        } else {
            in.non_data_units.push_back(sum / 52);
        }
        if (b == ';') cx.console("Date sector " + to_text(sectors));
        off += ksa_sector;
        if (++sectors % 50000 == 0) cx.progress(sum);
        if (sectors % 4096 == 0 && cx.stop_at(off)) return;
    }
    cx.count = std::max<std::int64_t>(0, sum - 52);
    if (cx.count == 0) return;
    if (!allocate_planes(cx, cx.count, 0, 0)) return;

    DayCounterInfo& d = cx.store.day_counter_info();
    PlaneClock clk;
    clk.keeps_calendar = true;
    std::int64_t i = 0;
    off = 2 * ksa_sector;
    while (i < cx.count && file.has(off, ksa_sector)) {
        const std::uint8_t* s = file.data() + off;
        off += ksa_sector;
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
            p += 7 + (k % 4 == 0 ? 6 : 0) + (k % 8 == 0 ? 6 : 0);
            if (tick < remembered) clk.next_minute();
            clk.second = tick;
            remembered = tick;
            put_plane_time(d, i, clk);
        }
    }
    in.stop_time = {clk.day, clk.hour, clk.minute, clk.second};
}

}  // namespace vekt::header
