#pragma once
// What a 1D/2D histogram derives from its grid besides the drawing: the cumulative frequency
// along x, the convex hull of the occupied cells with its mask and the share of the data above
// each level, and the text of the three files a histogram exports (the grid, the 1D histogram
// with its cumulative frequency, and the hull's level table).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vekt {

// Running sums of the counts of row 0 and the bin where they pass 95 % of the total.
struct HistCumulative {
    std::vector<std::int64_t> running;  // running sum up to and including each column
    std::vector<std::int64_t> counts;   // the plain counts of row 0
    double total = 0;                   // the largest running sum
    double c95 = 0;                     // 0.95 of it
    double fraction_95 = 0;             // (total - first running sum) x 0.95 / total; 0 for an empty row
    int bin_95 = 0;                     // first column whose running sum exceeds c95 (0 when none does)
};
HistCumulative hist_cumulative(std::span<const std::int32_t> counts, int bins_x);

// The convex hull of the occupied cells (height above 0), walked by gift wrapping from the first
// occupied cell in row-major order; the mask marks the hull's boundary (1) and interior (2).
inline constexpr int hist_levels = 101;  // levels 0 .. 100 percent of the largest height
struct HistHull {
    std::vector<float> occupied_cols, occupied_rows;  // every occupied cell, row-major
    std::vector<std::int32_t> cells;                  // hull: indices into the occupied lists, walking order
    std::vector<float> distinct_heights;              // ascending
    std::vector<std::int32_t> mask;                   // per cell: 0 outside, 1 boundary, 2 interior
    std::int32_t hull_cells = 0;                      // non-zero mask cells
    double height_sum = 0;
    float centre_col = 0, centre_row = 0;             // centre of the occupied cells' bounding box
    // Per level k: the summed excess of the heights above k % of the largest height, and the
    // occupied cells at or above that level.
    std::array<double, hist_levels> excess{};
    std::array<std::int32_t, hist_levels> points{};
    bool empty() const { return occupied_cols.empty(); }
};
HistHull hist_convex_hull(std::span<const double> heights, int bins_x, int rows);

// The data above a water level (the level curve off). For each threshold t from the largest count
// down to 0, the share of the data above it: 100 x sum(count - t over the counts above t) / sum of
// the counts. The chosen threshold is an index into that list, limited to it; the surface holds
// count - t for the cells above the chosen threshold and 0 elsewhere.
struct HistWaterLevel {
    std::vector<std::int32_t> thresholds;  // the largest count, ..., 1, 0
    std::vector<double> percent;           // per threshold
    std::int32_t max_count = 0;
    std::int32_t chosen = 0;  // index into `thresholds`
    std::vector<std::int32_t> surface;  // per cell, row * bins_x + column
    std::int32_t level() const { return thresholds.empty() ? 0 : thresholds[static_cast<std::size_t>(chosen)]; }
};
HistWaterLevel hist_water_level(std::span<const std::int32_t> counts, std::int32_t chosen);

// Marks the cells of the segment between the centres of cells (x1, y1) and (x2, y2) as boundary.
void fill_hull_mask(std::vector<std::int32_t>& mask, int bins_x, int rows, int x1, int y1, int x2, int y2);

// The curves drawn over a histogram, as lines in the slot's -1 .. 1 square: each line two ends of
// (x, y, z) and two RGBA colours. 1D: the cumulative frequency through the bars' centres, rising
// from the bottom edge to the top at the total. 2D: the hull's outline through its cells' centres,
// just above the floor.
struct HistLines {
    std::vector<double> ends;
    std::vector<float> colours;
};
inline constexpr float hist_cumulative_colour[4] = {0.2f, 0.9f, 1.0f, 1.0f};
inline constexpr float hist_hull_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
void add_cumulative_lines(const HistCumulative& c, HistLines& out);
void add_hull_lines(const HistHull& h, int bins_x, int rows, HistLines& out);
// The 1D cut of a 2D histogram: the band of row `row` outlined on the floor and the profile of its
// heights over it (height / largest, as the cells are raised), in yellow.
inline constexpr float hist_cut_colour[4] = {1.0f, 1.0f, 0.0f, 1.0f};
void add_cut_lines(std::span<const double> heights, int bins_x, int rows, int row, double max_height, HistLines& out);

// The labels the histogram files give a channel selection: 52 for x (the 50 channel entries, the
// time axis, the run length), the first 50 for y. Null past the list.
const char* hist_export_x_label(int selection);
const char* hist_export_y_label(int selection);

// <folder-less> names of the files: form A prefix + base + "_data_" + counter + ".csv", form B
// base + infix + counter + ".csv".
std::string hist_2d_export_name(const std::string& base, const std::string& counter);
std::string hist_cumu_export_name(const std::string& base, const std::string& counter);
std::string hist_hull_export_name(const std::string& base, const std::string& counter);
std::string hist_1d_cut_export_name(const std::string& base, const std::string& counter);

// One histogram's block of the grid file: name, axis labels, the ranges in use, the total, the
// x bin edges and one row per y bin from the top with every cell's height as an integer (a
// difference whose smallest value is negative has it added back first).
struct Hist2dExportInput {
    std::string name, x_label, y_label;
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;  // the ranges in use
    int bins_x = 0, rows = 0;
    std::span<const double> heights;
    bool is_difference = false;
    double diff_min = 0;
    // "Data above water level" after the grid: the chosen threshold, the largest count and the
    // surface above the threshold, row by row from the top (null: no such block).
    const HistWaterLevel* water = nullptr;
};
std::string hist_2d_export_text(const Hist2dExportInput& in);

// The 1D cut: the name and label rows, the x bin edges, then the single row `row` (counted from
// the bottom; led by the y label when it is the top row) with its heights.
std::string hist_1d_cut_export_text(const Hist2dExportInput& in, int row);

// The 1D histogram with its cumulative frequency: one row per x bin from `x_min` in steps of
// `width`, then the 95 % bin.
std::string hist_cumu_export_text(const HistCumulative& c, double x_min, double width);

// The hull's level table: per level the share of the data above it and the share of the hull's
// cells occupied at it, in percent.
std::string hist_hull_export_text(const HistHull& h);

}  // namespace vekt
