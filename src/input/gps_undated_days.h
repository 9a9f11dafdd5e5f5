#pragma once
// Where the undated fixes of a raw-file table lie in time: their day counter starts on a day
// chosen against the recording they are put on.
#include <cstdint>

#include "input/gps_fixes.h"

namespace vekt {

// The day (a day number) from which undated fixes count their day counter so that as many of
// them as possible fall inside the recording, whose first and last samples have the keys
// `first_key` and `last_key` (day number x 86400 + second of the day): a fix at 00:00:05 in a
// recording that starts at 23:58:30 lies on the recording's second day, also when it is the GPS
// file's first fix. Of equally good days the one nearest the recording's first day; that day
// itself when no fix can fall inside (and for a dated table).
std::int64_t undated_gps_first_day(const GpsTable& table, std::int64_t first_key, std::int64_t last_key);

}  // namespace vekt
