// Differential channels and turning points: the differential of a ramp, the corners of zig-zags
// found by both detectors, and the page driven on the example recording (sources ticked, "Add",
// "Process channels", smoothing, absolute values, a differential of a differential, the range
// box, a split switch, turning points converted to marked events).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "channels/differentials.h"
#include "channels/turning_points.h"
#include "app/view/frame_request.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

TEST(Differentials, RangeFiveOnARampIsConstantAndRangeFourLikewise) {
    const std::int64_t n = 200;
    auto ramp = [n](std::int64_t i) {
        EXPECT_GE(i, 0);
        EXPECT_LT(i, n);
        return 3.0 * static_cast<double>(i) + 7.0;
    };
    std::vector<float> row(static_cast<std::size_t>(n), -1.0f);
    differential_row(ramp, n, 5, 1, false, false, row);
    for (std::int64_t i = 0; i < n; ++i) EXPECT_EQ(row[static_cast<std::size_t>(i)], i >= 3 && i <= n - 3 ? 12.0f : 0.0f) << i;
    differential_row(ramp, n, 4, 1, false, false, row);
    for (std::int64_t i = 0; i < n; ++i) EXPECT_EQ(row[static_cast<std::size_t>(i)], i >= 2 && i <= n - 2 ? 9.0f : 0.0f) << i;
    // Move on by 3: each value fills three samples.
    differential_row(ramp, n, 5, 3, false, false, row);
    EXPECT_EQ(row[3], 12.0f);
    EXPECT_EQ(row[5], 12.0f);
    // A range below 1 reads nothing and leaves the row empty.
    for (int R : {0, -1, -50}) {
        differential_row(ramp, n, R, 1, false, false, row);
        EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](float v) { return v == 0.0f; })) << R;
    }
    // Heading across north: +2, not -358.
    auto heading = [](std::int64_t i) { return i < 10 ? 359.0 : 1.0; };
    differential_row(heading, 20, 5, 1, true, false, row);
    EXPECT_EQ(row[9], 2.0f);
}

// A zig-zag with corners at the given samples (alternating peak, trough), slope 1 per sample.
std::vector<double> zigzag(const std::vector<std::int64_t>& corners, std::int64_t n, bool first_up) {
    std::vector<double> f(static_cast<std::size_t>(n));
    double v = 0;
    bool up = first_up;
    std::size_t next = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        f[static_cast<std::size_t>(i)] = v;
        if (next < corners.size() && i == corners[next]) {
            up = !up;
            ++next;
        }
        v += up ? 1.0 : -1.0;
    }
    return f;
}

TEST(Differentials, ZigZagCornersAreFoundByTheDifferentialDetector) {
    struct Case {
        std::vector<std::int64_t> corners;
        bool first_up;
        int R;
    };
    const Case cases[] = {
        {{50, 100, 150, 200}, true, 5},
        {{40, 70, 130, 160, 230}, false, 3},
        {{30, 60, 90, 120, 150, 180, 210}, true, 7},
        {{100, 120, 200}, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.R);
        const std::int64_t n = 260;
        const auto f = zigzag(c.corners, n, c.first_up);
        std::vector<float> d(static_cast<std::size_t>(n));
        differential_row([&](std::int64_t i) { return f[static_cast<std::size_t>(i)]; }, n, c.R, 1, false, false, d);
        TurningPointSettings s;
        s.positive = s.negative = true;
        s.width = 10;
        s.deviation = 10;
        const TurningPointResult r = find_turning_points(d, c.R, n - c.R, s, 0);
        std::vector<std::int64_t> found;
        for (std::int64_t i = 0; i < n; ++i)
            if (std::abs(r.marks[static_cast<std::size_t>(i)]) == 2) found.push_back(i);
        ASSERT_EQ(found.size(), c.corners.size());
        bool peak = c.first_up;
        for (std::size_t k = 0; k < found.size(); ++k) {
            // The mark sits where the differential first takes the new sign: just after the corner.
            EXPECT_GE(found[k], c.corners[k]);
            EXPECT_LE(found[k], c.corners[k] + c.R / 2 + 1);
            EXPECT_EQ(r.marks[static_cast<std::size_t>(found[k])], peak ? 2 : -2);
            peak = !peak;
        }
        // Only peaks when only "+ve" is ticked.
        s.negative = false;
        const TurningPointResult peaks = find_turning_points(d, c.R, n - c.R, s, 0);
        EXPECT_TRUE(std::none_of(peaks.marks.begin(), peaks.marks.end(), [](std::int32_t v) { return v < 0; }));
        // Nothing with both unticked.
        s.positive = false;
        const TurningPointResult none = find_turning_points(d, c.R, n - c.R, s, 0);
        EXPECT_TRUE(std::all_of(none.marks.begin(), none.marks.end(), [](std::int32_t v) { return v == 0; }));
    }
}

