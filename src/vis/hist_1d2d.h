#pragma once
// The 1D/2D histogram of a slot on plain values: counting samples into a grid of up to
// 400 x 400 cells over the automatic range of the data or a locked user range, the drawing
// heights (plain or logarithmic), islands of cells above a level, the cell-wise difference of two
// histograms of equal bins, the run lengths of a cluster sequence and their counting, and the copy
// of the automatic limits into the user's.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vis/hist_1d2d_curves.h"

namespace vekt {

// Bins per axis: the wheel steps them within 3 .. 400; anything else is kept within 1 .. 400.
inline constexpr int hist_bins_max = 400;
int clamp_hist_bins(std::int64_t bins);

struct HistBinInputs {
    std::span<const double> x;  // one value per sample
    std::span<const double> y;  // 2D only, as long as x
    // The samples the slot's filters keep, one byte a sample (empty: every sample). A sample left
    // out neither counts nor widens the automatic range; on the time axis it still takes its place.
    std::span<const std::uint8_t> accept;
    // Time axis on x: the column is the running bin number over the range instead of a value.
    bool x_is_time = false;
    int bins_x = 30, bins_y = 30;
    bool two_d = false;
    bool log_amp = false;
    // Counting inside the user range: 1D x_min <= x < x_max, 2D both ends included.
    bool lock_ranges = false;
    double user_x_min = 0, user_x_max = 1, user_y_min = 0, user_y_max = 1;
};

struct HistGrid {
    int bins_x = 0;
    int rows = 0;  // bins_y in 2D, 1 in 1D
    std::vector<std::int32_t> counts;  // row * bins_x + column
    std::vector<double> heights;       // the count, or ln(count) in log mode (0 for an empty cell)
    // The automatic ranges; each maximum raised by 0.0001 of the range so that the largest value
    // falls into the last bin.
    double auto_x_min = 0, auto_x_max = 0, auto_y_min = 0, auto_y_max = 0;
    double bin_width_x = 1, bin_width_y = 1;  // in use: automatic or user range; a zero width is 1
    bool auto_below_user_x = false;   // the automatic x range reaches outside the user range
    bool auto_beyond_user_y = false;  // the same for y
    std::int64_t total_count = 0;
    double max_height = 0;
    bool empty() const { return total_count == 0; }
};

// Counts the samples. A sample whose value is not a finite number is not counted and does not
// widen the automatic range; `non_finite` receives how many there were. `sample_cells`, when
// given, receives the cell (row * bins_x + column) each sample was counted in, -1 for a sample
// not counted.
HistGrid bin_histogram(const HistBinInputs& in, std::int64_t* non_finite = nullptr,
                       std::vector<std::int32_t>* sample_cells = nullptr);

// Cells whose height lies above `level_percent` of the largest height, joined into 8-connected
// islands; labels 2, 3, ... in row-major order of each island's first cell, 0 elsewhere.
struct HistIslands {
    std::vector<std::int32_t> labels;
    int count = 0;
};
HistIslands find_hist_islands(std::span<const double> heights, int bins_x, int rows, double level_percent);

// The difference of two histograms of equal bins: every cell occupied in either is occupied here,
// its height (first - second, or second - first when reversed), each side divided by its largest
// height in unit mode, else by its total when `by_total`, else by 1 (a zero divisor counts as 1).
// The occupied cells' heights are then normalised to 0..1 (unit mode) or shifted by the smallest
// difference; equal extremes give 0.
struct HistDiffSide {
    std::span<const double> heights;
    double max_height = 0;
    std::int64_t total_count = 0;
};
struct HistDifference {
    std::vector<double> heights;
    std::vector<std::uint8_t> occupied;
    double diff_min = 0, diff_max = 0;
    double max_height = 0;
};
HistDifference hist_difference(const HistDiffSide& first, const HistDiffSide& second, bool reversed, bool unit, bool by_total);

// The lengths of the runs of consecutive samples whose cluster stays the same and is above 0.
std::vector<std::int64_t> cluster_run_lengths(std::span<const std::int32_t> clusters);

// Counts run lengths into `bins` columns: over the automatic range (smallest to largest length,
// the maximum raised as for values) or, locked, over the user range (x_min <= L < x_max). The
// longest run lands in the last bin.
HistGrid bin_run_lengths(std::span<const std::int64_t> runs, int bins, bool log_amp, bool lock_ranges, double user_min,
                         double user_max);

// The user limits taken from the automatic ones, with the bin widths (max - min) / bins.
struct HistLimitsCopy {
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    double bin_width_x = 0, bin_width_y = 0;
};
HistLimitsCopy copy_hist_limits(double x_min, double x_max, double y_min, double y_max, int bins_x, int bins_y);

// The drawing of a histogram in the slot's -1 .. 1 square: one quad per cell with a height above
// 0, two triangles of three vertices (x, y, z) each with one RGBA colour per vertex. 1D: bars
// standing from the bottom edge, their tops at -1 + 2 height / largest; 2D: the cells flat in the
// square, raised by height / largest in z and coloured through the rainbow by that share.
struct HistMesh {
    std::vector<double> vertices;
    std::vector<double> colours;
};
inline constexpr double hist_bar_colour[4] = {1.0, 0.55, 0.15, 1.0};
// The rainbow of share t (0..1): blue, cyan, green, yellow, red.
void hist_rainbow(double t, double rgba[4]);
void build_hist_mesh(std::span<const double> heights, int bins_x, int rows, bool two_d, double max_height, HistMesh& out);

// What a kind-4 slot keeps of its last build, beside its record.
struct Hist1d2dScene {
    HistGrid grid;
    HistIslands islands;
    std::vector<std::uint8_t> occupied;  // difference mode: the cells occupied in either source
    HistMesh mesh;
    HistCumulative cumulative;  // row 0's running sums (1D)
    HistHull hull;              // with the hull option on (2D)
    HistWaterLevel water;       // with the level curve off (hull on, or island division)
    HistLines lines;            // the curves drawn over the cells
    // The cell of each sample of the range from `cells_first` on (-1: not counted), kept while the
    // cascade filter is on, for the pushes of its islands into the behavioural cascade.
    std::vector<std::int32_t> sample_cells;
    std::int64_t cells_first = 0;
    // Why the slot draws nothing (the range, the channel or its values), empty when it draws.
    std::string status;
};

}  // namespace vekt
