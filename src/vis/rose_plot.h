#pragma once
// The rose plot of a slot (kind 7) on plain values: a circular histogram of headings, one per
// marked-event group, with each group's circular mean angle and mean resultant length r and the
// axial (bimodal) mean of the filtered group; or, for a bearing-error rose, the segments of a
// dead-reckoned track binned by their dead-reckoned bearing and weighted by how far the GPS
// bearing differs from it.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vekt {

inline constexpr int rose_groups = 10;  // group 0 (no filter) and the marked events 1 .. 9
inline constexpr int rose_bins_default = 144;
inline constexpr int rose_bins_min = 4;
inline constexpr int rose_bins_max = 3600;  // a tenth of a degree per bin
int clamp_rose_bins(std::int64_t bins);
// The marked-event filter: 0 every sample in group 0, 1 .. 9 only that event, 10 every sample
// with an event 1 .. 9 in the group of its event.
inline constexpr int rose_filter_all_events = 10;
int clamp_rose_filter(std::int64_t filter);

// Headings are stored as degrees x 4096.
inline constexpr double rose_heading_scale = 4096.0;

struct RoseInputs {
    std::span<const std::int32_t> heading;  // one per sample of the range, degrees x 4096
    std::span<const std::int32_t> marks;    // marked-event value per sample; empty: every sample 0
    int bins = rose_bins_default;           // merged bins; the fine bins are twice as many
    int filter = 0;
    // Bearing-error mode: the segments' dead-reckoned and GPS bearings (degrees), equally long.
    bool bearing_error = false;
    std::span<const double> first, second;
};

struct RoseResult {
    int bins = 0;                              // merged bins per group
    std::vector<double> fine;                  // rose_groups x 2 bins raw counts, group g at g x 2 bins
    std::vector<double> merged;                // rose_groups x bins, group g at g x bins, each 0 .. 1
    std::vector<std::int32_t> sample_bin;      // fine bin of each sample of the range, -1 when left out
    std::array<std::int64_t, rose_groups> group_samples{};  // samples (or segments) binned per group
    std::array<std::int32_t, rose_groups> group_max{};      // largest merged bin before normalising
    std::array<std::int32_t, rose_groups> group_total{};    // sum of the merged bins before normalising
    std::array<double, rose_groups> mean_angle{};           // degrees, 0 .. 360
    std::array<double, rose_groups> r{};                    // mean resultant length, 0 .. 1
    double bi_mean_angle = 0, bi_r = 0;                     // axial mean of the filtered group
    std::int64_t events_out_of_groups = 0;  // samples whose event has no group (above 9)
    std::int64_t angles_wrapped = 0;        // angles outside 0 .. 360 brought back into the circle
    std::int64_t not_numbers = 0;           // bearing-error entries that are not numbers
    // Why nothing is binned (empty range, no sample passes the filter), empty when something is.
    std::string status;
};

// Fine bin of an angle (degrees) among `fine_bins` bins of 360 / fine_bins degrees, the angle
// first brought into 0 .. 360.
int rose_fine_bin(double degrees, int fine_bins);

RoseResult build_rose(const RoseInputs& in);

// The drawing in the slot's -1 .. 1 square, north up and angles clockwise: one wedge per
// non-empty merged bin of each shown group, its radius the bin's normalised value; the mean
// direction of each shown group as a thin needle r long. Two triangles per wedge, vertices
// (x, y, z) with one RGBA per vertex.
// While the rose is opened on one group (`opening` 0 closed .. 100 open), that group stands out:
// its wedges and needle reach out to 1 + 0.25 x opening / 100 times their length, and the other
// groups fade to a quarter of their opacity.
struct RoseMesh {
    std::vector<double> vertices;
    std::vector<double> colours;
};
struct RoseOpening {
    int group = 0;    // 0 .. 9, the group opened on
    int opening = 0;  // 0 .. 100
};
void build_rose_mesh(const RoseResult& r, RoseMesh& out, RoseOpening open = {});
// The colour of a group's wedges (RGBA).
std::array<double, 4> rose_group_colour(int group);

struct RoseScene {
    RoseResult rose;
    RoseMesh mesh;
    std::string status;
};

}  // namespace vekt
