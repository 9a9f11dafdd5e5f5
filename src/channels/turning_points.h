#pragma once
// Turning points of a differential (sign changes above a share of its largest magnitude) with
// the histogram of the gaps between them, and the change points of a heading (circular
// dispersion of the heading over a moving window) for the dead-reckoned track.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vekt {

struct TurningPointSettings {
    int deviation = 10;     // percent of the largest |d| a crossing must exceed
    int width = 10;         // a crossing below the threshold is taken as the new sign after this many samples
    int broaden = 1;        // odd, 1..99
    int bins = 50;          // histogram bins, 5..100
    bool positive = false;  // "Identify +ve turning points": the differential turns negative (a peak)
    bool negative = false;  // "Identify -ve turning points": it turns positive (a trough)
    bool fix_max = false;   // "Fix abs max diff": keep `max_abs_diff_value`
    double rate = 1;        // samples per second, for the histogram's frequencies
};

struct TurningPointResult {
    std::vector<std::int32_t> marks;  // per sample: +2 peak, -2 trough, +-1 broadened, 0
    double max_abs_diff_value = 0;
    std::array<std::int32_t, 1000> hist{};
    std::int64_t min_gap = 0, max_gap = 0;
    std::int32_t hist_max = 0, peak_at = 0;
    double mean = 0, stddev = 0;  // frequency (Hz) of the gaps
};

// The search over samples a..b (both included, clipped to the row). `max_abs_diff_value` is used
// as given when settings.fix_max is set.
TurningPointResult find_turning_points(std::span<const float> d, std::int64_t a, std::int64_t b,
                                       const TurningPointSettings& s, double max_abs_diff_value);

// Heading turning points: per sample -2 ln R of the mean unit vector of the heading (degrees) over
// samples i - h .. i + h - 1 (h = W div 2), the change points (middles of the stretches above the
// average) and, among them, the turns by more than `threshold` degrees from the reference
// direction.
struct HeadingTurningPoints {
    std::vector<float> turning_points;         // dispersion per sample
    std::vector<std::uint8_t> detected;        // flag per sample
    std::vector<float> detected_angle;         // degrees per sample
    std::vector<std::int64_t> chgpt_array;     // change points
    double average_circ_sd = 0;
};
HeadingTurningPoints heading_turning_points(std::span<const double> heading_degrees, int W, double threshold);

// Keeps, among consecutive flagged samples that fall in the same clock second (`second_of_day`,
// one per sample), only the one with the largest dispersion (the first of equals). A group is
// settled when the next flagged sample lies in another second; the last group keeps its flags.
void thin_turning_points_by_second(std::span<std::uint8_t> detected, std::span<const float> dispersion,
                                   std::span<const std::int64_t> second_of_day);

// The copies the exports read: each array's values, then every flagged sample i passes its
// values on to samples i + 1 .. i + 49 (not past the split) and the scan goes on at i + 51.
void turning_point_export_copy(std::span<const float> dispersion, std::span<const std::uint8_t> detected,
                               std::span<const float> angle, std::vector<float>& dispersion_out,
                               std::vector<std::uint8_t>& detected_out, std::vector<float>& angle_out);

}  // namespace vekt
