// The urchins the user's way on the example recording: the white lines taken into the two range
// boxes, "Search dataset", "Create urchin", "Apply" and the export. The facet layout, the bins of
// both ranges and their difference are worked out here from the channels, not taken from the
// program.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "app/load/load_pipeline.h"
#include "support/page_hand.h"
#include "support/test_support.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

using V3 = std::array<double, 3>;

void set_white_lines(Workbench& wb, int left, int right) {
    wb.controls.set_value("values_slider", left);
    wb.controls.set_value("values2_slider", right);
    run_pipeline(wb);
}

// Facets ring by ring: n + 1 rings from the pole at polar angle 0 to the pole at pi, a polar
// step of g + (pi - n g) / n; on a ring at polar angle p, m = floor(2 pi / g sin p) facets at
// azimuths 0, s, 2s ... below 2 pi - g with s = g + (2 pi - m g) / m, one facet where m is 0.
std::vector<V3> ring_layout(double g_deg) {
    const double pi = std::numbers::pi, g = g_deg * pi / 180;
    const int n = static_cast<int>(std::floor(pi / g));
    const double step = g + (pi - n * g) / n;
    std::vector<V3> out;
    for (int k = 0; k <= n; ++k) {
        const double p = k * step;
        const int m = static_cast<int>(std::floor(2 * pi / g * std::sin(p)));
        if (m <= 0) {
            out.push_back({std::sin(p), std::cos(p), 0});
            continue;
        }
        const double s = g + (2 * pi - m * g) / m;
        for (int j = 0; 0 + j * s < 2 * pi - g; ++j) {
            const double q = j * s;
            out.push_back({std::sin(p) * std::cos(q), std::cos(p), -std::sin(p) * std::sin(q)});
        }
    }
    return out;
}

class UrchinPage : public ::testing::Test {
protected:
    TestBench b;
    Workbench& wb = b.wb;
    void SetUp() override { ASSERT_TRUE(load_example_recording(b)); }
    double ch(int c, std::int64_t i) const { return wb.store.at(c, i); }
    // |acceleration| (channels 0..2 / 4096), at most 15: the magnitude "Search dataset" finds.
    double magnitude(std::int64_t i) const {
        return std::min(std::sqrt(ch(0, i) * ch(0, i) + ch(1, i) * ch(1, i) + ch(2, i) * ch(2, i)) / 4096.0, 15.0);
    }
    double box(const char* name) const { return std::stod(wb.controls.text(name)); }
};

