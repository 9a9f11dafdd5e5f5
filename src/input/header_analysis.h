#pragma once
// The header pass: recognises the exact layout of the chosen file from its header, reads the
// calibration words and the start date, counts the samples, builds the whole-file time planes,
// extracts appended GPS fixes and reads the headers of the other file kinds.
//
// Everything read from the file is checked against the file's size before it is used: a
// truncated or garbage file gives a message naming the file and a count of 0, never a crash.
#include <cstdint>
#include <string>

#include "input/input_state.h"

namespace vekt {

// Samples per 512-byte sector of the sector layout the flags select (0 for the record layout).
int sector_samples(const LayoutFlags& flags);

// Byte offset, within a 512-byte sector, of the tick byte of sample k of the sector layout the
// flags select; -1 when k is outside the sector or the flags select no sector layout.
int sector_tick_offset(const LayoutFlags& flags, int k);

// Acceleration range code ("02", "04", "08", "16") to g per count; `sixteen_bit` for the layouts
// with 16-bit acceleration. Returns 0 for an unknown code.
double range_code_to_g(const std::string& code, bool sixteen_bit);

// Decodes one 36-character GPS fix record (UTC time, latitude, longitude, height).
GpsFix decode_gps_fix_record(const std::uint8_t* record36);

inline constexpr const char* unable_to_open_message = "Unable to open file";

}  // namespace vekt
