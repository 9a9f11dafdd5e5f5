#pragma once
// CAP and CAT files: 512-byte sectors from byte 0, no header and no recording markers. Each sector
// holds 40 samples of 12 bytes: acceleration X, Y, Z and pressure (CAP) or temperature (CAT).
#include <cstdint>
#include <span>

#include "input/file_families.h"

namespace vekt {

// The header pass: the count is 40 samples for every whole sector; the rate box shows 50 Hz and
// the acceleration divisor is offered.
void analyse_cap_cat(header::Context& cx);

// One sector of a CAP file (acceleration and pressure) or a CAT file (acceleration and temperature).
std::int32_t translate_a_record_acc_pressure_bin_method(const DecodeConfig& cfg, std::span<const std::uint8_t> u,
                                                        ChannelStore& st, DecodeState& ds);
std::int32_t translate_a_record_acc_temperature_bin_method(const DecodeConfig& cfg, std::span<const std::uint8_t> u,
                                                           ChannelStore& st, DecodeState& ds);

inline constexpr int cap_cat_sector_bytes = 512;
inline constexpr int cap_cat_sector_samples = 40;

inline constexpr UnitReader cap_units{translate_a_record_acc_pressure_bin_method, cap_cat_sector_bytes,
                                      cap_cat_sector_samples};
inline constexpr UnitReader cat_units{translate_a_record_acc_temperature_bin_method, cap_cat_sector_bytes,
                                      cap_cat_sector_samples};

}  // namespace vekt