TEST_F(UrchinPage, RangesFromTheWhiteLinesThenFacetsAndBinsAsCountedHere) {
    const std::int64_t T = wb.store.target_events;
    ASSERT_GT(T, 6000);
    // A split load spans both ranges over it.
    for (const char* box : {"urchin1_start", "urchin2_start"}) EXPECT_EQ(wb.controls.text(box), "1") << box;
    for (const char* box : {"urchin1_stop", "urchin2_stop"}) EXPECT_EQ(wb.controls.text(box), std::to_string(T)) << box;
    const std::int64_t L = wb.traces.window.Left_extreme_value;
    set_white_lines(wb, 2100, 100);
    press(wb, "urchin_limits1");
    EXPECT_EQ(wb.controls.text("urchin1_start"), std::to_string(L + 100));
    EXPECT_EQ(wb.controls.text("urchin1_stop"), std::to_string(L + 2100));
    set_white_lines(wb, 3000, 4200);
    press(wb, "urchin_limits2");
    EXPECT_EQ(wb.controls.text("urchin2_start"), std::to_string(L + 3001));
    EXPECT_EQ(wb.controls.text("urchin2_stop"), std::to_string(L + 4201));

    // "Create urchin" waits for the search.
    EXPECT_FALSE(wb.controls.enabled("gsphere_create_urchin"));
    press(wb, "gsphere_go");
    double largest = 0;
    for (std::int64_t i = 0; i < T; ++i) largest = std::max(largest, magnitude(i));
    EXPECT_NEAR(box("opengl_urchin_max_amplitude_tb"), largest, largest * 1e-5);
    EXPECT_EQ(wb.controls.text("opengl_urchin_max_amplitude_set_tb"), wb.controls.text("opengl_urchin_max_amplitude_tb"));
    // A lower limit, so that the top of the magnitudes falls outside the bins.
    const double A = 1.1;
    enter(wb, "opengl_urchin_max_amplitude_set_tb", "1.1");
    // Acceptance angle 15 degrees, cone 12 degrees (quarter-degree sliders); 10 x 10 bins.
    wb.controls.set_value("opengl_gs_angle", 60);
    wb.controls.table().at("opengl_gs_angle").on_change(wb);
    wb.controls.set_value("opengl_gs_angle2", 48);
    wb.controls.table().at("opengl_gs_angle2").on_change(wb);
    wb.controls.set_value("opengl_gs_hist_bins", 10);
    press(wb, "gsphere_create_urchin");
    const Urchins& u = wb.vis.urchins;
    ASSERT_TRUE(u.ok) << b.fakes.prompts.last_text();

    const std::vector<V3> facets = ring_layout(15);
    ASSERT_EQ(u.facets.size(), facets.size());
    EXPECT_EQ(wb.controls.text("opengl_facets"), std::to_string(facets.size()));
    EXPECT_EQ(wb.controls.state("opengl_which_hist").maximum, static_cast<int>(facets.size()) - 1);
    for (std::size_t f = 0; f < facets.size(); ++f)
        for (std::size_t a = 0; a < 3; ++a) ASSERT_NEAR(u.facets[f][a], facets[f][a], 1e-12) << f << " " << a;

    // Counts: each sample of a range (both ends) in every facet whose 12-degree cone holds its
    // static-acceleration direction, in bin floor(magnitude / A x (B - 1)) when below A.
    const std::size_t F = facets.size(), B = 100;
    const double cone = std::cos(12 * std::numbers::pi / 180);
    auto count = [&](std::int64_t from, std::int64_t to) {
        std::vector<double> h(F * B, 0.0);
        for (std::int64_t i = from; i <= to; ++i) {
            const V3 s{ch(14, i), ch(15, i), ch(16, i)};
            const double l = std::hypot(s[0], s[1], s[2]);
            const double m = magnitude(i);
            if (!(l > 0) || m >= A) continue;
            const auto bin = static_cast<std::size_t>(m / A * (B - 1));
            for (std::size_t f = 0; f < F; ++f)
                if ((s[0] * facets[f][0] + s[1] * facets[f][1] + s[2] * facets[f][2]) / l > cone) h[f * B + bin] += 1;
        }
        return h;
    };
    const std::vector<double> h1 = count(L + 100, L + 2100), h2 = count(L + 3001, L + 4201);
    ASSERT_EQ(u.bins, 100);
    double total = 0;
    for (double c : h1) total += c;
    ASSERT_GT(total, 1000);
    // Range 1 (2001 samples) is longer than range 2 (1201): range 2 is scaled up by 2001 / 1201.
    const double r = 2001.0 / 1201.0;
    for (std::size_t k = 0; k < F * B; ++k) {
        ASSERT_EQ(u.hist1[k], h1[k]) << k;
        ASSERT_EQ(u.hist2[k], h2[k]) << k;
        ASSERT_NEAR(u.diff[k], std::abs(h1[k] - h2[k] * r), 1e-9) << k;
        ASSERT_EQ(u.negative[k], h1[k] - h2[k] * r < 0 ? 1 : 0) << k;
    }
    // The other order: urchin 2 less urchin 1, the shorter range 2 still scaled up.
    choose(wb, "urchins_select", 1);
    press(wb, "gsphere_create_urchin");
    for (std::size_t k = 0; k < F * B; ++k) ASSERT_NEAR(wb.vis.urchins.diff[k], std::abs(h2[k] * r - h1[k]), 1e-9) << k;
    EXPECT_EQ(wb.vis.urchins.hist1, h1);

    // The export: the ranges, the scale note, the facet axes and one row of bins per bin.
    TempDir dir;
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "walk");
    wb.controls.set_text("split_counter", "7");
    press(wb, "urchin_export");
    const std::string text = read_text_file(dir.file("walk_urchin_7.csv"));
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 7 + B);
    EXPECT_EQ(lines[0], "Urchin 1 start:," + std::to_string(L + 100) + ",stop:," + std::to_string(L + 2100));
    EXPECT_EQ(lines[1], "Urchin 2 start:," + std::to_string(L + 3001) + ",stop:," + std::to_string(L + 4201));
    EXPECT_EQ(lines[2].rfind("Urchin 1 larger than 2 so multiply urchin 2 bins by: 1.666", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("X,", 0), 0u);
    EXPECT_EQ(lines[6].rfind(",F#1 U#1,F#1 U#2,F#1 U#3,,F#2 U#1,", 0), 0u) << lines[6];
    EXPECT_EQ(wb.controls.text("split_counter"), "8");
    // Every line holds a first column and four columns a facet.
    for (std::size_t k = 3; k < lines.size(); ++k) EXPECT_EQ(std::count(lines[k].begin(), lines[k].end(), ','), static_cast<long>(4 * F + 1)) << k;
    // A bin row: urchin 1, urchin 2, the signed difference of facet f.
    std::size_t kmax = 0;
    for (std::size_t k = 0; k < F * B; ++k)
        if (h1[k] > h1[kmax]) kmax = k;
    const std::size_t f = kmax / B, bin = kmax % B;
    std::vector<std::string> cells;
    std::istringstream row(lines[7 + bin]);
    for (std::string c; std::getline(row, c, ',');) cells.push_back(c);
    ASSERT_GT(cells.size(), 4 * f + 3);
    EXPECT_DOUBLE_EQ(std::stod(cells[1 + 4 * f]), h1[kmax]);
    EXPECT_DOUBLE_EQ(std::stod(cells[2 + 4 * f]), h2[kmax]);
    EXPECT_NEAR(std::stod(cells[3 + 4 * f]), h2[kmax] * r - h1[kmax], 1e-3 * std::max(1.0, h1[kmax]));
}

