/*
 * Reduces a finished k-means result to per-node figures and writes them as comma-separated text.
 * kmeans_node_stats gathers the figures in one of two modes, and kmeans_stats_export_text lays out
 * the axis columns under channel names that the caller can obtain from kmeans_stats_channel_name.
 * No state is kept between calls.
 */
#include "vis/kmeans_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "vis/hist_1d2d_curves.h"

namespace vekt {

namespace {

const char* const crlf = "\r\n";

// Six significant digits without trailing zeros: 0.123456789 becomes 0.123457, and very large or
// small values use an exponent.
std::string g6(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

KmeansNodeStats kmeans_node_stats(const KmeansResult& r, std::span<const double> x, std::span<const double> y,
                                  std::span<const double> z, bool sphere_on, bool node_radius_on, double node_radius) {
    KmeansNodeStats s;
    s.nodes = static_cast<int>(r.nodes.size() / 3);
    const auto k = static_cast<std::size_t>(s.nodes);
    for (auto* t : {&s.mean_distance, &s.mean_x, &s.mean_y, &s.mean_z, &s.sd_distance, &s.sd_x, &s.sd_y, &s.sd_z}) t->assign(k, 0.0);
    // The shortest input sets the range, so a missing axis value leaves a point out instead of
    // reading past an array.
    const std::size_t n = std::min({r.node.size(), r.distance.size(), x.size(), y.size(), z.size()});
    std::vector<double> count(k, 0.0);
    if (!sphere_on && !node_radius_on) {
        for (std::size_t p = 0; p < n; ++p) {
            // Skips points without a node (-1) and node numbers outside the result, which would
            // index past the per-node arrays.
            if (r.node[p] < 0 || static_cast<std::size_t>(r.node[p]) >= k) continue;
            const auto j = static_cast<std::size_t>(r.node[p]);
            count[j] += 1;
            s.mean_distance[j] += r.distance[p], s.mean_x[j] += x[p], s.mean_y[j] += y[p], s.mean_z[j] += z[p];
        }
        for (std::size_t j = 0; j < k; ++j)
            if (count[j] > 0) s.mean_distance[j] /= count[j], s.mean_x[j] /= count[j], s.mean_y[j] /= count[j], s.mean_z[j] /= count[j];
        // A second walk is needed because the deviations are taken from the finished means.
        for (std::size_t p = 0; p < n; ++p) {
            if (r.node[p] < 0 || static_cast<std::size_t>(r.node[p]) >= k) continue;
            const auto j = static_cast<std::size_t>(r.node[p]);
            const auto sq = [](double a) { return a * a; };
            s.sd_distance[j] += sq(r.distance[p] - s.mean_distance[j]);
            s.sd_x[j] += sq(x[p] - s.mean_x[j]), s.sd_y[j] += sq(y[p] - s.mean_y[j]), s.sd_z[j] += sq(z[p] - s.mean_z[j]);
        }
        // Divides by the member count, not by one less: distances 1 and 3 have mean 2 and
        // deviation 1.
        for (std::size_t j = 0; j < k; ++j)
            if (count[j] > 0)
                for (auto* t : {&s.sd_distance, &s.sd_x, &s.sd_y, &s.sd_z}) (*t)[j] = std::sqrt((*t)[j] / count[j]);
        return s;
    }
    // The members that count: outside the sphere (points inside it belong to no node) and, with
    // the node radius, nearer their node than the full radius.
    for (std::size_t p = 0; p < n; ++p) {
        if (r.node[p] < 0 || static_cast<std::size_t>(r.node[p]) >= k) continue;
        // The negated comparison also leaves out a distance that is not a number.
        if (node_radius_on && !(r.distance[p] < node_radius)) continue;
        const auto j = static_cast<std::size_t>(r.node[p]);
        count[j] += 1;
        s.sd_distance[j] += static_cast<double>(r.distance[p]) * r.distance[p];
    }
    // The distances are squared as they are, without subtracting a mean: 3 and 4 give the root of
    // 12.5, about 3.54.
    for (std::size_t j = 0; j < k; ++j) s.sd_distance[j] = count[j] > 0 ? std::sqrt(s.sd_distance[j] / count[j]) : 0.0;
    return s;
}

std::string kmeans_stats_export_name(const std::string& base, const std::string& counter) {
    return base + "_kmeans_node_stats_data_" + counter + ".csv";
}

std::string kmeans_stats_channel_name(int selection) {
    if (selection == 50) return "Altitude";
    if (selection == 51) return "Climb rate";
    const char* l = hist_export_y_label(selection);
    // A std::string must not be built from a null pointer, so a selection without a label returns
    // early.
    if (l == nullptr) return {};
    std::string name = l;
    if (name.size() >= 6 && name.compare(name.size() - 6, 6, "smooth") == 0) name += "ed";
    return name;
}

// The vectors in s must hold s.nodes entries each, as kmeans_node_stats leaves them. Nodes are
// numbered from 1 in the text, and each takes three lines; the second and third start with a comma
// so that the node column stays blank.
std::string kmeans_stats_export_text(const KmeansNodeStats& s, const std::string& ch1, const std::string& ch2,
                                     const std::string& ch3) {
    std::string t = std::string("3D plot k-means node stats") + crlf;
    t += "Number of nodes: " + std::to_string(s.nodes) + crlf + crlf;
    t += "Channel 1:," + ch1 + crlf + "Channel 2:," + ch2 + crlf + "Channel 3:," + ch3 + crlf + crlf;
    t += std::string(",,Mean,Variance") + crlf;
    for (int i = 0; i < s.nodes; ++i) {
        const auto j = static_cast<std::size_t>(i);
        t += "Node # " + std::to_string(i + 1) + ",Ch1," + g6(s.mean_x[j]) + "," + g6(s.sd_x[j]) + crlf;
        t += ",Ch2," + g6(s.mean_y[j]) + "," + g6(s.sd_y[j]) + crlf;
        t += ",Ch3," + g6(s.mean_z[j]) + "," + g6(s.sd_z[j]) + crlf;
    }
    return t;
}

}  // namespace vekt