TEST(Differentials, BroadenMarksTheNeighboursAndTheGapsMakeAHistogram) {
    const std::int64_t n = 400;
    std::vector<std::int64_t> corners;  // peaks at even entries, every 20 samples
    for (std::int64_t c = 20; c < n - 20; c += 10) corners.push_back(c);
    corners[10] += 6;  // one gap of 26 between peaks, then one of 14
    const auto f = zigzag(corners, n, true);
    std::vector<float> d(static_cast<std::size_t>(n));
    differential_row([&](std::int64_t i) { return f[static_cast<std::size_t>(i)]; }, n, 3, 1, false, false, d);
    TurningPointSettings s;
    s.positive = true;  // peaks only
    s.broaden = 5;
    s.bins = 13;
    s.rate = 40;
    const TurningPointResult r = find_turning_points(d, 2, n - 3, s, 0);
    std::int64_t centre = -1;
    for (std::int64_t i = 0; i < n && centre < 0; ++i)
        if (r.marks[static_cast<std::size_t>(i)] == 2) centre = i;
    ASSERT_GE(centre, 2);
    for (std::int64_t t = centre - 2; t <= centre + 2; ++t)
        EXPECT_EQ(r.marks[static_cast<std::size_t>(t)], t == centre ? 2 : 1);
    EXPECT_EQ(r.min_gap, 14);
    EXPECT_EQ(r.max_gap, 26);
    // Gaps 20 fall in bin (20 - 14) / 12 * 12 = 6; the gaps of 14 and 26 in the end bins.
    EXPECT_EQ(r.hist[0], 1);
    EXPECT_EQ(r.hist[12], 1);
    const std::int32_t peaks = static_cast<std::int32_t>(corners.size() / 2);
    EXPECT_EQ(r.hist[6], peaks - 3);
    EXPECT_EQ(r.peak_at, 6);
    // Frequencies: 40 / gap.
    const double total = peaks - 1;
    const double mean = (40.0 / 14 + 40.0 / 26 + (total - 2) * 2.0) / total;
    EXPECT_NEAR(r.mean, mean, 1e-9);
}

TEST(Differentials, ZigZagTurnsAreFoundByTheHeadingDetector) {
    struct Case {
        std::vector<double> legs;  // heading of each leg, degrees
        int leg_samples;
        std::vector<int> flagged_turns;  // turns (1 = between leg 0 and 1) expected to be flagged
    };
    const Case cases[] = {
        // Change points at every turn; the stretch after the first is the reference, and the
        // last two change points only close stretches.
        {{0, 90, 0, 90, 0, 90}, 200, {2, 3}},
        {{350, 80, 170, 260, 350}, 150, {2}},
        {{10, 20, 10, 20, 10, 20}, 200, {}},  // wiggles below the threshold
    };
    for (const Case& c : cases) {
        std::vector<double> h;
        for (double leg : c.legs) h.insert(h.end(), static_cast<std::size_t>(c.leg_samples), leg);
        const HeadingTurningPoints r = heading_turning_points(h, 26, 30);
        std::vector<std::int64_t> flagged;
        for (std::size_t i = 0; i < h.size(); ++i)
            if (r.detected[i]) flagged.push_back(static_cast<std::int64_t>(i));
        ASSERT_EQ(flagged.size(), c.flagged_turns.size());
        for (std::size_t k = 0; k < flagged.size(); ++k) {
            EXPECT_NEAR(static_cast<double>(flagged[k]), c.flagged_turns[k] * c.leg_samples, 2.0);
            EXPECT_GT(r.detected_angle[static_cast<std::size_t>(flagged[k])], 30.0f);
        }
    }
}

