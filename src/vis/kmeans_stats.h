#pragma once
// The per-node statistics of a k-means clustering and their file: the mean and deviation of each
// node's member distances and axis values, or, with the node radius or the exclusion sphere, the
// root-mean-square distance of the members that count.
#include <span>
#include <string>
#include <vector>

#include "vis/kmeans.h"

namespace vekt {

struct KmeansNodeStats {
    int nodes = 0;
    // Per node: means and deviations (root of the mean squared deviation) of the member distance
    // and the members' x, y, z axis values. With the node radius or the sphere only
    // `sd_distance` is filled, with the root-mean-square distance; the rest stays 0.
    std::vector<double> mean_distance, mean_x, mean_y, mean_z;
    std::vector<double> sd_distance, sd_x, sd_y, sd_z;
};

// `x`, `y`, `z`: the axis values of each point (as many as the clustering's points). A node
// without members keeps zeros.
KmeansNodeStats kmeans_node_stats(const KmeansResult& r, std::span<const double> x, std::span<const double> y,
                                  std::span<const double> z, bool sphere_on, bool node_radius_on, double node_radius);

// The file's name: base + "_kmeans_node_stats_data_" + counter + ".csv".
std::string kmeans_stats_export_name(const std::string& base, const std::string& counter);
// The channel names the file gives the three axes: the histogram labels with "smoothed" for
// "smooth", then "Altitude" and "Climb rate"; empty past the list.
std::string kmeans_stats_channel_name(int selection);
std::string kmeans_stats_export_text(const KmeansNodeStats& s, const std::string& ch1, const std::string& ch2,
                                     const std::string& ch3);

}  // namespace vekt
