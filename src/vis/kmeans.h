#pragma once
// K-means clustering of a dot plot's points in scene space: nodes random or placed by hand,
// Lloyd passes until fewer than one point in a thousand changes node or 50 passes have run, an
// exclusion sphere whose points stay out, node colours shaded by the distance to the node, and
// the cluster of every point with grey points carried as a flag, not guessed from the colour.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vekt {

inline constexpr int kmeans_max_nodes = 50;
inline constexpr int kmeans_max_passes = 50;

// The node palette (red, green, blue; components above 1 saturate when drawn).
const std::array<std::array<float, 3>, kmeans_max_nodes>& kmeans_node_palette();

// Node coordinates of random mode: (rand() mod 200 - 100) / 100 from the given generator state.
std::vector<double> kmeans_random_nodes(int k, unsigned seed);

struct KmeansInputs {
    std::span<const double> points;  // x, y, z per point, scene units
    std::vector<double> nodes;       // x, y, z per node, k = size / 3 (at most 50)
    bool sphere_on = false;
    std::array<double, 3> sphere_centre{};
    double sphere_diameter = 0.25;
    bool honing = false;             // show one cluster only
    int honing_cluster = 1;          // 1-based
    bool node_radius_on = false;
    double node_radius = 0.1;
    // The stop rule: at most `max_passes` passes, ending early when fewer than `stop_share` of
    // the points changed node (a timing run sets 0 to run every pass).
    int max_passes = kmeans_max_passes;
    double stop_share = 0.001;
};

struct KmeansResult {
    std::vector<double> nodes;              // final node positions
    std::vector<std::int32_t> node;         // node of each point (0-based); -1 inside the sphere
    std::vector<float> distance;            // distance to the node
    std::vector<float> rgba;                // 4 per point
    std::vector<std::uint8_t> grey;         // the point is grey: no cluster
    std::vector<std::int32_t> cluster;      // node + 1, or 0 for a grey point
    std::vector<std::int32_t> members;      // per node, last pass
    std::vector<float> max_distance, min_distance;  // per node, last pass
    int passes = 0;
    int nodes_with_members = 0, nodes_without_members = 0;
    bool ran = false;                       // false when there was no node
};

KmeansResult run_kmeans(const KmeansInputs& in);

// A clustering taken one pass at a time, for honing shown frame by frame: `kmeans_start` takes the
// inputs (the points copied), each `kmeans_pass` runs one pass and colours the points from its
// assignment; `done` is set after the pass that meets the stop rule. The passes end where
// `run_kmeans` ends and leave the same result.
struct KmeansRun {
    KmeansInputs in;
    std::vector<double> points;          // the points the inputs' span refers to
    std::vector<std::uint8_t> inside;    // in the exclusion sphere
    std::vector<std::int32_t> prev;      // node of the previous pass
    std::vector<double> sums;
    KmeansResult r;
    bool done = true;
};
KmeansRun kmeans_start(const KmeansInputs& in);
void kmeans_pass(KmeansRun& run);

// Density clustering: the neighbour lists of the quadratic rule (each point compared with every
// point in order, itself included; a list holds at most 4 neighbours and a full list ends the
// point's search; a found point gets the searching point back when its list has room and does not
// hold it yet), built over a grid of cells of the radius so that large plots finish quickly.
// Clusters are the groups the lists join, numbered 1, 2, ... in order of their first point.
inline constexpr int dbc_list_max = 4;
struct DensityResult {
    std::vector<std::int32_t> list_count;                  // per point
    std::vector<std::array<std::int32_t, dbc_list_max>> lists;
    std::vector<std::int32_t> cluster;                     // per point, 1-based
    int clusters = 0;
};
DensityResult density_clusters(std::span<const double> points, double epsilon);

}  // namespace vekt