// ---- The page, driven on the example recording ---------------------------------------------

void press(Workbench& wb, const char* button) {
    const ControlDef& def = wb.controls.table().at(button);
    ASSERT_TRUE(def.on_click) << button;
    def.on_click(wb);
}

void tick_available(Workbench& wb, int entry) {
    ControlState& st = wb.controls.state("differential_channels_channels_enable_cbl");
    ASSERT_LT(entry, static_cast<int>(st.items.size()));
    st.item_checked.resize(st.items.size(), false);
    st.item_checked[static_cast<std::size_t>(entry)] = true;
}

// The example's own differential of a channel over range R, in the source's unit.
std::vector<double> expected_diff(const Workbench& wb, int c, double div, int R) {
    const std::int64_t T = wb.store.target_events, h = R / 2;
    std::vector<double> out(static_cast<std::size_t>(T), 0.0);
    for (std::int64_t i = R % 2 ? h + 1 : h; R % 2 ? i < T - h : i <= T - h; ++i)
        out[static_cast<std::size_t>(i)] =
            wb.store.at(c, R % 2 ? i + h : i + h - 1) / div - wb.store.at(c, i - h) / div;
    return out;
}

TEST(Differentials, PageProcessesStacksSmoothsAndTurnsPointsIntoMarkedEvents) {
    TestBench b;
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, example_recording_path().string(), 1});
    b.fakes.prompts.answers.push_back(Answer::No);
    press(wb, "select_file_to_convert_button");
    wb.controls.set_text("eventsperfile", "6000");
    press(wb, "convertnow");
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);

    tick_available(wb, 8);   // "Accel Z"
    tick_available(wb, 42);  // "Heading"
    wb.controls.set_text("differential_channels_stepping_tb", "5");
    press(wb, "differential_channels_add_button");
    const auto& sel = wb.controls.state("differential_channels_channels_selected_cbl").items;
    ASSERT_EQ(sel.size(), 2u);
    EXPECT_EQ(sel[0], "Accel Z Range: 5");
    press(wb, "differential_channels_process_button");
    const auto& avail = wb.controls.state("differential_channels_channels_enable_cbl").items;
    ASSERT_EQ(avail.size(), 65u);
    EXPECT_EQ(avail[63], "Diff of Accel Z (R=5)");
    ASSERT_EQ(wb.differentials.rows.size(), 2u);
    const auto acc = expected_diff(wb, 2, 4096, 5);
    for (std::size_t i = 0; i < acc.size(); ++i) ASSERT_FLOAT_EQ(wb.differentials.rows[0][i], static_cast<float>(acc[i])) << i;
    auto heading = expected_diff(wb, 133, 4096, 5);
    for (double& v : heading) v = v < -180 ? v + 360 : v > 180 ? v - 360 : v;
    for (std::size_t i = 0; i < heading.size(); ++i)
        ASSERT_FLOAT_EQ(wb.differentials.rows[1][i], static_cast<float>(heading[i])) << i;

    // A differential of the first differential, range 3.
    tick_available(wb, 63);
    wb.controls.set_text("differential_channels_stepping_tb", "3");
    press(wb, "differential_channels_add_button");
    press(wb, "differential_channels_process_button");
    ASSERT_EQ(wb.differentials.rows.size(), 3u);
    const auto& base = wb.differentials.rows[0];
    for (std::size_t i = 2; i + 1 < base.size(); ++i)
        ASSERT_FLOAT_EQ(wb.differentials.rows[2][i], base[i + 1] - base[i - 1]) << i;

    // Smoothing 3 and absolute values of the first (the chosen one).
    ASSERT_EQ(wb.controls.selected("differential_channels_colour_select_combo"), 0);
    wb.controls.set_text("differential_channels_smoothing_tb", "3");
    press(wb, "differential_channels_smoothing_set_button");
    wb.controls.set_checked("differential_channels_absolute_cb", true);
    wb.controls.table().at("differential_channels_absolute_cb").on_change(wb);
    const auto& row = wb.differentials.rows[0];
    for (std::size_t i = 1; i + 1 < acc.size(); ++i) {
        const double want = (std::fabs(acc[i - 1]) + std::fabs(acc[i]) + std::fabs(acc[i + 1])) / 3.0;
        ASSERT_NEAR(row[i], want, 1e-5 * (1 + want)) << i;
    }

    // A range of 0 or below would read before the split: it becomes 5.
    for (const char* bad : {"0", "-4", "x"}) {
        wb.controls.set_text("differentials_live_range_tb", bad);
        press(wb, "differentials_live_range_button");
        EXPECT_EQ(wb.controls.text("differentials_live_range_tb"), "5");
        EXPECT_EQ(wb.differentials.selected[0].range, 5);
    }

    // Another split: the differentials follow it.
    wb.requests.selecting_data_split_value = 2;
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    ASSERT_EQ(wb.differentials.rows.size(), 3u);
    const auto acc2 = expected_diff(wb, 2, 4096, 5);
    EXPECT_NEAR(wb.differentials.rows[0][1000], (std::fabs(acc2[999]) + std::fabs(acc2[1000]) + std::fabs(acc2[1001])) / 3.0,
                1e-4);

    // Turning points of the Accel Z differential (row 2 is its differential; use the plain one).
    wb.controls.set_checked("differential_channels_absolute_cb", false);
    wb.controls.table().at("differential_channels_absolute_cb").on_change(wb);
    wb.controls.set_text("differential_channels_smoothing_tb", "1");
    press(wb, "differential_channels_smoothing_set_button");
    wb.controls.set_selected("diffs_turning_points_combo", 0);
    wb.controls.set_checked("diffs_turning_points_neg_cb", true);
    wb.controls.set_checked("diffs_turning_points_pos_cb", true);
    // White lines over a walking bout (split 2 starts 3000 samples = 75 s into the file: 75..100 s walking).
    wb.controls.set_value("values_slider", 0);
    wb.controls.set_value("values2_slider", 900);
    run_pipeline(wb);
    wb.controls.set_text("turning_points_broaden_tb", "4");
    press(wb, "turning_points_broaden_set_button");
    EXPECT_EQ(wb.controls.text("turning_points_broaden_tb"), "5");
    const auto& tp = wb.differentials.turning_point_array;
    std::vector<std::int64_t> at;
    for (std::size_t i = 0; i < tp.size(); ++i)
        if (std::abs(tp[i]) == 2) at.push_back(static_cast<std::int64_t>(i));
    ASSERT_GT(at.size(), 20u);
    // The strides come at 1.8 Hz with two vertical bumps each: peaks and troughs at about 7.2 Hz.
    EXPECT_NEAR(wb.differentials.mean, 7.2, 1.5);

    wb.controls.set_text("expression_build_marked_events_category_value_tb", "9");
    press(wb, "turning_points_convert_button");
    EXPECT_EQ(wb.controls.text("expression_build_marked_events_category_value_tb"), "8");
    for (std::size_t i = 0; i < tp.size(); ++i) {
        if (tp[i] < 0) {
            ASSERT_EQ(wb.store.at(87, static_cast<std::int64_t>(i)), 8) << i;
        }
        if (tp[i] > 0) {
            ASSERT_EQ(wb.store.at(87, static_cast<std::int64_t>(i)), 9) << i;
        }
    }
}

