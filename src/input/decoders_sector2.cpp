// Sector layouts without the 40:13:4:4 pressure cycle: dual Keller (DKL, DKA), FW2, the 32 GB
// card layouts (SPA), SAU, SWE and TRB.
#include <cmath>

#include "input/decoder_common.h"
#include "input/decoders.h"

namespace vekt {

using namespace detail;

namespace {

// 38 samples of 13 bytes: acceleration at 0, the magnetometer at `mag_at`.
std::int32_t decode_acc_mag_38(const DecodeConfig& cfg, Unit u, ChannelStore& st, DecodeState& ds, std::size_t mag_at,
                               double channel_per_gauss) {
    if (u.size() < 512) return 0;
    UnitWriter w;
    if (!w.open(st, 38)) return 0;
    write_sector_header(w, read_sector_header(cfg, u, st, ds, true));
    std::size_t p = 12;
    for (int k = 0; k < 38; ++k, p += 13) {
        acc_le12(w, k, u, p, cfg.g_range_coeff, 1.0);
        const MagXYZ m = mag_xzy(u, p + mag_at, channel_per_gauss);
        w.mag(k, k + 1, m.x, m.y, m.z);
    }
    return w.finish();
}

}  // namespace

// DKL: 13-byte header, 55 samples of two Keller sensors; DKA: 23 samples that also carry
// acceleration and magnetometer. Battery and light are 0 in both.
std::int32_t translate_a_record_dual_keller_load_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st,
                                                        DecodeState& ds) {
    if (u.size() < 512) return 0;
    const bool with_motion = cfg.dual_keller_mag_acc;
    const int n = with_motion ? 23 : 55;
    UnitWriter w;
    if (!w.open(st, n)) return 0;
    SectorHeader h = read_sector_header(cfg, u, st, ds, true);
    h.battery = h.light = 0;
    write_sector_header(w, h);
    const double div = acc_divisor(cfg);
    std::size_t p = 13;
    for (int k = 0; k < w.fit(); ++k) {
        if (with_motion) {
            acc_le12(w, k, u, p, cfg.g_range_coeff, div);
            const MagXYZ m = mag_xzy(u, p + 7, kGauss4096);
            w.mag(k, k + 1, m.x, m.y, m.z);
            p += 13;
        }
        const auto word = [&](std::size_t q) { return static_cast<std::uint16_t>(bytes::ube16(u, q)); };
        const std::int32_t p1 = keller_pressure(word(p), cfg.keller_sensor_range);
        const std::int32_t t1 = keller_temperature(word(p + 2));
        const std::int32_t p2 = keller_pressure(word(p + 4), cfg.keller_sensor_range);
        const std::int32_t t2 = keller_temperature(word(p + 6));
        p += with_motion ? 8 : 9;  // DKL samples end with their tick byte
        w.set(ch::pressure, k, p1);
        w.set(ch::temperature, k, t1);
        w.set(ch::pressure2, k, p2);
        w.set(ch::temperature2, k, t2);
        ds.dual_keller_1.push_back(static_cast<float>(p1 / 100000.0));
        ds.dual_keller_2.push_back(static_cast<float>(p2 / 100000.0));
        ds.dual_kellerT_1.push_back(static_cast<float>(t1 / 100.0));
        ds.dual_kellerT_2.push_back(static_cast<float>(t2 / 100.0));
    }
    return w.finish();
}

// FW2: 23 samples of acceleration and two fly-wire triples; a magnetometer reading after samples
// 2, 5, ..., 20 holds for the three samples that end with it (the last also for 21 and 22).
std::int32_t translate_a_record_structure_type_new_flywire_2_method(const DecodeConfig& cfg, UnitBytes u,
                                                                    ChannelStore& st, DecodeState& ds) {
    if (u.size() < 512) return 0;
    UnitWriter w;
    if (!w.open(st, 23)) return 0;
    if (w.first_sample() == 0) {
        ds.flywire1.clear();
        ds.flywire2.clear();
    }
    write_sector_header(w, read_sector_header(cfg, u, st, ds, true));
    w.fill(ch::temperature, 0, 23, 0);
    w.fill(ch::pressure, 0, 23, 0);
    w.fill(ch::analogue, 0, 23, 0);
    std::size_t p = 12;
    for (int k = 0; k < 23; ++k) {
        acc_le12(w, k, u, p, cfg.g_range_coeff, 1.0);
        p += 7;
        if (k < w.fit()) {
            for (int a = 0; a < 3; ++a) ds.flywire1.push_back(static_cast<float>((bytes::be16(u, p + 2 * a) >> 4) / 256.0));
            for (int a = 0; a < 3; ++a) ds.flywire2.push_back(static_cast<float>((bytes::be16(u, p + 6 + 2 * a) >> 4) / 256.0));
        }
        p += 12;
        if (k % 3 == 2 && k <= 20) {
            const MagXYZ m = mag_xzy(u, p, kGauss512);
            w.mag(k - 2, k == 20 ? 23 : k + 1, m.x, m.y, m.z);
            p += 6;
        }
    }
    return w.finish();
}

