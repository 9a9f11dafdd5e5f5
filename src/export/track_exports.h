#pragma once
// The centripetal track's comma file: the track's figures, then one row per point; and the
// summaries of the turning points of a dead-reckoned track.
#include <cstdint>
#include <span>
#include <string>

#include "channels/centripetal.h"

namespace vekt {

// "centripetal_track_" + name + "_data_" + counter + ".csv".
std::string centripetal_export_name(const std::string& name, const std::string& counter);
// The file's text, lines ending CR LF: the buffered tracks one after the other ("Buffer," 1, 2,
// ...), or the track as it is now while the buffer is empty.
std::string centripetal_export_text(const CentripetalTrack& t);

// One turning point of a dead-reckoned track: the clock of its sample, the whole-file sample
// number, the track points from the turn before it (or the track's start) up to it and from it
// up to the next turn (or the track's end) with the mean speed value (g) over their samples, the
// smoothed heading (degrees), the turn angle (degrees), the r value (the circular dispersion
// of the heading there) and the track's position at the turn.
struct TurningPointSummary {
    std::int32_t hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;  // four digits, as the clock's year channel
    std::int64_t global_sample = 0;
    std::int64_t points_before = 0, points_after = 0;
    double vedba_before = 0, vedba_after = 0;
    double heading = 0, turn_angle = 0, r_value = 0;
    double longitude = 0, latitude = 0;
};
// "turning_point_summaries_" + name + ".csv".
std::string turning_point_summaries_name(const std::string& name);
// The header, then one row per turning point counted from 1; lines end CR LF.
std::string turning_point_summaries_text(std::span<const TurningPointSummary> rows);

}  // namespace vekt
