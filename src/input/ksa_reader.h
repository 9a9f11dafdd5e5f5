#pragma once
// ".ksa" files: 512-byte sectors. Sector 1 holds the ranges and the rate code, sector 2 the start
// time and date; from sector 2 on, data sectors begin with ':' and hold 52 samples each, '9', ';'
// (date), '<' and 255 sectors hold none, and any other first byte ends the data.
#include <cstdint>
#include <span>

#include "input/file_families.h"

namespace vekt {

inline constexpr int ksa_sector_bytes = 512;
inline constexpr int ksa_sector_samples = 52;

// The header pass: reads the ranges and the start, counts the data sectors (leaving out the last,
// as the loader does), notes the sectors without samples and fills the time planes from the ticks.
void analyse_ksa(header::Context& cx);

// One sector of a split.
std::int32_t translate_a_record_ksorv_file_method(const DecodeConfig& cfg, std::span<const std::uint8_t> u,
                                                  ChannelStore& st, DecodeState& ds);

// Whether a sector with this first byte still belongs to the data.
bool ksa_sector_continues(std::uint8_t first);
// Joins the magnetometer, temperature and pressure readings held between samples.
void interpolate_ksa(const DecodeConfig& cfg, ChannelStore& st);
// Split sizes are rounded to whole data sectors.
int ksa_split_unit_samples(const LayoutFlags& f);

inline constexpr UnitReader ksa_units{.decode = translate_a_record_ksorv_file_method,
                                      .unit_bytes = ksa_sector_bytes,
                                      .samples = ksa_sector_samples,
                                      .continues = ksa_sector_continues,
                                      .interpolate = interpolate_ksa,
                                      .split_unit_samples = ksa_split_unit_samples};

}  // namespace vekt