// "Mark Events current Bookmark Category": each bookmark is searched on its own and marked, the
// samples outside the bookmarks keep no mark; inside, the marks equal a search between white
// lines put on the bookmark.
TEST(Differentials, TurningPointsInsideEachBookmarkBecomeMarkedEvents) {
    TestBench b;
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, example_recording_path().string(), 1});
    b.fakes.prompts.answers.push_back(Answer::No);
    press(wb, "select_file_to_convert_button");
    wb.controls.set_text("eventsperfile", "6000");
    press(wb, "convertnow");
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    tick_available(wb, 8);  // "Accel Z"
    press(wb, "differential_channels_add_button");
    press(wb, "differential_channels_process_button");
    wb.controls.set_checked("diffs_turning_points_neg_cb", true);
    wb.controls.set_checked("diffs_turning_points_pos_cb", true);
    // Two bookmarks in the walk north-east (40..100 s = samples 1600..3999).
    const std::pair<int, int> marks[] = {{1700, 2100}, {2600, 3300}};
    for (const auto& [l, r] : marks) {
        wb.controls.set_value("values_slider", l);
        wb.controls.set_value("values2_slider", r);
        run_pipeline(wb);
        press(wb, "bookmark_add_button");
    }
    ASSERT_EQ(wb.bookmarks.table.size(), 2u);
    // Each bookmark searched through the white lines, for the reference.
    std::vector<std::int32_t> want(static_cast<std::size_t>(wb.store.target_events), 0);
    for (const auto& [l, r] : marks) {
        wb.controls.set_value("values_slider", l);
        wb.controls.set_value("values2_slider", r);
        run_pipeline(wb);
        press(wb, "turning_points_width_set_button");
        const auto& tp = wb.differentials.turning_point_array;
        for (std::size_t i = 0; i < tp.size(); ++i)
            if (tp[i] != 0) want[i] = tp[i] < 0 ? 3 : 4;
    }
    wb.controls.set_text("expression_build_marked_events_category_value_tb", "3");
    wb.controls.set_checked("diffs_turning_points_mark_events_cb", true);
    press(wb, "diffs_turning_points_bookmark_button");
    int marked = 0;
    for (std::int64_t i = 0; i < wb.store.target_events; ++i) {
        ASSERT_EQ(wb.store.at(87, i), want[static_cast<std::size_t>(i)]) << i;
        marked += want[static_cast<std::size_t>(i)] != 0;
    }
    EXPECT_GT(marked, 50);
}

