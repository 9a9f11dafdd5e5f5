#pragma once
// The centripetal track: the path an animal would follow through a turn at an assumed speed,
// from the smoothed static body-acceleration sum. A lateral acceleration a (in g, 1 g being the
// animal at rest) at speed v gives the turn radius r = v^2 / (a - 1); each sample turns the
// heading by v / (r f) radians. Points lie on circles around the origin of the scene.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vekt {

// One slot's track and the figures its export reports.
struct CentripetalTrack {
    float centripetal_velocity = 2.5f;  // assumed speed, m/s
    // v^2, the sampling frequency, then five values per point: x, y (unscaled), radius, roll
    // (degrees) and the acceleration sum (g).
    std::vector<float> centripetal_values;
    std::vector<std::int32_t> centripetal_indices;  // the point count
    std::vector<std::string> centripetal_labels;    // start and end time of the range
    std::int64_t event_start = 0;                   // first sample of the range
    std::int32_t point_count = 0;
    double seconds_to_max = 0;     // from the range start to the largest acceleration sum
    double duration = 0;           // seconds
    double length_to_max = 0;      // path length up to that sample, unscaled units
    double total_length = 0;
    double mean_angular = 0, sd_angular = 0, max_angular = 0;  // radians per second
    // Tracks kept with "add to buffer", written one after the other by the export.
    std::vector<CentripetalTrack> buffered;
};

struct CentripetalInputs {
    std::span<const std::int32_t> vesba_sm;  // channel 65, g x 4096
    std::span<const std::int32_t> roll_sm;   // channel 68, degrees x 500
    std::int64_t start = 0, end = 0;         // samples [start, end) of the split
    double velocity = 2.5;                   // m/s
    double frequency = 40.0;                 // samples per second
    double scale = 0.1;                      // `centripetal_scale`
};

// Builds the track into `out` and the scene points: point 0 at the origin, point k + 1 for
// sample start + k, three doubles per point in `points` and RGBA in `colours`. Points beyond the
// spans' capacity are not written (the track figures still cover the whole range). A sample
// whose acceleration sum is exactly 1 g has no finite radius: its point repeats the previous one
// and its radius is recorded as 0.
void build_centripetal_track(const CentripetalInputs& in, CentripetalTrack& out, std::span<double> points,
                             std::span<float> colours);

}  // namespace vekt
