#pragma once
// ".orv" files: a 256-byte header block (range, rate, start time, DPS310 coefficients), then
// 256-byte blocks whose first byte tells the block: '9' first generation (or remag), '<' second
// generation, '=' mag wheel, ';' a date block followed by one block without samples, ':' and 255
// blocks without samples; any other first byte ends the data.
#include <cstdint>
#include <span>

#include "input/file_families.h"

namespace vekt {

inline constexpr int orv_block_bytes = 256;

// The header pass: reads the header block, counts the data blocks (leaving out the last, as the
// loader does), notes the blocks without samples and fills the time planes from the ticks.
void analyse_orv(header::Context& cx);

// One block of a split.
std::int32_t translate_a_record_orv_file_method(const DecodeConfig& cfg, std::span<const std::uint8_t> u,
                                                ChannelStore& st, DecodeState& ds);

// The samples a data block of the file's model yields.
int orv_samples_per_block(const DecodeConfig& cfg);
// Whether a block with this first byte still belongs to the data.
bool orv_block_continues(std::uint8_t first);
// The block after a date block goes to the decoder unchecked, which passes over it whatever it holds.
bool orv_block_passed_unchecked(const DecodeState& ds);
// Joins the magnetometer and pressure readings of the models that hold them between samples.
void interpolate_orv(const DecodeConfig& cfg, ChannelStore& st);
// Every model below the second generation's 865 Hz and 1000 Hz rates offers the joining (the
// remag, acceleration-only and mag-wheel models among them, though they hold nothing to join).
bool orv_offers_interpolation(const DecodeConfig& cfg);
// The samples a block counts for split sizes, by the model's flags. The mag-wheel and
// acceleration-only models count as their generation's blocks (30 and 28) rather than the 80
// and 35 samples they yield: split sizes, and the split lists stored with them, have always
// been rounded so.
int orv_split_unit_samples(const LayoutFlags& f);

inline constexpr UnitReader orv_units{.decode = translate_a_record_orv_file_method,
                                      .unit_bytes = orv_block_bytes,
                                      .samples_of = orv_samples_per_block,
                                      .continues = orv_block_continues,
                                      .passed_unchecked = orv_block_passed_unchecked,
                                      .interpolate = interpolate_orv,
                                      .offers_interpolation = orv_offers_interpolation,
                                      .split_unit_samples = orv_split_unit_samples};

}  // namespace vekt
