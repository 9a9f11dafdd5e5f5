/*
 * Decodes CAP and CAT sectors into acceleration plus pressure or temperature channels. The header
 * pass turns the file size into a sample count and sets up the controls; the two translate
 * functions then share one decoder and differ only in the flag that picks the fourth field.
 */
#include "input/cap_cat_reader.h"

#include "input/decoder_common.h"
#include "input/header_internal.h"

namespace vekt {

using namespace detail;

void analyse_cap_cat(header::Context& cx) {
    // Only whole sectors hold samples: a short read at the end of the file adds none.
    cx.count = cx.file.size() / cap_cat_sector_bytes * cap_cat_sector_samples;
    cx.shows.set_text(ctl::freq_det_val, "50");
    cx.shows.set_visible(ctl::label393, true);
    cx.shows.set_visible(ctl::scale_column_acc_tb, true);
}

namespace {

// 40 samples of 12 bytes from byte 0 (X, Y, Z signed and a fourth 24-bit field).
std::int32_t decode_cap_cat(const DecodeConfig& cfg, Unit u, ChannelStore& st, bool temperature) {
    // A short sector is refused before anything is opened, because the loop reads at fixed
    // offsets: 40 samples of 12 bytes take 480 bytes, and the remaining 32 of the sector are not
    // read.
    if (u.size() < static_cast<std::size_t>(cap_cat_sector_bytes)) return 0;
    UnitWriter w;
    if (!w.open(st, cap_cat_sector_samples)) return 0;
    const double div = acc_divisor(cfg);
    for (int k = 0; k < w.fit(); ++k) {
        const std::size_t p = static_cast<std::size_t>(k) * 12;
        w.acc(k, acc_g(bytes::sle24(u, p), 1.0 / 32768.0, div), acc_g(bytes::sle24(u, p + 3), 1.0 / 32768.0, div),
              acc_g(bytes::sle24(u, p + 6), 1.0 / 32768.0, div));
        // The thousandths become hundredths: a raw 23500 is stored as 2350. Pressure is read
        // unsigned instead and multiplied by 100 overall, so even the largest 24-bit value,
        // 16777215, still fits an int32.
        if (temperature) w.set(ch::temperature, k, trunc_i32(bytes::sle24(u, p + 9) / 1000.0 * 100.0));
        else w.set(ch::pressure, k, trunc_i32(bytes::ule24(u, p + 9) / 1000.0 * 100000.0));
    }
    return w.finish();
}

}  // namespace

std::int32_t translate_a_record_acc_pressure_bin_method(const DecodeConfig& cfg, std::span<const std::uint8_t> u,
                                                        ChannelStore& st, DecodeState&) {
    return decode_cap_cat(cfg, u, st, false);
}

std::int32_t translate_a_record_acc_temperature_bin_method(const DecodeConfig& cfg, std::span<const std::uint8_t> u,
                                                           ChannelStore& st, DecodeState&) {
    return decode_cap_cat(cfg, u, st, true);
}

}  // namespace vekt
