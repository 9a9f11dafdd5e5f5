#pragma once
// The dead-reckoned track of a sample range: each sample advances the position by a step from
// dynamic body acceleration (or a speed channel) along the smoothed heading, optionally with a
// height from pressure or pitch and a wind or current drift; GPS fixes can correct the track
// segment by segment so that each corrected segment ends on its fix.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "input/gps_fixes.h"

namespace vekt {

struct DrSettings {
    bool dr_smooth_raw_vedba = true;  // speed source: channel 111 when set, else 9
    // Step table: pair 0 for all data, pair m for marked-event value m; threshold in g and
    // coefficient in metres per g per sample.
    std::array<double, 11> dr_step_threshold{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1};
    std::array<double, 11> dr_step_coefficient{0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05};
    std::array<std::uint8_t, 10> dr_step_threshold_on{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    bool dr_step_by_marked_events = false;
    bool dr_vedba_limit = false;
    double dr_vedba_limit_value = 1.5;
    bool dr_3d = true;
    int dr_height_mode = 1;           // 1 pressure or altitude, 2 pitch, 3 depth with pressure-change speed
    double dr_pitch_offset_degrees = 0;
    double dr_mode3_pitch_threshold = 10;
    int dr_mode3_lookahead = 10;
    double dr_metres_per_bar = 10.2;
    bool dr_altitude_metres = false;
    double ground_pressure = 1000.0;  // P0 of the barometric altitude
    bool dr_wind_vector = false;
    double dr_wind_direction = 0, dr_wind_speed = 0, dr_wind_factor = 1.0;
    double dr_start_longitude = 0, dr_start_latitude = 0, dr_start_height = 0;
    bool dr_inherit_last_gps = false;  // start at the first fix of the range
    bool dr_gps_correction = false;
    int dr_gps_stepping = 1;           // usable fixes per corrected segment
    bool dr_gps_first_last_only = false;
    bool dr_gps_ground_truth_marked_events = false;
    int dr_truth_marked_event = 1;
};

// The channels the builder reads, each one value per sample of the split (the spans' common
// length is the split's length: nothing beyond it is read).
struct DrChannels {
    std::span<const std::int32_t> speed;     // channel 111 or 9, g x 4096
    std::span<const std::int32_t> heading;   // channel 69, degrees x 4096
    std::span<const std::int32_t> pitch;     // channel 67, degrees x 500
    std::span<const std::int32_t> pressure;  // channel 32, x 100000
    std::span<const std::int32_t> marked;    // channel 87
    std::span<const std::int32_t> fix_number;  // channel 19 (0 or fix index + 1)
};

struct DrSegment {
    std::int32_t start_fix = 0, stop_fix = 0;      // fix indexes (0-based)
    std::int64_t start_point = 0, stop_point = 0;  // track points
    double dr_bearing = 0, gps_bearing = 0, correction = 0;  // degrees
    double dr_length = 0, gps_length = 0;                   // metres
    double end_error = 0;  // metres from the corrected run's end to the fix, before it is pinned there
};

struct DrTrack {
    std::vector<double> longitude, latitude, height;  // per point, degrees and the mode's height
    std::vector<std::int64_t> sample;                 // split sample of each point
    std::vector<DrSegment> segments;
    std::vector<double> gps_dr_correction;            // 2 per fix: bearing correction, range error
    double path_length = 0;                           // metres
};

// Destination from (lon, lat) after `d` metres on bearing `theta` (degrees), sphere of 6378100 m.
void dr_destination(double& lon, double& lat, double d, double theta);
// An angle in degrees brought into (-180, 180].
double dr_wrap180(double degrees);
// Initial great-circle bearing from the first to the second position, degrees in [0, 360).
double dr_bearing(double lon1, double lat1, double lon2, double lat2);

// The track over split samples [start, end). `fixes` may be null (no correction, no inheritance).
DrTrack build_dead_reckoned_track(const DrSettings& s, const DrChannels& ch, const GpsTable* fixes,
                                  std::int64_t start, std::int64_t end);
// The same into `out`, whose storage is reused: a slot's track is rebuilt whenever its settings
// change, and fresh memory for a million points costs more than computing them.
void build_dead_reckoned_track(const DrSettings& s, const DrChannels& ch, const GpsTable* fixes,
                               std::int64_t start, std::int64_t end, DrTrack& out);

// Per-sample positions of a split of `samples` samples, four per sample (longitude, latitude,
// altitude, 1): each point's sample takes its position and the samples up to the next point keep
// it; samples before the first point hold 999, 999, 0, 0.
void dr_track_to_samples(const DrTrack& track, std::span<double> out, std::int64_t samples);

}  // namespace vekt