void set_white_lines(Workbench& wb, int left, int right) {
    wb.controls.set_value("values_slider", left);
    wb.controls.set_value("values2_slider", right);
    run_pipeline(wb);
}

std::vector<std::string> tab_split(const std::string& line) {
    std::vector<std::string> out;
    std::size_t p = 0;
    for (std::size_t e; (e = line.find('\t', p)) != std::string::npos; p = e + 1) out.push_back(line.substr(p, e - p));
    if (p < line.size() && line.substr(p) != "\r") out.push_back(line.substr(p));
    return out;
}

std::ptrdiff_t column_of(const std::vector<std::string>& titles, const std::string& t) {
    const auto it = std::find(titles.begin(), titles.end(), t);
    EXPECT_NE(it, titles.end()) << t;
    return it - titles.begin();
}

TEST(Differentials, TheTextExportAndTheBookmarkTablesWriteThem) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    TempDir dir;
    tick_available(wb, 8);  // "Accel Z"
    wb.controls.set_text("differential_channels_stepping_tb", "5");
    press(wb, "differential_channels_add_button");
    press(wb, "differential_channels_process_button");
    const std::string item = wb.controls.state("differential_channels_channels_view_cbl").items.at(0);
    const auto acc = expected_diff(wb, 2, 4096, 5);

    // "Save data" with the default columns: one "Diff_" column per differential.
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "d");
    run_pipeline(wb);
    press(wb, "save_data_button");
    run_pipeline(wb);
    std::filesystem::path text;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().extension() == ".txt") text = e.path();
    ASSERT_FALSE(text.empty());
    {
        std::ifstream in(text);
        std::string line;
        ASSERT_TRUE(std::getline(in, line));
        const auto titles = tab_split(line);
        const auto col = column_of(titles, "Diff_" + item);
        std::int64_t i = 0, checked = 0;
        for (; std::getline(in, line); ++i) {
            const auto cells = tab_split(line);
            ASSERT_LT(static_cast<std::size_t>(col), cells.size()) << i;
            ASSERT_NEAR(std::stod(cells[static_cast<std::size_t>(col)]), acc[static_cast<std::size_t>(i)], 1e-4) << i;
            if (acc[static_cast<std::size_t>(i)] != 0.0) ++checked;
        }
        EXPECT_EQ(i, wb.store.target_events);
        EXPECT_GT(checked, 1000);
    }

    // The bookmark summary table: a statistics group for the differential.
    set_white_lines(wb, 2000, 3200);
    press(wb, "bookmark_add_button");
    wb.controls.set_text("split_filename", "bm");
    wb.controls.set_checked("bookmarks_header_paramaters_max_cb", true);
    wb.controls.set_checked("bookmarks_header_paramaters_mean_cb", true);
    press(wb, "bookmark_initialise_multisession_button");
    press(wb, "bookmark_multisession_save_button");
    press(wb, "bookmark_initialise_multisession_button");
    std::filesystem::path summary;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().starts_with("bm_bookmark_multi_header")) summary = e.path();
    ASSERT_FALSE(summary.empty());
    std::ifstream in(summary);
    std::string head, row;
    ASSERT_TRUE(std::getline(in, head));
    ASSERT_TRUE(std::getline(in, row));
    const auto titles = tab_split(head), cells = tab_split(row);
    const Bookmark& bm = wb.bookmarks.table[0];
    double hi = -1e300, sum = 0;
    for (std::int64_t i = bm.start; i <= bm.stop; ++i) {
        hi = std::max(hi, static_cast<double>(static_cast<float>(acc[static_cast<std::size_t>(i)])));
        sum += static_cast<float>(acc[static_cast<std::size_t>(i)]);
    }
    EXPECT_NEAR(std::stod(cells.at(static_cast<std::size_t>(column_of(titles, item + " Max")))), hi, 1e-4);
    EXPECT_NEAR(std::stod(cells.at(static_cast<std::size_t>(column_of(titles, item + " Mean")))),
                sum / static_cast<double>(bm.stop - bm.start + 1), 1e-4);
}

