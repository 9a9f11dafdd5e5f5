// The rose histogram file read back by a reader written here from its layout: "Rose-plot", the
// mean heading and r, one row "<from> to <to>,<count>" per bin with bin i spanning
// i x w - w/2 (into 0 .. 360) to i x w + w/2, then a block per marked-event group 1 .. 9 headed
// "Marked Events = m". The counts are the merged bins counted here from the headings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "vis/rose_export.h"

namespace vekt {
namespace {

std::vector<std::string> rows_of(const std::string& text) {
    std::vector<std::string> rows;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "every row ends with CR LF";
        if (end == std::string::npos) break;
        rows.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return rows;
}

double after_comma(const std::string& row, const std::string& label) {
    EXPECT_EQ(row.rfind(label + ",", 0), 0u) << row;
    return std::strtod(row.c_str() + label.size() + 1, nullptr);
}

TEST(RoseExport, FileReadsBackToTheBinsAndMeans) {
    // Headings in degrees with their marked events; 8 bins of 45 degrees, fine bins of 22.5.
    const std::vector<double> deg = {0, 10, 30, 44, 90, 100, 200, 359, 181, 270, 271, 272};
    const std::vector<std::int32_t> ev = {0, 1, 1, 1, 2, 2, 0, 9, 9, 3, 3, 3};
    std::vector<std::int32_t> h;
    for (double d : deg) h.push_back(static_cast<std::int32_t>(d * 4096));
    const int bins = 8;
    for (int filter : {0, 10}) {
        SCOPED_TRACE(filter);
        RoseInputs in;
        in.heading = h;
        in.marks = ev;
        in.bins = bins;
        in.filter = filter;
        const RoseResult r = build_rose(in);
        const std::string text = rose_export_text(r, r.group_max);
        const auto rows = rows_of(text);
        ASSERT_EQ(rows.size(), 1u + 10u * (2u + bins) + 9u);
        EXPECT_EQ(rows[0], "Rose-plot");
        std::size_t at = 1;
        for (int g = 0; g < 10; ++g) {
            if (g > 0) {
                EXPECT_EQ(rows[at++], "Marked Events = " + std::to_string(g));
            }
            EXPECT_NEAR(after_comma(rows[at++], "Mean heading"), r.mean_angle[static_cast<std::size_t>(g)], 1e-9);
            EXPECT_NEAR(after_comma(rows[at++], "r value"), r.r[static_cast<std::size_t>(g)], 1e-12);
            // Counts of the group's merged bins from the headings: fine bin int(a / 22.5), merged
            // bin 0 = fine 15 + fine 0, merged j = fine 2j - 1 + fine 2j.
            std::vector<double> fine(16, 0.0);
            for (std::size_t i = 0; i < deg.size(); ++i) {
                const bool in_group = filter == 0 ? g == 0 : (ev[i] == g && g >= 1);
                if (in_group) fine[static_cast<std::size_t>(deg[i] / 22.5)] += 1;
            }
            for (int b = 0; b < bins; ++b) {
                const std::string& row = rows[at++];
                const double lo = b == 0 ? 360 - 22.5 : b * 45 - 22.5, hi = b * 45 + 22.5;
                const std::size_t to = row.find(" to "), comma = row.find(',');
                ASSERT_NE(to, std::string::npos) << row;
                ASSERT_NE(comma, std::string::npos) << row;
                EXPECT_DOUBLE_EQ(std::strtod(row.substr(0, to).c_str(), nullptr), lo) << row;
                EXPECT_DOUBLE_EQ(std::strtod(row.substr(to + 4, comma - to - 4).c_str(), nullptr), hi) << row;
                const double want = b == 0 ? fine[15] + fine[0] : fine[static_cast<std::size_t>(2 * b - 1)] + fine[static_cast<std::size_t>(2 * b)];
                EXPECT_NEAR(std::strtod(row.c_str() + comma + 1, nullptr), want, 1e-9) << row;
            }
        }
    }
    EXPECT_EQ(rose_export_name("seal", "3"), "seal_rose_plot_3.csv");
}

}  // namespace
}  // namespace vekt
