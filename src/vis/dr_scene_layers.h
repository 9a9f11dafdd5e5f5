#pragma once
// What a dead-reckoned track's scene shows besides its points: the curtain from each point down to
// the floor, the height profile, the bearing and range error graph of the GPS-corrected segments,
// the correction hairs and the smoothed VeDBA plotted against the GPS speed at the fixes.
// All of it is in the slot's scene units; the graphs and the profile are -1 .. 1 in their own box.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "channels/dead_reckoning.h"
#include "frame/track_scene_draw.h"
#include "vis/track_scene.h"

namespace vekt {

struct DrErrorGraph {
    // x, y per segment: the bearing corrections first, then the range errors, each scaled to
    // -1 .. 1 by its smallest and largest value and plotted against the segment index.
    std::vector<float> dr_bearing_range_error_data;
    std::array<float, 8> dr_bearing_range_error_data_colour{0.f, 1.f, 0.f, 0.75f, 0.8f, 0.2f, 0.3f, 0.75f};
    std::int32_t segments = 0;
    double bearing_mean = 0, range_mean = 0;                                // of the scaled values
    double bearing_min = 0, bearing_max = 0, range_min = 0, range_max = 0;  // degrees, metres
};

struct DrSpeedPlot {
    std::vector<float> vedba_gps_spd_plot_data;         // x (VeDBA), y (GPS speed) per fix, -1 .. 1
    std::vector<float> vedba_gps_spd_plot_data_colour;  // RGBA per fix
    std::int32_t dr_speed_plot_count = 0;
    double vedba_min = 0, vedba_max = 0, speed_min = 0, speed_max = 0;  // the axes' ends
    double vedba_mean = 0, speed_mean = 0;                              // over the fixes plotted
};

struct DrSceneLayers {
    DrSceneBox scene_box;  // what the track's points were mapped from
    // Labels, in scene units: the axes' values along the square's edges, the graphs' means and
    // ends, the bookmark categories and the turning points along the track.
    std::vector<TrackText> axis_texts, graph_texts, bookmark_texts, turning_texts;
    std::int32_t stack_count = 0;       // entries of the curtain
    std::int32_t height_map_count = 0;  // bars of the height profile
    double profile_min = 0, profile_max = 0;
    std::vector<double> dr_correction_hairs_3d;       // 6 per segment: from, to
    std::vector<float> dr_correction_hairs_3d_colour;  // 8 per segment: RGBA at each end
    DrErrorGraph error_graph;
    DrSpeedPlot speed_plot;
};

// The curtain of the first `count` scene points (x, y, z each): entry (x, y, z, x, y, base) and
// the colours (0.3, 1 - u, 1, 0.5), (0.8, 1 - u, 1, 0.5), u the undulation at the point's sample
// (0.9 where the array has none). Returns the entries written.
std::int32_t build_dr_stack(std::span<const double> points, std::size_t count, double base,
                            std::span<const double> undulation, std::span<const std::int64_t> sample,
                            std::span<double> stack, std::span<float> colours);

// The height profile of `t` in profile mode 1 (against the point number) or 2 (against the
// distance walked, metres): per point a bar (x, -1, x, y) with x and y scaled to -1 .. 1 over the
// track (a profile of one height stands at 0), and two light blue tones (RGB, RGB) from the
// undulation. Returns the bars written (0 for any other mode); `lo`, `hi` take the height extremes.
std::int32_t build_dr_height_profile(int mode, const DrTrack& t, std::span<const double> undulation,
                                     std::span<double> map, std::span<float> colours, double& lo, double& hi);

// The error graph of the corrected segments (nothing without segments).
DrErrorGraph build_dr_error_graph(std::span<const DrSegment> segments);

// One hair per segment from its middle point (scene units, 3 per point) along its bearing
// correction, as long as `hair_length` times the segment's range error over the largest one.
void build_dr_correction_hairs(std::span<const DrSegment> segments, std::span<const double> points, std::size_t count,
                               double hair_length, std::vector<double>& hairs, std::vector<float>& colours);

// The smoothed VeDBA (x) against the GPS speed (y), both channels x 4096, at the samples of
// [start, end) carrying a fix number; green where the VeDBA reaches `threshold`, else red. With
// `from_zero` both axes start at 0.
DrSpeedPlot build_vedba_gps_speed_plot(std::span<const std::int32_t> fix_number, std::span<const std::int32_t> vedba,
                                       std::span<const std::int32_t> speed, std::int64_t start, std::int64_t end,
                                       double threshold, bool from_zero);

}  // namespace vekt
