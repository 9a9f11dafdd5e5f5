#pragma once
// Unit decoders of the logger layouts. Each is a pure function over one unit of bytes (a record,
// a 256-byte block or a 512-byte sector): it writes the unit's samples into the channel store at
// `ctr_1000000` and advances the cursor by the number written, which it returns. A unit shorter
// than its layout's size decodes to nothing (the end of the data). Nothing is written outside
// the loaded split, whatever the bytes say.
#include <cstdint>
#include <span>

#include "input/decode_config.h"
#include "input/decode_state.h"
#include "store/channel_store.h"

namespace vekt {

using UnitBytes = std::span<const std::uint8_t>;

// Record layout: one record of `byte_length` bytes, one sample. Like every decoder here it
// advances `ctr_1000000` itself; the caller must not advance it again.
std::int32_t translate_a_record_and_store(const DecodeConfig& cfg, UnitBytes record, ChannelStore& st, DecodeState& ds);
// Record layout: the rest of a sector after its records; writes battery and light over the
// records of that sector (only with `issue3b`; the first sector is skipped).
void get_and_store_light_battery_levels(const DecodeConfig& cfg, UnitBytes rest, ChannelStore& st, DecodeState& ds);

// 512-byte sector layouts.
std::int32_t translate_a_record_calc_pressure_mag_on_load_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st, DecodeState& ds);
std::int32_t translate_a_record_pebble_acc_mag_temp_pressure_40130404_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st, DecodeState& ds);
std::int32_t translate_a_record_graphene_bendy_calc_pressure_on_load_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st, DecodeState& ds);
std::int32_t translate_a_record_calc_pressure_on_load_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st, DecodeState& ds);
std::int32_t translate_a_record_dual_keller_load_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st, DecodeState& ds);
std::int32_t translate_a_record_structure_type_new_flywire_2_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st, DecodeState& ds);
std::int32_t translate_a_record_acc_mag_32gb_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st, DecodeState& ds);
std::int32_t translate_a_record_acc_mag_32gb_pebble_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st, DecodeState& ds);
std::int32_t translate_a_record_structure_type_SAU_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st, DecodeState& ds);
std::int32_t translate_a_record_structure_type_SWE_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st, DecodeState& ds);
std::int32_t translate_a_record_tobrey_method(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st, DecodeState& ds);

// Block files.

// The decoder of `cfg.kind`, or of the family's row for `family` (0 samples for `none`).
std::int32_t decode_unit(const DecodeConfig& cfg, UnitBytes u, ChannelStore& st, DecodeState& ds);

// The split driver (split_decoder.h) reads the units from the file and calls these.

// Channels 38 and 39 to 0 over the split.
void clear_battery_and_light_channels(ChannelStore& st);

}  // namespace vekt
