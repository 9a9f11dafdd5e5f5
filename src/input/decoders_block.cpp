// Block files: ".ksa" sectors and ".orv" 256-byte blocks.
#include "input/decoder_common.h"
#include "input/decoders.h"

namespace vekt {

using namespace detail;

namespace {

// ".orv" battery: the logger's divider and offset, part of it in single precision as it computes it.
std::int32_t orv_battery(Unit u) {
    const float part = static_cast<float>(bytes::be16(u, 254)) * 5.0f / 6.6f - 39.5f;
    return trunc_i32(part / 611.5 * 4096.0 / 6.6);
}

}  // namespace

// ".ksa": data sectors begin with ':'; 52 samples from byte 8, each acceleration (BE16, X and Y
// negated, 1/2048 g per count) and tick; in every 8-sample cycle the magnetometer follows samples
// 0 and 4 and temperature and pressure follow sample 0. The samples end at byte 492; the battery
// word sits in the spare bytes 510-511 (bytes 254-255, where the block files keep it, lie inside
// the samples of this layout).
std::int32_t translate_a_record_ksorv_file_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st,
                                                  DecodeState& ds) {
    if (u.size() < 512) return 0;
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
            const std::int32_t my = mag_gauss(bytes::le16(u, p), -2200.0);
            const std::int32_t mx = mag_gauss(bytes::le16(u, p + 2), 2200.0);
            const std::int32_t mz = mag_gauss(bytes::le16(u, p + 4), 2200.0);
            w.mag(k, k + 4, mx, my, mz);
            p += 6;
        }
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

// ".orv" blocks. Byte 0 tells the block: '9' first generation (or remag), '<' second generation,
// '=' mag wheel, ';' a date block (the block after it carries no samples either); the header
// block and anything else hold no samples. Samples start at byte 2.
std::int32_t translate_a_record_orv_file_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st,
                                                DecodeState& ds) {
    if (u.size() < 256) return 0;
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
    constexpr double g2048 = 1.0 / 2048.0;
    const std::int32_t battery = orv_battery(u);
    const std::int32_t light = bytes::be16(u, 252);
    UnitWriter w;
    std::size_t p = 2;
    // Acceleration BE16 Z, X, Y of the second-generation loggers.
    const auto acc_zxy = [&](int k, double g) {
        w.acc(k, acc_g(bytes::be16(u, p + 2), g, div), acc_g(bytes::be16(u, p + 4), g, div), acc_g(bytes::be16(u, p), g, div));
    };
    const auto mag_le = [&](int from, int to) {
        w.mag(from, to, mag_gauss(bytes::le16(u, p), 2200.0), mag_gauss(bytes::le16(u, p + 2), 2200.0),
              mag_gauss(bytes::le16(u, p + 4), 2200.0));
    };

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
            w.acc(k, acc_g(bytes::le16(u, p), cfg.g_range_coeff, div), acc_g(bytes::le16(u, p + 2), cfg.g_range_coeff, div),
                  acc_g(bytes::le16(u, p + 4), cfg.g_range_coeff, div));
            p += 7;
            if (k % 6 == 0) {
                w.mag(k, k + 6, mag_gauss(bytes::be16(u, p), 2200.0), mag_gauss(bytes::be16(u, p + 2), 2200.0),
                      mag_gauss(bytes::be16(u, p + 4), 2200.0));
                p += 6;
            }
        }
        return w.finish();
    }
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
    const bool fast = cfg.global_sampling_freq >= 80;
    for (int k = 0; k < 28; ++k) {
        acc_zxy(k, g2048);
        p += 7;
        if (k % 4 == 0 && k <= 24) {
            mag_le(k, k + 4);
            p += 6;
        }
        if (k == 0 || (k == 16 && !fast)) {
            const PressureReading r = dps310_block(cfg.calibration.dps310, std::span<const std::uint8_t, 6>(u.data() + p, 6));
            const int to = k == 16 ? 28 : (fast ? 28 : 16);
            w.pressure(k, to, r);
            p += 6;
        }
    }
    return w.finish();
}

}  // namespace vekt
