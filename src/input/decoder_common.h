#pragma once
// Shared pieces of the unit decoders: the split-bounded writer and the common scalings.
// Invariant: a decoder writes only samples [ctr_1000000, target_events) of the loaded split, and
// only when the store really holds number_of_channels x target_events values, whatever the bytes
// of the unit say.
#include <algorithm>
#include <cstdint>

#include "store/channel_table.h"
#include "input/byte_fields.h"
#include "input/decode_config.h"
#include "input/decode_state.h"
#include "store/channel_store.h"

namespace vekt::detail {

using bytes::Unit;

// Writes samples k = 0 .. n_fit-1 of one unit at split samples ctr_1000000 + k.
class UnitWriter {
public:
    // False when the store cannot take a sample (no split, cursor at the end, array too small).
    bool open(ChannelStore& st, int samples) {
        st_ = &st;
        const std::int64_t te = st.target_events;
        if (te <= 0 || st.ctr_1000000 < 0 || st.ctr_1000000 >= te) return false;
        if (te > st.capacity_per_channel) return false;
        if (static_cast<std::int64_t>(st.graph_data.size()) < te * number_of_channels) return false;
        stride_ = te;
        base_ = st.ctr_1000000;
        n_fit_ = static_cast<int>(std::min<std::int64_t>(samples, te - base_));
        return n_fit_ > 0;
    }
    int fit() const { return n_fit_; }
    std::int64_t first_sample() const { return base_; }
    std::int32_t* row(int c) { return st_->graph_data.data() + c * stride_ + base_; }
    void set(int c, int k, std::int32_t v) {
        if (k >= 0 && k < n_fit_) row(c)[k] = v;
    }
    // Samples [from, to) of the unit, clipped to what fits.
    void fill(int c, int from, int to, std::int32_t v) {
        from = std::max(from, 0);
        to = std::min(to, n_fit_);
        std::int32_t* r = row(c);
        for (int k = from; k < to; ++k) r[k] = v;
    }
    // fill for samples no write of this load has reached yet: the split starts cleared (a decoder
    // relies on that for every channel its layout lacks), so a zero is already there and the
    // channel's memory is left as the system gave it.
    void fill_fresh(int c, int from, int to, std::int32_t v) {
        if (v != 0) fill(c, from, to, v);
    }
    void acc(int k, std::int32_t x, std::int32_t y, std::int32_t z) {
        set(ch::acc_x, k, x); set(ch::acc_x + 1, k, y); set(ch::acc_x + 2, k, z);
        set(ch::acc_decoded_x, k, x); set(ch::acc_decoded_x + 1, k, y); set(ch::acc_decoded_x + 2, k, z);
    }
    // Magnetometer channels 3-5 and the calibration copies 134-136 over [from, to).
    void mag(int from, int to, std::int32_t x, std::int32_t y, std::int32_t z) {
        fill(ch::mag_x, from, to, x); fill(ch::mag_x + 1, from, to, y); fill(ch::mag_x + 2, from, to, z);
        fill(ch::mag_decoded_x, from, to, x); fill(ch::mag_decoded_x + 1, from, to, y); fill(ch::mag_decoded_x + 2, from, to, z);
    }
    // Temperature and pressure channels over [from, to).
    void pressure(int from, int to, const PressureReading& r) {
        fill(ch::temperature, from, to, r.temperature);
        fill(ch::pressure, from, to, r.pressure);
    }
    // Advances the cursor past the samples written; returns their number.
    int finish() {
        st_->ctr_1000000 = static_cast<std::int32_t>(base_ + n_fit_);
        return n_fit_;
    }

private:
    ChannelStore* st_ = nullptr;
    std::int64_t stride_ = 0;
    std::int64_t base_ = 0;
    int n_fit_ = 0;
};

// The user's divisor; 0 (a box reading "0") would divide by zero and is taken as 1.
inline double acc_divisor(const DecodeConfig& cfg) {
    return cfg.scale_acc_to_use == 0.0 || !(cfg.scale_acc_to_use == cfg.scale_acc_to_use) ? 1.0 : cfg.scale_acc_to_use;
}
// Channel value of a raw count times `g_per_count` (g), optionally divided by the user's divisor.
inline std::int32_t acc_g(double raw, double g_per_count, double divisor) {
    return trunc_i32(raw * g_per_count / divisor * 4096.0);
}
// Channel value of a raw magnetometer count divided by the sensor's counts per gauss.
inline std::int32_t mag_gauss(double raw, double counts_per_gauss) { return trunc_i32(raw / counts_per_gauss * 4096.0); }

// Sample k's acceleration from three 12-bit little-endian words at p, p + 2, p + 4.
inline void acc_le12(UnitWriter& w, int k, Unit u, std::size_t p, double g_per_count, double divisor) {
    w.acc(k, acc_g(bytes::le12(u, p), g_per_count, divisor), acc_g(bytes::le12(u, p + 2), g_per_count, divisor),
          acc_g(bytes::le12(u, p + 4), g_per_count, divisor));
}

// Channel value of one gauss: 4096 for most layouts; FW2, SAU and SWE store gauss x 512.
constexpr double kGauss4096 = 4096.0;
constexpr double kGauss512 = 512.0;

// Magnetometer words X, Z, Y of the LSM303 family at p, counts per gauss 1100, 980, 1100.
struct MagXYZ {
    std::int32_t x = 0, y = 0, z = 0;
};
inline MagXYZ mag_xzy(Unit u, std::size_t p, double channel_per_gauss) {
    return {trunc_i32(bytes::be16(u, p) / 1100.0 * channel_per_gauss),
            trunc_i32(bytes::be16(u, p + 4) / 1100.0 * channel_per_gauss),
            trunc_i32(bytes::be16(u, p + 2) / 980.0 * channel_per_gauss)};
}

// Keller sensor: unsigned big-endian pressure word at p, temperature word at p + 2.
inline PressureReading keller_block(Unit u, std::size_t p, double keller_sensor_range) {
    return {keller_temperature(static_cast<std::uint16_t>(bytes::ube16(u, p + 2))),
            keller_pressure(static_cast<std::uint16_t>(bytes::ube16(u, p)), keller_sensor_range)};
}

// Header of the 512-byte sector layouts: battery, light, reset marker; counts resets and notes
// audio triggers. `count_reset_at_zero` is false for the layouts that ignore a reset flag on the
// first sector of a split.
struct SectorHeader {
    std::int32_t battery = 0, light = 0, reset = 0;
};
SectorHeader read_sector_header(const DecodeConfig& cfg, Unit u, const ChannelStore& st, DecodeState& ds,
                                bool count_reset_at_zero);
void write_sector_header(UnitWriter& w, const SectorHeader& h);
// Light of the TSL2561 digital sensor of "SWD" sectors, lux x 4096.
std::int32_t digital_light(Unit u);

}  // namespace vekt::detail