// SPA: 38 samples of acceleration, magnetometer and tick.
std::int32_t translate_a_record_acc_mag_32gb_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st,
                                                    DecodeState& ds) {
    return decode_acc_mag_38(cfg, u, st, ds, 6, kGauss4096);
}

// SPA on a pebble: 16-bit acceleration with X and Y swapped and negated. Some pebbles report the
// wrong range code: when the very first triple of the load exceeds 12 g, `g` is divided by 15.8
// for the rest of the load.
std::int32_t translate_a_record_acc_mag_32gb_pebble_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st,
                                                           DecodeState& ds) {
    if (u.size() < 512) return 0;
    UnitWriter w;
    if (!w.open(st, 38)) return 0;
    if (!ds.pebble_g_checked) {
        ds.pebble_g_checked = true;
        ds.pebble_g = cfg.g_range_coeff;
        const double x = bytes::le16(u, 12) * cfg.g_range_coeff, y = bytes::le16(u, 14) * cfg.g_range_coeff,
                     z = bytes::le16(u, 16) * cfg.g_range_coeff;
        if (w.first_sample() == 0 && std::sqrt(x * x + y * y + z * z) > 12.0) ds.pebble_g = cfg.g_range_coeff / 15.8;
    }
    const double g = ds.pebble_g;
    write_sector_header(w, read_sector_header(cfg, u, st, ds, true));
    std::size_t p = 12;
    for (int k = 0; k < 38; ++k, p += 13) {
        const std::int32_t x = acc_g(bytes::le16(u, p), g, 1.0), y = acc_g(bytes::le16(u, p + 2), g, 1.0),
                           z = acc_g(bytes::le16(u, p + 4), g, 1.0);
        w.acc(k, -y, -x, z);
        const std::int32_t my = mag_gauss(bytes::be16(u, p + 6), 2200.0);
        const std::int32_t mx = mag_gauss(bytes::be16(u, p + 8), -2200.0);
        const std::int32_t mz = mag_gauss(bytes::be16(u, p + 10), 2200.0);
        w.mag(k, k + 1, mx, my, mz);
    }
    return w.finish();
}

// SAU: 47 samples of acceleration, tick and analogue word; a magnetometer reading at samples
// 0, 4, ..., 44 holds for the next three samples (the last for two).
std::int32_t translate_a_record_structure_type_SAU_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st,
                                                          DecodeState& ds) {
    if (u.size() < 512) return 0;
    UnitWriter w;
    if (!w.open(st, 47)) return 0;
    write_sector_header(w, read_sector_header(cfg, u, st, ds, true));
    w.fill(ch::temperature, 0, 47, 0);
    w.fill(ch::pressure, 0, 47, 0);
    std::size_t p = 12;
    for (int k = 0; k < 47; ++k) {
        acc_le12(w, k, u, p, cfg.g_range_coeff, 1.0);
        w.set(ch::analogue, k, bytes::be16(u, p + 7));
        p += 9;
        if (k % 4 == 0 && k <= 44) {
            const MagXYZ m = mag_xzy(u, p, kGauss512);
            w.mag(k, k == 44 ? 47 : k + 4, m.x, m.y, m.z);
            p += 6;
        }
    }
    return w.finish();
}

// SWE: 38 samples of acceleration, tick and magnetometer.
std::int32_t translate_a_record_structure_type_SWE_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st,
                                                          DecodeState& ds) {
    return decode_acc_mag_38(cfg, u, st, ds, 7, kGauss512);
}

// TRB: 43 samples of acceleration and tick; after samples 2, 5, ..., 41 the magnetometer and the
// speed magnetometer (whose values go to the copies 134-136), after samples 5, 11, ..., 41 the
// Keller pressure and temperature.
std::int32_t translate_a_record_tobrey_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st, DecodeState& ds) {
    if (u.size() < 512) return 0;
    UnitWriter w;
    if (!w.open(st, 43)) return 0;
    write_sector_header(w, read_sector_header(cfg, u, st, ds, true));
    std::size_t p = 12;
    for (int k = 0; k < 43; ++k) {
        acc_le12(w, k, u, p, cfg.g_range_coeff, 1.0);
        p += 7;
        if (k % 3 == 2 && k <= 41) {
            const MagXYZ m = mag_xzy(u, p, kGauss4096);
            const MagXYZ s = mag_xzy(u, p + 6, kGauss4096);
            const int from = k == 2 ? 0 : k - 1;
            const int to = k + 3;
            w.fill(ch::mag_x, from, to, m.x);
            w.fill(ch::mag_x + 1, from, to, m.y);
            w.fill(ch::mag_x + 2, from, to, m.z);
            w.fill(ch::mag_decoded_x, from, to, s.x);
            w.fill(ch::mag_decoded_x + 1, from, to, s.y);
            w.fill(ch::mag_decoded_x + 2, from, to, s.z);
            p += 12;
        }
        if (k % 6 == 5 && k <= 41) {
            w.pressure(k == 5 ? 0 : k - 4, k + 5, keller_block(u, p, cfg.keller_sensor_range));
            p += 4;
        }
    }
    return w.finish();
}

}  // namespace vekt
