/*
 * Builds the text of two data files in memory and returns it; writing it to disk is left to the
 * caller. dot_points_export_text writes a header and one row per point, with column groups chosen
 * by flags, and node_pattern_export_text lists the node sequences first in order and then grouped
 * by kind. Spans or lists shorter than expected are filled with 0 rather than read past their end.
 */
#include "controls/number_text.h"
#include "vis/vis_exports_text.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace vekt {

namespace {

const char* const crlf = "\r\n";


double at(std::span<const double> s, std::size_t i) { return i < s.size() ? s[i] : 0.0; }

void sequence_row(const NodeSequence& q, std::string& s) {
    const std::size_t n = q.nodes.size();
    // Written as k + 1 < n because n - 1 would wrap round for an empty sequence. A sequence of no
    // or one node gives an empty row.
    for (std::size_t k = 0; k + 1 < n; ++k) {
        s += std::to_string(q.nodes[k]) + ",";
        s += std::to_string(k < q.samples.size() ? q.samples[k] : 0) + ",";
        s += number_text(k < q.variability.size() ? q.variability[k] : 0.0f, 6) + ",";
    }
    s += crlf;
}

}  // namespace

std::string dot_points_export_text(const DotPointsColumns& c) {
    std::string s = "X,Y,Z";
    // The gravity, force and power columns come with the subtraction only: their headers too.
    if (c.subtract) s += ",(-gravity): X - X_sm,(-gravity): Y - Y_sm,(-gravity): Z - Z_sm";
    // The row loop tests the same flags in the same order; a column added here needs its value
    // there, or headers and values drift apart.
    if (c.subtract && c.force)
        s += ",(force): (X - X_sm) * mass * 9.81,(force): (Y - Y_sm ) * mass * 9.81,(force): (Z - Z_sm) * mass * 9.81";
    if (c.subtract && c.depth)
        s += ",Depth (m) (pressure * 10.3),Diff depth (m/s),Speed (m/s),Pitch (Deg),"
             "(work done/s aka power): (X - X_sm) * mass * diff_depth * samp_freq / diff_step / sin(pitch_sm),"
             "(work done/s aka power): (Y - Y_sm) * mass * diff_depth * samp_freq / diff_step / sin(pitch_sm),"
             "(work done/s aka power): (Z - Z_sm) * mass * diff_depth * samp_freq / diff_step / sin(pitch_sm)";
    s += crlf;
    // The number of rows follows the scene coordinates even with subtract, where the coordinates
    // themselves are not written.
    const std::size_t n = c.xyz.size() / 3;
    // A size of 0 is taken as 1 so that the coordinates come out undivided.
    const double size = c.sphere_size != 0.0 ? c.sphere_size : 1.0;
    for (std::size_t p = 0; p < n; ++p) {
        if (!c.subtract) {
            s += number_text(c.xyz[3 * p] / size, 12) + "," + number_text(c.xyz[3 * p + 1] / size, 12) + "," +
                 number_text(c.xyz[3 * p + 2] / size, 12) + crlf;
            continue;
        }
        const double raw[3] = {at(c.raw_x, p), at(c.raw_y, p), at(c.raw_z, p)};
        const double diff[3] = {raw[0] - at(c.smooth_x, p), raw[1] - at(c.smooth_y, p), raw[2] - at(c.smooth_z, p)};
        for (double v : raw) s += number_text(v, 12) + ",";
        for (double v : diff) s += number_text(v, 12) + ",";
        if (c.force)
            for (double v : diff) s += number_text(v * (c.mass * 9.81), 12) + ",";
        if (c.depth) {
            const double d = at(c.depth_diff, p);
            const double pitch = at(c.pitch_deg, p);
            s += number_text(at(c.depth_m, p), 12) + ",";
            s += number_text(d, 12) + ",";
            // A value of 0.5 at a pitch of 30 degrees gives 0.5 / 0.5 = 1. The pitch is kept in
            // degrees and converted for the sine alone.
            s += number_text(d / std::sin(pitch * std::numbers::pi / 180.0), 12) + ",";
            s += number_text(pitch, 12) + ",";
            for (double v : diff) s += number_text(v * d, 12) + ",";
        }
        s += crlf;
    }
    return s;
}

std::string node_pattern_export_text(const NodeGraph& g) {
    std::string s = "Total number of sequences, " + std::to_string(g.sequences.size()) + crlf;
    const char* const title =
        " listed chronologically in triplets (node# / persistence within node / variance of those datapoints within "
        "the node)";
    s += std::string("All sequences") + title + crlf;
    for (const NodeSequence& q : g.sequences) sequence_row(q, s);
    // Entry 0 of the distinct list is a placeholder.
    const std::size_t distinct = g.distinct.empty() ? 0 : g.distinct.size() - 1;
    s += "Total number of unique sequences, " + std::to_string(distinct) + crlf;
    s += std::string("All sequences within a common grouping") + title + crlf;
    for (std::size_t d = 1; d <= distinct; ++d) {
        s += std::string("New sequence") + crlf;
        // Scans the sequences once per kind, which keeps their order within a group without
        // sorting.
        for (std::size_t q = 0; q < g.sequences.size() && q < g.sequence_distinct.size(); ++q)
            if (static_cast<std::size_t>(g.sequence_distinct[q]) == d) sequence_row(g.sequences[q], s);
    }
    return s;
}

}  // namespace vekt
