// The header pass over ".ksa" files (512-byte sectors).
#include <algorithm>
#include <array>
#include <cstring>

#include "input/header_internal.h"

namespace vekt::header {

namespace {

// Walks the 512-byte sectors of a KSA file twice, starting at the third. The first walk counts 52
// samples for each ':' sector and notes where the others fall, which settles the sample count and
// so the size of the planes. The second walk turns the clock and tick bytes of the ':' sectors
// into one time per sample, until that count is reached.
constexpr std::int64_t ksa_sector = 512;

bool ksa_continues(std::uint8_t b) { return b == '9' || b == ':' || b == ';' || b == '<' || b == 255; }

}  // namespace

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
            // Stored as the number of data sectors before this one: after three of them, 156 / 52
            // = 3.
            in.non_data_units.push_back(sum / 52);
        }
        if (b == ';') cx.console("Date sector " + to_text(sectors));
        off += ksa_sector;
        if (++sectors % 50000 == 0) cx.progress(sum);
        if (sectors % 4096 == 0 && cx.stop_at(off)) return;
    }
    // One data sector's worth is held back: three sectors give 156 - 52 = 104 samples, and a
    // single one gives 0.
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
            // The tick is byte 6 of each record; extra bytes follow it, so records take 19 bytes
            // at k = 0, 13 at k = 4 and 7 at k = 1. All 52 take 484 bytes, which with the 8 header
            // bytes stays inside the sector.
            p += 7 + (k % 4 == 0 ? 6 : 0) + (k % 8 == 0 ? 6 : 0);
            // A tick below the previous one, such as 0 after 59, means a new minute began.
            if (tick < remembered) clk.next_minute();
            clk.second = tick;
            remembered = tick;
            put_plane_time(d, i, clk);
        }
    }
    in.stop_time = {clk.day, clk.hour, clk.minute, clk.second};
}

}  // namespace vekt::header
