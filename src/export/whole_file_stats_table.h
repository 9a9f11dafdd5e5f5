#pragma once
// The table of the whole-file statistics: a header line naming every cell, then one row per
// period in the order collected. Every cell is followed by "," and every line ends with CR LF;
// numbers in general notation with six significant digits (C locale).
#include <string>
#include <vector>

#include "channels/whole_file_statistics.h"

namespace vekt {

// "_all_file_hourly_stats_" or "_all_file_per_minute_stats_".
const char* whole_file_stats_name_part(bool per_minute);

// The header line, CR LF included. `differentials`: the item texts of the differential list.
std::string whole_file_stats_header(bool per_minute, const std::vector<std::string>& differentials);

// One row, CR LF included: the time numbers, six numbers for each fixed channel and five (no r)
// for each differential.
void append_whole_file_stats_row(std::string& out, const StatsRecord& rec, bool per_minute, int differentials);

// A number as the table writes it: six significant digits, no trailing zeros, exponent form when
// the decimal exponent is below -4 or 6 and above.
void append_stats_number(std::string& out, double v);

// The whole table in memory.
std::string whole_file_stats_table(const std::vector<StatsRecord>& records, bool per_minute,
                                   const std::vector<std::string>& differentials);

}  // namespace vekt
