/*
 * Formats a rose result as comma-separated text and composes the file's name. After the title row,
 * group_block appends the mean, r and bin rows for group 0 and then for each marked-event group,
 * multiplying the normalised bins by the caller's maximum for that group.
 */
#include "controls/number_text.h"
#include "vis/rose_export.h"

#include <charconv>

namespace vekt {

namespace {

const char* const crlf = "\r\n";


void group_block(const RoseResult& r, int g, double factor, std::string& s) {
    const auto gi = static_cast<std::size_t>(g);
    s += "Mean heading," + number_text(r.mean_angle[gi]) + crlf;
    s += "r value," + number_text(r.r[gi]) + crlf;
    const int bins = r.bins;
    const double w = 360.0 / bins;
    for (int i = 0; i < bins; ++i) {
        // Merged bin i is centred on i x w; bin 0's sector starts before north.
        double lo = i * w - w / 2;
        // With 36 bins w is 10, so bin 0 runs from 355 to 5 and bin 1 from 5 to 15.
        if (lo < 0) lo += 360.0;
        const double hi = i * w + w / 2;
        const double v = r.merged[gi * static_cast<std::size_t>(bins) + static_cast<std::size_t>(i)] * factor;
        s += number_text(lo) + " to " + number_text(hi) + "," + number_text(v) + crlf;
    }
}

}  // namespace

std::string rose_export_name(const std::string& base, const std::string& counter) { return base + "_rose_plot_" + counter + ".csv"; }

std::string rose_export_text(const RoseResult& r, const std::array<std::int32_t, rose_groups>& hist_max) {
    std::string s = std::string("Rose-plot") + crlf;
    // Without a full table for all groups only the title row is returned, since group_block
    // indexes merged unchecked.
    if (r.bins <= 0 || r.merged.size() < static_cast<std::size_t>(rose_groups) * static_cast<std::size_t>(r.bins)) return s;
    group_block(r, 0, hist_max[0], s);
    for (int m = 1; m < rose_groups; ++m) {
        s += "Marked Events = " + std::to_string(m) + crlf;
        group_block(r, m, hist_max[static_cast<std::size_t>(m)], s);
    }
    return s;
}

}  // namespace vekt
