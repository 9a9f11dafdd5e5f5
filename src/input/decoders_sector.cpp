// The 40:13:4:4 sector family (SWL, AAA, SWA, SWD, PWA), its TWA pebble variant, SQA and RWL.
#include <cmath>

#include "input/decoder_common.h"
#include "input/decoders.h"

namespace vekt {
namespace detail {

SectorHeader read_sector_header(const DecodeConfig& cfg, Unit u, const ChannelStore& st, DecodeState& ds,
                                bool count_reset_at_zero) {
    SectorHeader h;
    h.reset = u[511] == 1 ? 1 : 0;
    if (h.reset && (count_reset_at_zero || st.ctr_1000000 != 0)) {
        ds.sd_card_resets_detected = true;
        ++ds.sd_card_resets_count;
    }
    // Byte 511 above 1 is an audio trigger; 32 is the value of loggers without triggers.
    if (u[511] > 1 && u[511] != 32) ds.audio_trigger_samples.push_back(st.ctr_1000000);
    if (cfg.digital_light_no_batt) {
        h.light = digital_light(u);
        h.battery = 0;
    } else {
        h.battery = bytes::be16(u, 6);
        h.light = bytes::be16(u, 8);
    }
    return h;
}

// Written first of a unit's samples, so nothing of this load has written them yet.
void write_sector_header(UnitWriter& w, const SectorHeader& h) {
    w.fill_fresh(ch::battery, 0, w.fit(), h.battery);
    w.fill_fresh(ch::light, 0, w.fit(), h.light);
    w.fill_fresh(ch::sd_reset, 0, w.fit(), h.reset);
}

std::int32_t digital_light(Unit u) {
    const double ch0 = u[8] + std::abs(static_cast<std::int8_t>(u[9]) * 256.0);
    const double ch1 = (u[6] & 255) + std::abs(static_cast<std::int8_t>(u[7]) * 256.0);
    const double r = ch1 / ch0;  // ch0 = 0 gives infinity (-> 0) or NaN (keeps ch0)
    double lux = ch0;
    if (r <= 0.52) lux = 0.0315 * ch0 - 0.0593 * ch0 * std::pow(r, 1.4);
    else if (r > 0.52 && r <= 0.65) lux = 0.0229 * ch0 - 0.0291 * ch1;
    else if (r > 0.65 && r < 0.8) lux = 0.0157 * ch0 - 0.018 * ch1;
    else if (r > 0.8 && r < 1.3) lux = 0.00338 * ch0 - 0.0026 * ch1;
    else if (r > 1.3) return 0;
    else return trunc_i32(ch0);  // exactly 0.8, exactly 1.3, or NaN: the raw channel 0
    return trunc_i32(lux * 4096.0);
}

namespace {

// `bmp280`: the pebble (TWA) carries a BMP280 whatever its flags say.
PressureReading pressure_block(const DecodeConfig& cfg, Unit u, std::size_t p, bool bmp280) {
    const std::span<const std::uint8_t, 6> b(u.data() + p, 6);
    if (cfg.calc_mini_pressure_on_load) return ms5_block(cfg.calibration.ms5, b);
    if (cfg.keller) return keller_block(u, p, cfg.keller_sensor_range);
    if (cfg.issue3f || bmp280) return bmp280_block(cfg.calibration.bmp280, b);
    return bmp085_block(cfg.calibration.bmp085, b);
}

// Pebble mounting: the axes X and Y swap and change sign.
MagXYZ mag_pebble(Unit u, std::size_t p, double counts) {
    return {mag_gauss(bytes::be16(u, p + 2), -counts), mag_gauss(bytes::be16(u, p), counts),
            mag_gauss(bytes::be16(u, p + 4), counts)};
}

// Pressure block `index` of the six read after samples 7, 15, ..., 47 (k): held over k-4 .. k+4,
// the later reading winning; the first from sample 0, the last to the unit's end `n`.
void hold_pressure_block(UnitWriter& w, int index, int k, int n, const PressureReading& r) {
    w.pressure(index == 0 ? 0 : k - 4, index == 5 ? n : k + 4, r);
}

// 54 samples: 13 magnetometer readings after samples 3, 7, ..., 51 and 6 pressure blocks after
// samples 7, 15, ..., 47; 504 of the 512 bytes.
std::int32_t decode_40130404(const DecodeConfig& cfg, Unit u, ChannelStore& st, DecodeState& ds, bool twa) {
    if (u.size() < 512) return 0;
    UnitWriter w;
    if (!w.open(st, 54)) return 0;
    write_sector_header(w, read_sector_header(cfg, u, st, ds, false));
    const std::int32_t analogue = cfg.graphene_sensor ? u[510] : (u[510] == 1 ? 4096 : 0);
    w.fill_fresh(ch::analogue, 0, 54, analogue);

    const bool pebble = twa || cfg.pebble_quilmar_dont_switch_mag_yz;
    const double div = acc_divisor(cfg);
    std::size_t p = 12;
    int mi = 0, pi = 0;
    for (int k = 0; k < 54; ++k) {
        std::int32_t x, y, z;
        if (twa) {
            x = acc_g(bytes::le16(u, p), cfg.g_range_coeff, div);
            y = acc_g(bytes::le16(u, p + 2), cfg.g_range_coeff, div);
            z = acc_g(bytes::le16(u, p + 4), cfg.g_range_coeff, div);
        } else if (cfg.issue3b) {
            x = acc_g(bytes::le12(u, p), cfg.g_range_coeff, div);
            y = acc_g(bytes::le12(u, p + 2), cfg.g_range_coeff, div);
            z = acc_g(bytes::le12(u, p + 4), cfg.g_range_coeff, div);
        } else {
            x = bytes::le16(u, p) * 16;  // 1/256 g per count
            y = bytes::le16(u, p + 2) * 16;
            z = bytes::le16(u, p + 4) * 16;
        }
        if (pebble) w.acc(k, -y, -x, z);
        else w.acc(k, x, y, z);
        p += 7;
        if ((k + 1) % 4 == 0) {
            const MagXYZ m = pebble ? mag_pebble(u, p, 4096.0) : mag_xzy(u, p, kGauss4096);
            // Reading mi holds over k-1 .. k+2; the first from sample 0.
            w.mag(mi == 0 ? 0 : k - 1, k + 3, m.x, m.y, m.z);
            ++mi;
            p += 6;
        }
        if ((k + 1) % 8 == 0 && k <= 47) {
            hold_pressure_block(w, pi++, k, 54, pressure_block(cfg, u, p, twa));
            p += 6;
        }
    }
    return w.finish();
}

}  // namespace
}  // namespace detail

using namespace detail;

std::int32_t translate_a_record_calc_pressure_mag_on_load_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st,
                                                                 DecodeState& ds) {
    return decode_40130404(cfg, u, st, ds, false);
}

