// ".ksa" sectors.
#include "input/decoder_common.h"
#include "input/decoders.h"

namespace vekt {

using namespace detail;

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

}  // namespace vekt
