#pragma once
// Parallel coordinates of a slot (kind 16) on plain values: every drawn sample of the range is a
// polyline across N vertical axes (one axis per channel selection, x from -N/2), each axis scaled
// to its own extremes over the range; brushes on the axes (bounds in -1 .. 1) highlight the lines
// that pass through all of them and pick the samples that pass as marked events.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vekt {

inline constexpr int pcoords_max_axes = 50;
inline constexpr int pcoords_hist_bins = 100;
// Above this many samples in the range only every (range / this)-th sample is drawn, unless the
// slot asks for all data.
inline constexpr std::int64_t pcoords_line_budget = 10000;

struct ParallelCoordsInput {
    // Value of axis `axis` at a sample of the split (the axis's channel selection already applied).
    std::function<double(int axis, std::int64_t sample)> value;
    int axes = 6;
    std::int64_t event_start = 0, event_end = 0;  // samples [start, end)
    std::span<const std::int32_t> marks;          // marked event per split sample (channel 87)
    bool filter_by_marked_events = false;
    std::int32_t marked_event_filter = 1;
    bool all_data = false;
    float opacity = 0.1f;
};

struct ParallelCoords {
    int axes = 0;
    float opacity = 0.1f;
    std::vector<double> axis_min, axis_max;  // per axis over the drawn range
    std::int64_t step = 1;
    std::vector<std::int64_t> line_samples;  // the sample each drawn line shows
    std::vector<float> line_y;               // axes values per line, normalised to -1 .. 1
    // Segment ends: x, y, z per vertex (two per segment) and red, green, blue, alpha per vertex.
    // The segments of line k are line_first[k] .. line_first[k + 1] - 1.
    std::vector<float> vertices, colours;
    std::vector<std::int32_t> segment_axis;  // first axis of each segment
    std::vector<std::int64_t> line_first;
    std::int32_t mode = 0;                    // vertices drawn: 2 x segments
    std::vector<std::int32_t> hist;           // 100 bins per axis over its range
    std::vector<std::int32_t> hist_peak;      // largest count per axis
    std::vector<std::int32_t> hist_b;         // 100 bins per axis of the highlighted lines, bin 0 at -1
    std::vector<std::uint8_t> highlighted;    // per line
};

// Brushes: upper and lower bound per axis, normalised -1 .. 1. Unset brushes are (1, -1).
struct PcoordsBrush {
    float upper = 1, lower = -1;
};

// Lines, colours, limits and histograms of the range; the brushes applied when anything is drawn.
ParallelCoords create_parallel_coords(const ParallelCoordsInput& in, std::span<const PcoordsBrush> brushes);

// Whether a sample's values pass every axis's brush (both bounds included). An axis without a
// range (a constant channel) is passed by every sample.
bool pcoords_passes(const ParallelCoords& pc, const ParallelCoordsInput& in, std::span<const PcoordsBrush> brushes,
                    std::int64_t sample);

// Highlights the lines whose points all lie within the brushes (raised to z = 0.5, coloured by
// height) and dims the others (z = 0, half the alpha); refills the brushed histogram.
void parallel_coordinates_intensity_adjust(ParallelCoords& pc, std::span<const PcoordsBrush> brushes);

// What the brushes did to the marked events of the split (process-wide: one parallel-coordinates
// slot at most). The brushes only ever own the marks they wrote: a sample they leave gets back
// the mark it had before they wrote it, so brushing never wipes the user's own marks.
struct PcoordsMarks {
    std::vector<std::int32_t> parallel_coordinates_temp_marked_events;  // proposals per sample, 0 none
    std::vector<std::int32_t> before;   // the mark a sample had before the brushes wrote it
    std::vector<std::uint8_t> written;  // 1 where the brushes' value stands
    std::vector<std::int32_t> wrote;    // ... and that value
};

// Samples [start, end) of `marks` (the split's marked-event channel): the ones `passes` accepts
// take `value`; a sample the brushes wrote earlier and that no longer passes gets its old mark
// back (unless something else has overwritten it since). Returns whether any mark changed.
bool pcoords_write_marks(std::span<std::int32_t> marks, PcoordsMarks& m, std::int64_t start, std::int64_t end,
                         const std::function<bool(std::int64_t)>& passes, std::int32_t value);

// The proposals of the marked-event filter: over [start, end), `value` where the sample's mark is
// `filter` and `passes` accepts it, 0 elsewhere (the whole split sized as `marks`).
void pcoords_propose_marks(std::span<const std::int32_t> marks, PcoordsMarks& m, std::int64_t start, std::int64_t end,
                           const std::function<bool(std::int64_t)>& passes, std::int32_t filter, std::int32_t value);

// A slot's last build and its segments as the view draws them: x scaled by 2 / N so the axes
// span the slot, two ends of x, y, z and two RGBA colours per segment.
struct PcoordsScene {
    ParallelCoords pc;
    std::vector<double> ends;
    std::vector<float> colours;
    // The axes (grey, their brushed part yellow beside them) and, when asked, each axis's
    // histogram as bars to its right: two ends of x, y, z and two RGBA colours per line.
    std::vector<double> frame_ends;
    std::vector<float> frame_colours;
    std::string status;  // why nothing is drawn, empty when something is
};

// The segments of `pc` into the scene's ends and colours.
void pcoords_scene_lines(PcoordsScene& s);

// The axes of `s.pc` with the brushes (upper, lower per axis) and, with `histograms`, the bars of
// each axis's histogram (bin 0 at the bottom, the largest count 0.4 of the gap between axes).
inline constexpr float pcoords_axis_colour[4] = {0.6f, 0.6f, 0.6f, 1.f};
inline constexpr float pcoords_brush_colour[4] = {1.f, 1.f, 0.f, 1.f};
inline constexpr float pcoords_hist_colour[4] = {0.2f, 0.6f, 1.f, 1.f};
void pcoords_scene_frame(PcoordsScene& s, std::span<const PcoordsBrush> brushes, bool histograms);

}  // namespace vekt
