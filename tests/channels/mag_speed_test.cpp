// The speed sensor's magnetometer, loaded from a logger file with the sensor through the chooser:
// after every load its vector sum and moving averages follow the decoded axes, and offsets found
// between the white lines are taken out of the sum.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "annotate/bookmark_support.h"
#include "app/common/workbench.h"

namespace vekt::testing {
namespace {

fixtures::LoggerFixture speed_sensor_file() {
    for (const fixtures::FixtureOptions& o : fixtures::all_fixture_options())
        if (o.name == "record 27 speed and Keller") return fixtures::make_logger_fixture(o);
    ADD_FAILURE() << "no fixture with the speed sensor";
    return fixtures::make_logger_fixture(fixtures::all_fixture_options().front());
}

// Expected channels, computed here from the decoded axes 120-122: the sum after offsets, then the
// centred integer mean over 2h+1 samples where it fits (0 elsewhere, also in the sum).
struct Expected {
    std::vector<std::int32_t> sum, mean_sum, mean_axis[3];
};

Expected expected(const Workbench& wb, const double off[3], int window) {
    const std::int64_t T = wb.store.target_events, h = window / 2, n = 2 * h + 1;
    Expected e;
    std::vector<std::int32_t> raw_sum(static_cast<std::size_t>(T));
    for (std::int64_t i = 0; i < T; ++i) {
        double s2 = 0;
        for (int a = 0; a < 3; ++a) s2 += std::pow((wb.store.at(120 + a, i) - off[a]) / 4096.0, 2);
        raw_sum[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(std::sqrt(s2) * 4096.0);
    }
    e.mean_sum.assign(static_cast<std::size_t>(T), 0);
    for (auto& m : e.mean_axis) m.assign(static_cast<std::size_t>(T), 0);
    for (std::int64_t i = h; i + h < T; ++i) {
        std::int64_t s = 0, ax[3] = {0, 0, 0};
        for (std::int64_t k = i - h; k <= i + h; ++k) {
            s += raw_sum[static_cast<std::size_t>(k)];
            for (int a = 0; a < 3; ++a) ax[a] += wb.store.at(120 + a, k);
        }
        e.mean_sum[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(s / n);
        for (int a = 0; a < 3; ++a) e.mean_axis[a][static_cast<std::size_t>(i)] = static_cast<std::int32_t>(ax[a] / n);
    }
    e.sum = e.mean_sum;
    return e;
}

void expect_channels(const Workbench& wb, const Expected& e) {
    const std::int64_t T = wb.store.target_events;
    int wrong = 0;
    for (std::int64_t i = 0; i < T && wrong < 5; ++i) {
        const auto u = static_cast<std::size_t>(i);
        bool ok = wb.store.at(124, i) == e.mean_sum[u] && wb.store.at(123, i) == e.sum[u];
        for (int a = 0; a < 3; ++a) ok = ok && wb.store.at(150 + a, i) == e.mean_axis[a][u];
        if (!ok) {
            ++wrong;
            ADD_FAILURE() << "sample " << i << ": 123 " << wb.store.at(123, i) << " (" << e.sum[u] << "), 124 "
                          << wb.store.at(124, i) << " (" << e.mean_sum[u] << ")";
        }
    }
}

TEST(SpeedMagnetometer, EveryLoadSmoothsTheSumAndWhiteLineOffsetsComeOutOfIt) {
    TempDir dir;
    TestBench b;
    const fixtures::LoggerFixture fx = speed_sensor_file();
    ASSERT_TRUE(load_logger(b, dir, fx, "100000"));
    Workbench& wb = b.wb;
    ASSERT_TRUE(wb.input.flags.mag_speed_sensor);
    ASSERT_GE(wb.store.target_events, 80);
    const double none[3] = {0, 0, 0};
    expect_channels(wb, expected(wb, none, 10));

    // Offsets between the white lines: the midpoint of each axis' extremes over a .. b - 1.
    wb.controls.set_value("values_slider", 60);
    wb.controls.set_value("values2_slider", 20);
    run_pipeline(wb);
    press(wb, "calc_speed_mag_offsets_button");
    double off[3];
    int varying = 0;
    for (int a = 0; a < 3; ++a) {
        std::int32_t lo = INT32_MAX, hi = INT32_MIN;
        for (std::int64_t i = 20; i < 60; ++i) lo = std::min(lo, wb.store.at(120 + a, i)), hi = std::max(hi, wb.store.at(120 + a, i));
        varying += lo < hi ? 1 : 0;
        off[a] = static_cast<std::int32_t>(std::trunc((hi - lo) * 0.5 + lo));
    }
    ASSERT_GE(varying, 2) << "the fixture's speed magnetometer barely moves";
    EXPECT_EQ(wb.controls.text("geomag_spd_offset_x_tb"), std::to_string(static_cast<int>(off[0])));
    EXPECT_EQ(wb.controls.text("geomag_spd_offset_z_tb"), std::to_string(static_cast<int>(off[2])));
    expect_channels(wb, expected(wb, off, 10));

    // A window outside 1..50 counts as 10 and is written back; 3 averages over 3 samples.
    wb.controls.set_text("mag_speed_smooth_tb", "500");
    press(wb, "mag_speed_smooth_set");
    EXPECT_EQ(wb.controls.text("mag_speed_smooth_tb"), "10");
    wb.controls.set_text("mag_speed_smooth_tb", "3");
    press(wb, "mag_speed_smooth_set");
    expect_channels(wb, expected(wb, off, 3));

    // Equal white lines: the message, and the offsets stay.
    wb.controls.set_value("values2_slider", 60);
    run_pipeline(wb);
    press(wb, "calc_speed_mag_offsets_button");
    EXPECT_EQ(b.fakes.prompts.last_text(),
              "Please set the white lines to the two extremes to define correction range and try again...");
    EXPECT_EQ(wb.controls.text("geomag_spd_offset_x_tb"), std::to_string(static_cast<int>(off[0])));
}

}  // namespace
}  // namespace vekt::testing
