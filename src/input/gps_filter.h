#pragma once
// Operations that replace the fix table: keeping the fixes inside a rectangle of coordinates and
// resampling the track to one fix per second. Both leave a table as the readers do: step
// distances, time steps, bounding box and offsets recomputed.
#include <cstdint>

#include "input/gps_fixes.h"

namespace vekt {

// Keeps, in order, the fixes with min_long <= longitude <= max_long and min_lat <= latitude <=
// max_lat, with all their fields (and their raw records). Every kept fix is enabled. Returns the
// number kept.
std::int64_t filter_gps_to_rectangle(GpsTable& t, double min_long, double min_lat, double max_long, double max_lat);

// Keeps, in order, the enabled fixes (`gps_enabled` not 0) as the rectangle filter keeps its
// fixes. Returns the number kept.
std::int64_t keep_enabled_gps_fixes(GpsTable& t);

// Writes the record of a fix made from others (a resampled one) into `out` (36 bytes): its time
// of day, position (minutes to four decimals) and height (to a tenth of a metre, 0 to 9999.9)
// as `decode_gps_raw_record` reads them back; dilution of precision, validity, satellite count
// and height sign are those of `like`, the record the fix was made from.
void encode_gps_raw_record(const std::uint8_t* like, double longitude, double latitude, double height,
                           std::int32_t seconds, std::uint8_t* out);

// Seconds from fix i to fix i + 1: through the calendar for dated tables, through the day counter
// for raw-file tables.
std::int64_t gps_seconds_between(const GpsTable& t, std::int64_t i);

// One fix per second between each pair of consecutive fixes less than an hour apart, placed
// linearly between them; a pair an hour or more apart (or out of time order) keeps its first fix
// only, and the last fix is kept. The dates step through the month lengths with leap years.
// Environment values are held from the pair's first fix. A raw-file table stays one: each fix
// placed between two gets a record made from the first of them (its time, position and height).
GpsTable resample_gps_table(const GpsTable& t);

}  // namespace vekt