std::int32_t translate_a_record_pebble_acc_mag_temp_pressure_40130404_method(const DecodeConfig& cfg, UnitBytes u,
                                                                             ChannelStore& st, DecodeState& ds) {
    return decode_40130404(cfg, u, st, ds, true);
}

// SQA: 52 samples; magnetometer and analogue word after samples 3, 7, ..., 47; BMP280 after
// samples 7, 15, ..., 47 (508 bytes).
std::int32_t translate_a_record_graphene_bendy_calc_pressure_on_load_method(const DecodeConfig& cfg, UnitBytes u,
                                                                            ChannelStore& st, DecodeState& ds) {
    if (u.size() < 512) return 0;
    UnitWriter w;
    if (!w.open(st, 52)) return 0;
    SectorHeader h = read_sector_header(cfg, u, st, ds, false);
    if (cfg.digital_light_no_batt) h.battery = h.light = 0;
    write_sector_header(w, h);
    const double div = acc_divisor(cfg);
    std::size_t p = 12;
    int mi = 0, pi = 0;
    for (int k = 0; k < 52; ++k) {
        acc_le12(w, k, u, p, cfg.g_range_coeff, div);
        p += 7;
        if ((k + 1) % 4 == 0 && k <= 47) {
            const MagXYZ m = mag_xzy(u, p, kGauss4096);
            const int from = mi == 0 ? 0 : k - 1;
            const int to = mi == 11 ? 52 : k + 3;
            w.mag(from, to, m.x, m.y, m.z);
            w.fill(ch::analogue, from, to, bytes::be16(u, p + 6));
            ++mi;
            p += 8;
        }
        if ((k + 1) % 8 == 0 && k <= 47) {
            hold_pressure_block(w, pi++, k, 52, bmp280_block(cfg.calibration.bmp280, std::span<const std::uint8_t, 6>(u.data() + p, 6)));
            p += 6;
        }
    }
    return w.finish();
}

// RWL: 37 samples of acceleration, magnetometer and tick; a BMP085 (or Keller) reading after
// samples 5 and 24, held over samples 0-14 and 15-36.
std::int32_t translate_a_record_calc_pressure_on_load_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st,
                                                             DecodeState& ds) {
    if (u.size() < 512) return 0;
    UnitWriter w;
    if (!w.open(st, 37)) return 0;
    write_sector_header(w, read_sector_header(cfg, u, st, ds, true));
    std::size_t p = 12;
    for (int k = 0; k < 37; ++k) {
        acc_le12(w, k, u, p, 0.012, 1.0);
        const MagXYZ m = mag_xzy(u, p + 6, kGauss4096);
        w.mag(k, k + 1, m.x, m.y, m.z);
        p += 13;
        if (k == 5 || k == 24) {
            PressureReading r;
            if (cfg.keller) {
                r = keller_block(u, p, cfg.keller_sensor_range);
                p += 4;
            } else {
                r = bmp085_block(cfg.calibration.bmp085, std::span<const std::uint8_t, 6>(u.data() + p, 6));
                p += 6;
            }
            w.pressure(k == 5 ? 0 : 15, k == 5 ? 15 : 37, r);
        }
    }
    return w.finish();
}

}  // namespace vekt
