#pragma once
// The dot plots of a slot on plain values (kind 1 XY plot, kinds 2 and 12 XYZ plots): one point
// per accepted sample of the range with up to three coordinates, the sample filters (marked
// event, behaviour-cascade address), subtraction of the smoothed acceleration, depth-rate
// weighting, the axis and colour histograms, the three scale modes, polar radius, pitch
// correction, the centroid and the point colours.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frame/vis_kind.h"
#include "vis/kmeans.h"
#include "vis/kmeans_stats.h"

namespace vekt {

// Mask of the cascade filter: every bit up to and including the highest set bit of `address`.
// An address with bit 63 set keeps all 64 bits (no shift by 64); address 0 gives 0.
std::uint64_t cascade_filter_mask(std::uint64_t address);

// The sample filter the histograms share with the dot plots, over a range: the marked-event filter
// (0 every sample, 1..9 that event, 10 any event) and, when on, the cascade filter (the sample's
// cascade value AND the address's mask equal to the address). One byte a sample, 1 where it
// passes; empty when no filter is on. `sky_keep`, when given, holds one byte a sample of the range
// (0 where the sky-sphere filter drops the sample) and is applied too.
std::vector<std::uint8_t> range_sample_filter(std::span<const std::int32_t> marked, int marked_filter,
                                              std::span<const std::int32_t> cascade, bool cascade_filter,
                                              std::uint64_t cascade_address, std::span<const std::uint8_t> sky_keep = {});

// Position of sample offset `i` in a range of n + 1 samples: ((i - n/2) / n) * 2, n/2 an integer
// division; 0 for a range of one sample (n = 0).
double range_position(std::int64_t i, std::int64_t n);

// One axis of the plot: a value per sample of the range (empty: the axis is not used, its
// coordinate is 0).
struct DotPlotAxis {
    std::span<const double> values;
    // The smoothed acceleration taken off each value (empty: none).
    std::span<const double> smoothed;
    // A table channel: its unweighted, unsmoothed values are kept in the raw list.
    bool table = false;
};

struct DotPlotInputs {
    VisKind kind = VisKind::DotPlot3d;  // DotPlot2d, or DotPlot3d / RotationCorrection
    std::int64_t samples = 0;         // samples of the range; the spans below hold this many
    DotPlotAxis x, y, z;
    // Filters: the marked-event channel (0 every sample, 1..9 that event, 10 any event) and the
    // cascade channel with the address it keeps (kinds 2 and 12).
    std::span<const std::int32_t> marked;
    int marked_filter = 0;
    std::span<const std::int32_t> cascade;
    bool cascade_filter = false;
    std::uint64_t cascade_address = 0;
    // The sky-sphere filter: one byte a sample of the range, 0 where the sample's sky-sphere patch
    // is not selected (empty: every sample passes).
    std::span<const std::uint8_t> sky_keep;
    // Depth-rate weighting: each value (after subtraction) times weight x factor.
    std::span<const double> depth_rate;
    bool depth_weighting = false;
    double depth_rate_factor = 0.1;
    // Polar: y from the smoothed heading (degrees), the point's radius from z.
    std::span<const double> heading_deg;
    bool polar_radius = false, polar_radius_inverted = false;
    // Pitch correction: each point turned about y by its sample's smoothed pitch (degrees).
    std::span<const double> pitch_deg;
    bool pitch_negate = false;
    int scale_mode = 0;
    double data_zoom = 1.0;
    std::array<double, 6> user_limits{};
    int resolution = 100;             // histogram bins, 1 .. 1000
    bool centroid = false;
    // Kind 1: two-dimensional, else one-dimensional; x replaced by the point's order.
    bool two_d = true;
    bool x_by_order = false;
    // Colours: a map of 1000 x (red, green, blue), the alpha of every point.
    std::span<const double> colour_map;
    float alpha = 0.5f;
    bool colour_by_channel = true;
    int mono_colour = 1;              // 0 .. 1000, the map position x 1000
    std::span<const double> colour;   // a colour value per sample
    bool colour_locked = false;
    double user_colour_min = 0, user_colour_max = 1;
    bool colour_unit_range = false;   // position in the range: fixed 0 .. 1
    // Colour by marked event: value v > 0 takes event colour v (8-bit red, green, blue per event).
    bool colour_by_marked_event = false;
    std::span<const std::uint8_t> marked_colours;
};

inline constexpr int dot_hist_bins = 1000;

struct DotPlotResult {
    std::int64_t points = 0;
    std::vector<double> xyz;            // 3 per point, scaled
    std::vector<float> rgba;            // 4 per point
    std::vector<std::int32_t> refs;     // sample offset from the range's start
    std::vector<float> radius;          // polar radius (axis-3 value) per point
    std::vector<float> raw_x, raw_y, raw_z;
    std::vector<std::int32_t> raw_samples;  // offsets, kept while subtracting
    std::array<double, 6> limits{};     // x min, x max, y min, y max, z min, z max
    double colour_min = 0, colour_max = 0;
    std::array<std::vector<float>, 4> hist;  // x, y, z, colour; dot_hist_bins each
    std::array<float, 3> hist_min{}, hist_max{};
    float colour_hist_min = 0, colour_hist_max = 0;
    bool has_centroid = false;
    std::array<double, 3> centroid{};
    // Samples that passed the filters but whose values are not finite numbers.
    std::int64_t non_finite = 0;
};

// Builds the points; when any accepted value is not a finite number no point is built and
// `non_finite` tells how many samples held one.
DotPlotResult build_dot_plot(const DotPlotInputs& in);

// The axis and colour histograms of a build as bars beside the cloud, two line ends (x, y, z)
// and two RGBA colours a bar. `extent` is the cloud's scene box (x min, x max, y min, y max, z
// min, z max); bin j of `resolution` stands at share (j + 0.5) / resolution along its axis. The
// x bars (red) hang below the cloud, the y bars (green) and z bars (blue) stand out to its left;
// the colour bars, in the colours of their map entries, stand out to its right. Each bar is
// 0.3 scene units long at its histogram's largest count; an axis of no range has no bars.
struct DotHistBars {
    std::vector<double> ends;
    std::vector<float> colours;
};
DotHistBars dot_hist_bars(const DotPlotResult& r, const std::array<double, 6>& extent, int resolution,
                          std::span<const double> colour_map, bool colour_histogram);

// Map entry of share p (0..1) -> red, green, blue.
void colour_map_entry(std::span<const double> map, double p, float rgb[3]);

// What a dot-plot slot keeps of its last build beside its point arrays.
struct DotPlotScene {
    std::string status;  // why the slot draws nothing, empty when it draws
    DotPlotResult last;  // lists, histograms, limits (the point arrays are moved to the slot's region)
    // The clustering of the points, kept while its inputs stay the same.
    KmeansResult kmeans;
    DensityResult density;
    std::uint64_t cluster_key = 0;
    bool cluster_valid = false;
    std::int64_t cluster_runs = 0;  // how often the clustering actually ran
    // Honing shown frame by frame: the run taken one pass a frame while `honing_active`.
    KmeansRun honing;
    bool honing_active = false;
    // The per-node statistics of the last finished clustering (none with the distant loops).
    KmeansNodeStats stats;
    bool stats_present = false;
    // The user's whole-file marks from before the clusters were first written as marked events;
    // kept (not overwritten by later writes) until they are restored.
    std::vector<std::uint8_t> saved_marks;
    bool marks_saved = false;
    DotHistBars hist_bars;  // the axis and colour histograms drawn beside the points
};

// A digest of bytes, to tell whether the clustering's inputs changed.
std::uint64_t digest_bytes(const void* data, std::size_t n, std::uint64_t h = 1469598103934665603ull);

}  // namespace vekt