TEST_F(UrchinPage, ApplyTurnsUrchinTwosRawAccelerationIntoTheAccelerationChannels) {
    const std::int64_t T = wb.store.target_events;
    wb.controls.set_text("urchin2_start", "500");
    wb.controls.set_text("urchin2_stop", "800");
    std::vector<std::array<std::int32_t, 3>> before(static_cast<std::size_t>(T));
    for (std::int64_t i = 0; i < T; ++i)
        for (int a = 0; a < 3; ++a) before[static_cast<std::size_t>(i)][static_cast<std::size_t>(a)] = wb.store.at(a, i);
    enter(wb, "urchin2_offset_x_tb", "0");
    enter(wb, "urchin2_offset_y_tb", "0");
    enter(wb, "urchin2_offset_z_tb", "90");
    press(wb, "apply_urchin2_offset");
    // A quarter turn about z: (a, b, c) -> (-b, a, c), from the raw acceleration.
    for (std::int64_t i = 500; i < 800; ++i) {
        const double a = ch(49, i) / 4096.0, bb = ch(50, i) / 4096.0, c = ch(51, i) / 4096.0;
        ASSERT_NEAR(ch(0, i), -bb * 4096.0, 1.0) << i;
        ASSERT_NEAR(ch(1, i), a * 4096.0, 1.0) << i;
        ASSERT_NEAR(ch(2, i), c * 4096.0, 1.0) << i;
    }
    // The stop is not turned, nor any sample outside the range.
    for (std::int64_t i : {std::int64_t{0}, std::int64_t{499}, std::int64_t{800}, T - 1})
        for (int a = 0; a < 3; ++a) EXPECT_EQ(wb.store.at(a, i), before[static_cast<std::size_t>(i)][static_cast<std::size_t>(a)]) << i;
    for (const char* box : {"urchin2_offset_x_tb", "urchin2_offset_y_tb", "urchin2_offset_z_tb"}) EXPECT_EQ(wb.controls.text(box), "0");
}

TEST_F(UrchinPage, BadInputSaysWhatIsMissingAndKeepsTheLastUrchins) {
    // Before any search there is nothing to create from.
    EXPECT_FALSE(wb.controls.enabled("gsphere_create_urchin"));
    press(wb, "gsphere_go");
    wb.controls.set_text("urchin1_start", "100");
    wb.controls.set_text("urchin1_stop", "900");
    wb.controls.set_text("urchin2_start", "1000");
    wb.controls.set_text("urchin2_stop", "1500");
    press(wb, "gsphere_create_urchin");
    ASSERT_TRUE(wb.vis.urchins.ok) << b.fakes.prompts.last_text();
    const std::vector<double> kept = wb.vis.urchins.hist1;
    struct Case {
        const char* box;
        const char* text;
        const char* said;
    };
    for (const Case& c : {Case{"urchin1_start", "abc", "whole sample number"}, Case{"urchin2_stop", "12.5", "whole sample number"},
                          Case{"opengl_urchin_max_amplitude_set_tb", "0", "amplitude limit"},
                          Case{"opengl_urchin_max_amplitude_set_tb", "many", "amplitude limit"}}) {
        const std::string was = wb.controls.text(c.box);
        wb.controls.set_text(c.box, c.text);
        press(wb, "gsphere_create_urchin");
        EXPECT_NE(b.fakes.prompts.last_text().find(c.said), std::string::npos) << c.box << ": " << b.fakes.prompts.last_text();
        EXPECT_EQ(wb.vis.urchins.hist1, kept) << c.box;
        wb.controls.set_text(c.box, was);
    }
    // A range wholly past the split.
    wb.controls.set_text("urchin1_start", "999999990");
    wb.controls.set_text("urchin1_stop", "999999999");
    press(wb, "gsphere_create_urchin");
    EXPECT_NE(b.fakes.prompts.last_text().find("within the split"), std::string::npos) << b.fakes.prompts.last_text();
    EXPECT_EQ(wb.vis.urchins.hist1, kept);
}

}  // namespace
}  // namespace vekt::testing
