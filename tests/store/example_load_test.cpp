// The example recording through the file choice, the header pass and "Load data": what a new
// user does first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fixtures/example_recording.h"
#include "input/decode_layout.h"
#include "app/load/file_selection.h"
#include "input/slow_sensor_interpolation.h"
#include "input/split_decoder.h"
#include "app/load/time_base.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "support/test_support.h"
#include "vis/trace_render_builder.h"

namespace vekt::testing {
namespace {

std::filesystem::path example_path() { return testing::example_recording_path(); }

TEST(ExampleLoad, SelectDataFileThenLoadDataFillsTheStoreAndTheClock) {
    TestBench b;
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, example_path().string(), 1});
    wb.input.select_data_file_selection = 2;
    select_data_file_actual(wb);
    ASSERT_TRUE(wb.controls.enabled("convertnow"));
    const auto& load = wb.controls.table().at("convertnow");
    ASSERT_TRUE(load.on_click);
    load.on_click(wb);
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    const std::int64_t samples = std::stoll(wb.controls.text("textBox4"));
    ASSERT_EQ(wb.store.target_events, samples);
    EXPECT_EQ(wb.store.ctr_1000000, samples);
    EXPECT_FALSE(wb.controls.enabled("convertnow"));  // a single split, fully decoded

    // The same bytes decoded directly.
    const std::vector<std::uint8_t> file = fixtures::make_example_recording();
    const DecodeConfig cfg = decode_config_from_layout(wb.input, 1.0, wb.mirrors.interpolate_incoming_data != 0, false);
    ChannelStore want;
    want.allocate(samples);
    want.target_events = static_cast<std::int32_t>(samples);
    std::size_t pos = 1024;
    DecodeState ds;
    decode_logger_split(cfg, [&](std::uint8_t* dst, std::size_t n) {
        const std::size_t take = std::min(n, file.size() - pos);
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(pos), take, dst);
        pos += take;
        return take;
    }, want, ds);
    // The slow sensors are joined between readings after decoding while the box is ticked.
    interpolate_undersampled_channels(cfg, want);
    for (std::int64_t i : {std::int64_t{0}, std::int64_t{1000}, samples - 1}) {
        EXPECT_EQ(wb.store.at(49, i), want.at(49, i)) << i;
        EXPECT_EQ(wb.store.at(134, i), want.at(134, i)) << i;
    }
    // 40 samples a second: the second advances every 40 samples, decimal seconds 0, 25, ... 975.
    const std::int32_t s0 = wb.store.at(ch::seconds_of_day, 0);
    std::int64_t first_full = 0;
    while (wb.store.at(ch::seconds_of_day, first_full) == s0) ++first_full;
    for (int j = 0; j < 40; ++j) EXPECT_EQ(wb.store.at(ch::decimal_seconds, first_full + j), 25 * j) << j;
    EXPECT_EQ(wb.store.at(ch::seconds_of_day, first_full + 40), wb.store.at(ch::seconds_of_day, first_full) + 1);

    // The window leaves the start pages, the view opens on the whole split and its traces hold
    // the decoded acceleration.
    EXPECT_FALSE(wb.shell.start_pages_visible);
    EXPECT_TRUE(wb.vis.render3d);
    EXPECT_EQ(wb.traces.window.Left_extreme_value, 0);
    EXPECT_EQ(wb.traces.window.Right_extreme_value, samples - 1);
    ASSERT_GE(wb.vis.trace_planes.stride, samples);
    ASSERT_GT(wb.traces.table.rows(), 0);
    const float* x = wb.vis.trace_planes.plane(0);
    EXPECT_TRUE(std::any_of(x, x + samples, [](float v) { return v != 0.f; }));

    // Every trace shown after the load lies inside the view's height (-1.5 .. 1.5) for most of
    // its samples: scales and baselines follow the loaded data.
    const std::vector<TraceDraw> draws = build_trace_draws(wb.traces, wb.vis.trace_planes, wb.colours2d.scheme);
    ASSERT_GE(draws.size(), 6u);
    for (std::size_t k = 0; k < draws.size(); ++k) {
        const TraceDraw& d = draws[k];
        const double zero = d.offset * 3.0 - 1.5, gain = static_cast<double>(d.amplitude) * d.scale;
        std::int64_t inside = 0;
        for (std::int64_t i = 0; i < samples; ++i) {
            const double y = zero + (d.y[i] - d.baseline) * gain;
            inside += y > -1.5 && y < 1.5;
        }
        EXPECT_GT(inside, samples * 9 / 10) << "trace " << k;
    }
}

}  // namespace
}  // namespace vekt::testing
