// The record layout: one sample per record of `byte_length` bytes, fields set by the header
// letters, the time in the three bytes before the end marker; and the dispatch by decoder kind.
#include <algorithm>
#include <cmath>

#include "input/decoder_common.h"
#include "input/decoders.h"
#include "input/file_families.h"

namespace vekt {

using namespace detail;

namespace {

// Fix indexes sorted by their time of day, built once per load for the GPS marks.
void build_gps_index(const DecodeConfig& cfg, DecodeState& ds) {
    // Set up front, so gps_marks builds the order once and then reuses it. The order holds indexes
    // into gps_accum_time, so that table must keep its size and contents for the rest of the load.
    ds.gps_fix_index_built = true;
    const auto& t = cfg.gps_fixes.gps_accum_time;
    ds.gps_fix_order.resize(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) ds.gps_fix_order[i] = static_cast<std::int32_t>(i);
    // Stable, so fixes with the same time of day stay in table order and gps_marks meets them in
    // that order.
    std::stable_sort(ds.gps_fix_order.begin(), ds.gps_fix_order.end(),
                     [&](std::int32_t a, std::int32_t b) { return t[a] < t[b]; });
}

// Writes the GPS channels of the record's single sample. A binary search over the sorted order
// finds the fixes whose time equals the record's second of day; the running counter in ds then
// picks the distance and time step, so the result depends on records arriving in sequence.
void gps_marks(const DecodeConfig& cfg, DecodeState& ds, UnitWriter& w, std::int32_t seconds_of_day) {
    std::int32_t fix = 0;
    if (cfg.gps && !cfg.skip_gps_sync && !cfg.gps_fixes.gps_accum_time.empty()) {
        if (!ds.gps_fix_index_built) build_gps_index(cfg, ds);
        const auto& t = cfg.gps_fixes.gps_accum_time;
        // The comparison is exact: a record at 01:01:01 gives 3661 and matches a fix time of
        // 3661.0, but not 3661.5.
        const double key = seconds_of_day;
        auto it = std::lower_bound(ds.gps_fix_order.begin(), ds.gps_fix_order.end(), key,
                                   [&](std::int32_t i, double v) { return t[i] < v; });
        for (; it != ds.gps_fix_order.end() && t[*it] == key; ++it) {
            fix = 4095;
            // Several records can fall in the same second. Each gets the 4095 mark, but the
            // counter rises only for the first, because the fix time is remembered across calls.
            // Repeated fixes with one time also count once.
            if (t[*it] != ds.last_gps_fix_time) {
                ++ds.gps_coord_counter;
                ds.last_gps_fix_time = t[*it];
            }
        }
    }
    std::int32_t dist = 0, step = 0, speed = 0;
    const std::int64_t i = static_cast<std::int64_t>(ds.gps_coord_counter) - 1;  // fix numbers count from 1
    // Both tables are checked because either may be shorter than the fix count; beyond their end
    // the three values stay 0.
    if (fix == 4095 && i >= 0 && i < static_cast<std::int64_t>(cfg.gps_fixes.gps_dist.size()) &&
        i < static_cast<std::int64_t>(cfg.gps_fixes.gps_time_diff.size())) {
        const double d = cfg.gps_fixes.gps_dist[static_cast<std::size_t>(i)];
        const double dt = cfg.gps_fixes.gps_time_diff[static_cast<std::size_t>(i)];
        dist = trunc_i32(d * 4096000.0);
        step = trunc_i32(dt);
        // With d = 0.5 and dt = 2 this gives a distance of 2048000, a step of 2 and a speed of
        // 1024000. A zero time step gives speed 0 instead of a division by zero.
        speed = dt != 0.0 ? trunc_i32(d / dt * 4096000.0) : 0;
    }
    // Written for every record, with or without a fix. Between fixes the mark and the three
    // derived values are 0, while the fix number keeps its last count.
    w.set(ch::gps_fix, 0, fix);
    w.set(ch::gps_fix_number, 0, ds.gps_coord_counter);
    w.set(ch::gps_distance, 0, dist);
    w.set(ch::gps_time_step, 0, step);
    w.set(ch::gps_speed, 0, speed);
    w.set(ch::gps_aux, 0, 0);
}

std::int32_t magnitude4096(double x, double y, double z) { return trunc_i32(std::sqrt(x * x + y * y + z * z) * 4096.0); }

}  // namespace

// Fields in order after the marker byte: acceleration 6, fly-wire pair before the magnetometer
// 12 ("WP"), magnetometer 6, fly-wire pair after it 12 ("WR"), temperature 2 (not with a Keller
// sensor), pressure 4 (Keller: pressure and temperature words, 4 with a speed magnetometer,
// else 6), speed magnetometer 6, analogue 2 (not with a speed magnetometer). The time is always
// the three bytes before the end marker; a field that would reach into them is not read.
std::int32_t translate_a_record_and_store(const DecodeConfig& cfg, UnitBytes r, ChannelStore& st, DecodeState& ds) {
    const int len = cfg.byte_length;
    // Five bytes are the marker, three time bytes and the end marker. A shorter length would make
    // the unsigned subtraction below wrap or put the time over the marker.
    if (len < 5 || r.size() < static_cast<std::size_t>(len)) return 0;
    UnitWriter w;
    if (!w.open(st, 1)) return 0;
    const std::size_t end = static_cast<std::size_t>(len) - 4;  // first time byte
    std::size_t p = 1;
    // For a 25-byte record the time starts at 21, so a 6-byte field fits at 15 but not at 16. A
    // field that does not fit leaves p where it is, so a shorter field later in the order may
    // still be read from there.
    const auto fits = [&](std::size_t n) { return p + n <= end; };

    if (cfg.acc && fits(6)) {
        for (int a = 0; a < 3; ++a) {
            // The 16-bit form maps 256 counts to 4096. The 12-bit form uses the configured
            // coefficient with a fixed divisor of 1.0, so the user's divisor has no effect on
            // records.
            const std::int32_t v = cfg.issue3b ? acc_g(bytes::le12(r, p + 2 * a), cfg.g_range_coeff, 1.0)
                                               : bytes::le16(r, p + 2 * a) * 16;
            w.set(ch::acc_x + a, 0, v);
            w.set(ch::acc_decoded_x + a, 0, v);
        }
        p += 6;
    }
    // Shared by both possible positions of the fly-wire block; fire_wire_tp selects one of them.
    // It captures p by reference, so the fields that follow start after the block. Each value goes
    // to the channel and to its copy six channels further on.
    const auto flywire = [&]() {
        if (!fits(12)) return;
        for (int a = 0; a < 6; ++a) {
            const std::int32_t v = bytes::be16(r, p + 2 * a);  // 1/4096 g per count
            w.set(ch::flywire + a, 0, v);
            w.set(ch::flywire + 6 + a, 0, v);
        }
        p += 12;
    };
    if (cfg.fly_wire_loaded && cfg.fire_wire_tp) flywire();
    if (cfg.mag && fits(6)) {
        // The words arrive as X, Z, Y, and Z has its own divisor with issue3b: raw 1100 on X and
        // raw 980 on Z both give 4096.
        const double dx = cfg.issue3b ? 1100.0 : 1370.0, dz = cfg.issue3b ? 980.0 : 1370.0;
        const double gx = bytes::be16(r, p) / dx, gz = bytes::be16(r, p + 2) / dz, gy = bytes::be16(r, p + 4) / dx;
        w.mag(0, 1, trunc_i32(gx * 4096.0), trunc_i32(gy * 4096.0), trunc_i32(gz * 4096.0));
        w.set(ch::mag_vec_sum, 0, magnitude4096(gx, gy, gz));
        p += 6;
    }
    if (cfg.fly_wire_loaded && !cfg.fire_wire_tp) flywire();

    // The BMP085 pressure formula needs the intermediate value b5 from the temperature step, so
    // temperature must be handled first. If it was not read, pressure is called with b5 = 0 and
    // bmp_ok false.
    std::int64_t b5 = 0;
    bool bmp_ok = false;
    if (cfg.tmp && !cfg.keller && fits(2)) {
        const auto word = static_cast<std::uint16_t>(bytes::ube16(r, p));
        w.set(ch::temperature, 0,
              cfg.calc_pressure_on_load ? bmp085_temperature(cfg.calibration.bmp085, word, b5, bmp_ok)
                                        : sat_i32(static_cast<std::int64_t>(bytes::be16(r, p)) * 10));
        p += 2;
    }
    if (cfg.prs) {
        if (!cfg.keller && fits(4)) {
            // Raw readings use the first two of the four bytes. Otherwise the first byte is
            // skipped and a 24-bit value is scaled: 100000 becomes 100000000. The largest,
            // 16777215, would overflow 32 bits, hence the 64-bit product and saturation.
            w.set(ch::pressure, 0,
                  cfg.calc_pressure_on_load
                      ? bmp085_pressure(cfg.calibration.bmp085, static_cast<std::uint16_t>(bytes::ube16(r, p)), b5, bmp_ok)
                      : sat_i32(static_cast<std::int64_t>(bytes::ube24(r, p + 1)) * 1000));
            p += 4;
        } else if (cfg.keller && fits(4)) {
            const PressureReading kr = keller_block(r, p, cfg.keller_sensor_range);
            w.set(ch::pressure, 0, kr.pressure);
            w.set(ch::temperature, 0, kr.temperature);
            // Only four bytes are read, and only four are tested by fits. The 6-byte step may
            // therefore carry p up to two bytes past the time's start; the later fits checks then
            // fail and nothing more is read before the time.
            p += cfg.mag_speed_sensor ? 4 : 6;
        }
    }
    if (cfg.mag_speed_sensor && fits(6)) {
        double v[3];
        for (int a = 0; a < 3; ++a) {
            v[a] = bytes::be16(r, p + 2 * a) * 10.0 / 4096.0;
            w.set(ch::speed_mag_x + a, 0, trunc_i32(v[a] * 4096.0));
        }
        w.set(ch::speed_mag_magnitude, 0, magnitude4096(v[0], v[1], v[2]));
        p += 6;
    }
    if (cfg.anlg && !cfg.mag_speed_sensor && fits(2)) {
        if (cfg.f60) {
            w.set(ch::battery, 0, bytes::be16(r, p));
            w.set(ch::analogue, 0, 0);
        } else {
            w.set(ch::analogue, 0, bytes::be16(r, p));
        }
        p += 2;
    }
    // Stored as second, minute, hour: bytes 3, 2, 1 give 3723 seconds of day.
    const std::int32_t second = r[end], minute = r[end + 1], hour = r[end + 2];
    const std::int32_t sod = hour * 3600 + minute * 60 + second;
    w.set(ch::second, 0, second);
    w.set(ch::minute, 0, minute);
    w.set(ch::hour, 0, hour);
    w.set(ch::seconds_of_day, 0, sod);
    gps_marks(cfg, ds, w, sod);
    return w.finish();
}

// Works backwards from the cursor, so it must run after the sector's records have been decoded and
// before those of the next sector.
void get_and_store_light_battery_levels(const DecodeConfig& cfg, UnitBytes rest, ChannelStore& st, DecodeState& ds) {
    if (!cfg.issue3b) return;
    const bool first = ds.record_sectors_seen == 0;
    ++ds.record_sectors_seen;
    if (first) return;
    struct Row {
        int byte_length, records;
        std::size_t battery, light;  // offsets of the BE16 words; SIZE_MAX: single bytes x 16 at 0 and 1
    };
    static constexpr std::size_t kBytes = static_cast<std::size_t>(-1);
    // The offsets count from the end of the records. With 25-byte records, 20 take 500 of 512
    // bytes and leave 12, so words at 8 and 10 are the sector's last four bytes.
    static constexpr Row kRows[] = {{25, 20, 8, 10}, {19, 26, 14, 16}, {13, 39, 0, 2}, {17, 30, kBytes, kBytes}};
    Row row{};
    if (cfg.byte_length == 27 && cfg.mag_speed_sensor) row = {27, 18, 22, 24};
    for (const Row& r : kRows)
        if (r.byte_length == cfg.byte_length) row = r;
    // A record length without a row leaves the zeroed default, and no channel is touched.
    if (row.records == 0) return;
    std::int32_t battery = 0, light = 0;
    if (row.battery == kBytes) {
        if (rest.size() < 2) return;
        battery = rest[0] * 16;
        light = rest[1] * 16;
    } else {
        if (rest.size() < std::max(row.battery, row.light) + 2) return;
        battery = bytes::be16(rest, row.battery);
        light = bytes::be16(rest, row.light);
    }
    // These writes bypass UnitWriter, which only reaches samples from the cursor onwards, so its
    // checks on the store are repeated here.
    const std::int64_t te = st.target_events;
    if (te <= 0 || te > st.capacity_per_channel || static_cast<std::int64_t>(st.graph_data.size()) < te * number_of_channels)
        return;
    const std::int64_t cur = st.ctr_1000000;
    if (cur >= te - 1) return;  // the cursor at the last sample of the split
    // Clamped for a split that began partway through a sector: with the cursor at 12 and 20
    // records per sector, samples 0 to 11 are written.
    const std::int64_t from = std::max<std::int64_t>(0, cur - row.records);
    for (std::int64_t i = from; i < cur && i < te; ++i) {
        st.graph_data[static_cast<std::size_t>(ch::battery * te + i)] = battery;
        st.graph_data[static_cast<std::size_t>(ch::light * te + i)] = light;
    }
}

// Sector kinds share the default of 512, so a new kind with another unit size needs its own case.
// 0 means there is no unit to decode.
int decoder_unit_bytes(const DecodeConfig& cfg) {
    switch (cfg.kind) {
        case DecoderKind::none: return 0;
        case DecoderKind::record: return cfg.byte_length;
        case DecoderKind::family: return cfg.family != nullptr ? cfg.family->units.unit_bytes : 0;
        default: return 512;
    }
}

// Upper bounds, which must agree with the count each decoder passes to UnitWriter::open; a unit
// cut by the end of the split yields fewer samples.
int decoder_samples_per_unit(const DecodeConfig& cfg) {
    switch (cfg.kind) {
        case DecoderKind::none: return 0;
        case DecoderKind::record: return 1;
        case DecoderKind::sector_40130404:
        case DecoderKind::twa: return 54;
        case DecoderKind::sqa: return 52;
        case DecoderKind::rwl: return 37;
        case DecoderKind::dual_keller: return cfg.dual_keller_mag_acc ? 23 : 55;
        case DecoderKind::flywire2: return 23;
        case DecoderKind::gb32:
        case DecoderKind::gb32_pebble:
        case DecoderKind::swe: return 38;
        case DecoderKind::sau: return 47;
        case DecoderKind::trb: return 43;
        case DecoderKind::family: return cfg.family != nullptr ? cfg.family->units.samples_per_unit(cfg) : 0;
    }
    return 0;
}

using DecoderFn = std::int32_t (*)(const DecodeConfig&, UnitBytes, ChannelStore&, DecodeState&);

std::int32_t decode_unit(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st, DecodeState& ds) {
    static constexpr DecoderFn kTable[] = {
        nullptr,
        translate_a_record_and_store,
        translate_a_record_calc_pressure_mag_on_load_method,
        translate_a_record_pebble_acc_mag_temp_pressure_40130404_method,
        translate_a_record_graphene_bendy_calc_pressure_on_load_method,
        translate_a_record_calc_pressure_on_load_method,
        translate_a_record_dual_keller_load_method,
        translate_a_record_structure_type_new_flywire_2_method,
        translate_a_record_acc_mag_32gb_method,
        translate_a_record_acc_mag_32gb_pebble_method,
        translate_a_record_structure_type_SAU_method,
        translate_a_record_structure_type_SWE_method,
        translate_a_record_tobrey_method,
    };
    // This checks the table's length, not its order. Rows are picked by the numeric value of
    // DecoderKind, so two swapped rows would still compile and run the wrong decoder.
    static_assert(std::size(kTable) == static_cast<std::size_t>(DecoderKind::family));
    if (cfg.kind == DecoderKind::family) {
        const FileFamily* f = cfg.family;
        return f != nullptr && f->units.decode != nullptr ? f->units.decode(cfg, u, st, ds) : 0;
    }
    const auto i = static_cast<std::size_t>(cfg.kind);
    if (i >= std::size(kTable) || kTable[i] == nullptr) return 0;
    return kTable[i](cfg, u, st, ds);
}

// Must run before the split's units are decoded, since it would erase battery and light values
// already written. Each channel is one contiguous run of target_events values.
void clear_battery_and_light_channels(ChannelStore& st) {
    const std::int64_t te = st.target_events;
    if (te <= 0 || static_cast<std::int64_t>(st.graph_data.size()) < te * number_of_channels) return;
    std::fill_n(st.graph_data.begin() + ch::battery * te, te, 0);
    std::fill_n(st.graph_data.begin() + ch::light * te, te, 0);
}

}  // namespace vekt
