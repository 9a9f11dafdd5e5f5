#pragma once
// The 3D histogram of a slot (kind 8) on plain values: counting samples into a cube of n x n x n
// cells over three axes, with the automatic ranges of the data or locked user ranges, and the
// drawing of its occupied cells.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vekt {

// Bins per axis: n^3 stays within the slot's block of 1,000,000 cells.
inline constexpr int hist3d_bins_max = 100;
inline constexpr int hist3d_bins_default = 25;
int clamp_hist3d_bins(std::int64_t bins);

struct Hist3dInputs {
    std::span<const double> x, y, z;  // one value per sample each, equally long
    // The samples the slot's filters keep, one byte a sample (empty: every sample); a sample left
    // out neither counts nor widens the automatic limits.
    std::span<const std::uint8_t> accept;
    int bins = hist3d_bins_default;
    // Count only the samples whose three values lie within the user limits, ends included.
    bool lock_ranges = false;
    std::array<double, 6> user_limits{};  // x min, x max, y min, y max, z min, z max
};

struct Hist3dGrid {
    int bins = 0;
    std::vector<std::int32_t> counts;    // cell (ix, iy, iz) at (iz * n + iy) * n + ix
    std::array<double, 6> auto_limits{};  // smallest and largest value per axis of the counted-from samples
    std::array<double, 6> limits{};       // the limits in use: user limits when locked, else automatic
    std::array<double, 3> half_bin{};     // half a bin width on x, y, z over the limits in use
    std::int32_t max_count = 0, min_count = 0;  // over the n^3 cells
    std::int64_t total = 0;                     // samples counted
    std::int64_t non_finite = 0;                // samples left out for a value that is not a number
    bool empty_range = false;                   // an axis range in use is empty: nothing is counted
};

// Cell index on one axis: the integer part of ((v + h - min) / (max - min) x (n - 1)); the half-bin
// shift keeps the maximum inside the last bin. -1 when the range is empty or the index leaves the
// axis.
int hist3d_axis_index(double v, double min, double max, double half_bin, int bins);

Hist3dGrid bin_hist3d(const Hist3dInputs& in);

// The drawing in the slot's -1 .. 1 cube: one box per occupied cell, centred in its cell, its
// edge the cell's width times (count / largest count)^(1/3) so that a box's volume follows its
// count, coloured through the rainbow by count / largest. Two triangles per face, vertices (x, y, z)
// with one RGBA per vertex.
struct Hist3dMesh {
    std::vector<double> vertices;
    std::vector<double> colours;
};
void build_hist3d_mesh(const Hist3dGrid& g, Hist3dMesh& out);

// What a kind-8 slot keeps of its last build, beside its record and its block of cells.
struct Hist3dScene {
    Hist3dGrid grid;
    Hist3dMesh mesh;
    // Why the slot draws nothing (range, channels or their values), empty when it draws.
    std::string status;
};

}  // namespace vekt
