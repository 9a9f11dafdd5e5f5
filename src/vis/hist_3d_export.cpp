/*
 * Turns a counted 3D grid into CSV text built in memory, a header with the limits followed by one
 * z-by-y table per x bin, and composes the matching file name; writing the file is left to the
 * caller.
 */
#include "vis/hist_3d_export.h"

#include <cstdio>

namespace vekt {

namespace {

const char* const crlf = "\r\n";

// Six significant digits at most, so limits that differ only beyond that print alike.
std::string g6(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Edge i of an axis: its minimum plus i bin widths (twice the half width).
std::string span_text(const Hist3dGrid& g, int axis, int i) {
    // With a minimum of 0 and a half width of 0.2, bin 3 reads "1.2 to 1.6".
    const double lo = g.limits[static_cast<std::size_t>(axis * 2)], w = 2 * g.half_bin[static_cast<std::size_t>(axis)];
    return g6(lo + i * w) + " to " + g6(lo + (i + 1) * w);
}

}  // namespace

std::string hist3d_export_name(const std::string& base, const std::string& counter) {
    return "3d_hist_" + base + "_data_" + counter + ".csv";
}

std::string hist3d_export_text(const Hist3dGrid& g) {
    const int n = g.bins;
    std::string s = "Number of bins (X/Y/Z) = " + std::to_string(n) + crlf;
    s += "X range " + g6(g.limits[0]) + " to " + g6(g.limits[1]) + crlf;
    s += "Y range " + g6(g.limits[2]) + " to " + g6(g.limits[3]) + crlf;
    s += "Z range " + g6(g.limits[4]) + " to " + g6(g.limits[5]) + crlf;
    // A negative bin count is held to 0 before the cast, which would otherwise make it huge.
    const auto cells = static_cast<std::size_t>(n > 0 ? n : 0);
    // A grid without its full cube of counts yields the header lines alone, which keeps the
    // indexing below in bounds.
    if (n <= 0 || g.counts.size() < cells * cells * cells) return s;
    for (int ix = 0; ix < n; ++ix) {
        s += crlf;
        s += crlf;
        s += "X bin " + span_text(g, 0, ix) + " Ordered Z along horizontal Y down" + crlf;
        s += "Z bins,";
        for (int iz = 0; iz < n; ++iz) s += span_text(g, 2, iz) + ",";
        s += crlf;
        for (int iy = 0; iy < n; ++iy) {
            s += "Y bin " + span_text(g, 1, iy) + ",";
            // Uses the cell layout of bin_hist3d, x fastest, so stepping z jumps n x n counts.
            // Every value, the last included, is followed by a comma.
            for (int iz = 0; iz < n; ++iz)
                s += std::to_string(g.counts[(static_cast<std::size_t>(iz) * cells + static_cast<std::size_t>(iy)) * cells +
                                             static_cast<std::size_t>(ix)]) +
                     ",";
            s += crlf;
        }
    }
    return s;
}

}  // namespace vekt