// Heading turns flagged within one clock second: only the one of largest dispersion keeps its flag,
// a group being settled when a flag in another second follows; the last group keeps all.
TEST(Differentials, HeadingTurnsAreThinnedToOnePerClockSecond) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> second;  // clock second per sample
        std::vector<std::uint8_t> flags;
        std::vector<float> dispersion;
        std::vector<std::uint8_t> want;
    };
    const Case cases[] = {
        {"two in one second, then another second", {0, 0, 0, 1, 1}, {1, 0, 1, 1, 0}, {0.2f, 0, 0.5f, 0.1f, 0}, {0, 0, 1, 1, 0}},
        {"equal dispersions keep the first", {3, 3, 3, 4}, {1, 1, 1, 1}, {0.4f, 0.4f, 0.1f, 0.9f}, {1, 0, 0, 1}},
        {"the last group keeps all", {0, 1, 1, 1}, {1, 1, 0, 1}, {0.3f, 0.1f, 0, 0.2f}, {1, 1, 0, 1}},
        {"flags in separate seconds stay", {0, 1, 2}, {1, 1, 1}, {0.1f, 0.2f, 0.3f}, {1, 1, 1}},
        {"none", {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> flags = c.flags;
        thin_turning_points_by_second(flags, c.dispersion, c.second);
        EXPECT_EQ(flags, c.want) << c.name;
    }
}

// A processed differential as the frame draws it: through its trace row with the differential
// times its coefficient times 0.01, the amplitude and offset of its sliders and its picked colour;
// unticking its view entry takes it out of the frame.
TEST(Differentials, TheFrameDrawsAProcessedDifferentialThroughItsTraceRow) {
    TestBench b;
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, example_recording_path().string(), 1});
    b.fakes.prompts.answers.push_back(Answer::No);
    press(wb, "select_file_to_convert_button");
    press(wb, "convertnow");
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    const std::size_t fixed_draws = make_render_state(wb).traces.size();

    tick_available(wb, 4);  // "Accel X"
    press(wb, "differential_channels_add_button");
    press(wb, "differential_channels_process_button");
    wb.controls.set_text("differential_channels_coeffs_tb", "2.5");
    press(wb, "differential_channels_coeffs_button");
    wb.controls.set_value("differential_channels_amplitude_slider", 300);
    wb.controls.table().at("differential_channels_amplitude_slider").on_change(wb);
    wb.controls.set_value("differential_channels_offset_slider", 800);
    wb.controls.table().at("differential_channels_offset_slider").on_change(wb);
    b.fakes.prompts.colours.push_back(Rgb{10, 200, 30});
    press(wb, "differential_channels_pick_colour_button");
    ASSERT_EQ(b.fakes.prompts.colours_asked.size(), 1u);
    EXPECT_EQ(b.fakes.prompts.colours_asked[0].initial, (Rgb{128, 128, 128}));

    const TraceTable& t = wb.traces.table;
    const int row = t.which_3d_2d_graphs_controls_total;
    EXPECT_EQ(t._3d_2d_diffs_count, 1);
    EXPECT_NE(t._3d_2d_channels_enabled.at(static_cast<std::size_t>(row)), 0);
    EXPECT_EQ(t._3d_2d_smoothing_channels.at(static_cast<std::size_t>(row)), "Diff Accel X (R=5)");
    const RenderState rs = make_render_state(wb);
    ASSERT_EQ(rs.traces.size(), fixed_draws + 1);
    const TraceDraw& d = rs.traces.back();
    EXPECT_FLOAT_EQ(d.amplitude, 300.0f);
    EXPECT_FLOAT_EQ(d.offset, 0.8f);
    EXPECT_FLOAT_EQ(d.baseline, 0.0f);
    EXPECT_FLOAT_EQ(d.scale, 0.1f);
    EXPECT_NEAR(d.colour[0], 10 / 255.0, 1e-6);
    EXPECT_NEAR(d.colour[1], 200 / 255.0, 1e-6);
    EXPECT_NEAR(d.colour[2], 30 / 255.0, 1e-6);
    const auto acc = expected_diff(wb, 0, 4096, 5);
    ASSERT_GE(d.count, wb.store.target_events);
    for (std::size_t i = 0; i < acc.size(); ++i) ASSERT_NEAR(d.y[i], acc[i] * 2.5 * 0.01, 1e-6) << i;

    // Unticked: gone from the frame; ticked: back.
    auto& ticks = wb.controls.state("differential_channels_channels_view_cbl").item_checked;
    ASSERT_EQ(ticks.size(), 1u);
    ticks[0] = false;
    wb.controls.table().at("differential_channels_channels_view_cbl").on_change(wb);
    EXPECT_EQ(make_render_state(wb).traces.size(), fixed_draws);
    ticks[0] = true;
    wb.controls.table().at("differential_channels_channels_view_cbl").on_change(wb);
    EXPECT_EQ(make_render_state(wb).traces.size(), fixed_draws + 1);

    // "Clear channels" leaves no differential to draw.
    press(wb, "differential_channels_clear_button");
    EXPECT_EQ(wb.traces.table._3d_2d_diffs_count, 0);
    EXPECT_EQ(make_render_state(wb).traces.size(), fixed_draws);
}

}  // namespace
}  // namespace vekt::testing
