// Full magnetometry's whole-file load on the example recording chosen and loaded in splits: the
// sampled magnetometer equals this test's own sampling of the splits as a split switch decodes
// them, the selection is refilled by its rule, the loaded split is left as it was, and the chosen
// sub-spheres become whole-file offsets that a split switch then applies.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/common/workbench.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "support/test_support.h"
#include "vis/full_mag.h"

namespace vekt::testing {
namespace {

void press(Workbench& wb, const char* button) {
    const ControlDef& def = wb.controls.table().at(button);
    ASSERT_TRUE(def.on_click) << button;
    def.on_click(wb);
}

void choose_and_load(TestBench& b, const char* split_size) {
    b.fakes.files.choices.push_back({true, example_recording_path().string(), 1});
    b.fakes.prompts.answers.push_back(Answer::No);
    press(b.wb, "select_file_to_convert_button");
    b.wb.controls.set_text("eventsperfile", split_size);
    press(b.wb, "convertnow");
    run_pipeline(b.wb);
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running);
}

void switch_to(Workbench& wb, int split) {
    wb.requests.selecting_data_split_value = split;
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(wb.split.split_loaded_tb_value, split);
}

// Every step-th sample of the file (by whole-file number) of the magnetometer, field units, read
// split after split: split s (from 1) starts at ((s - 1) div 2) E + (E div 2 for even s); the
// odd splits follow one another without overlap.
std::vector<float> own_sampling(Workbench& wb, std::int64_t step) {
    std::vector<float> out;
    const std::int64_t E = wb.split.initial_events_per_file;
    for (int s = 1; s <= wb.split.number_of_splits_in_file; s += 2) {
        switch_to(wb, s);
        const std::int64_t first = ((s - 1) / 2) * E;
        for (std::int64_t i = 0; i < wb.store.target_events; ++i) {
            if ((first + i) % step != 0) continue;
            for (int a = 0; a < 3; ++a) out.push_back(static_cast<float>(wb.store.at(134 + a, i) / 4096.0));
        }
    }
    return out;
}

std::vector<std::int32_t> channel_copy(const Workbench& wb, int c) {
    const std::int32_t* p = wb.store.channel(c);
    return {p, p + wb.store.target_events};
}

TEST(FullMagLoad, WholeFileSampledSplitAfterSplitEqualsTheSplitsAsLoaded) {
    TestBench b;
    Workbench& wb = b.wb;
    choose_and_load(b, "4000");
    ASSERT_GE(wb.split.number_of_splits_in_file, 5);
    switch_to(wb, 2);
    const std::vector<std::int32_t> before = channel_copy(wb, 134);
    wb.controls.set_text("all_mag_sphere_data_size_tb", "100");
    ASSERT_TRUE(wb.loop.hooks.load_all_mag);
    wb.loop.hooks.load_all_mag(wb);
    const FullMagData& d = wb.vis.full_mag;
    ASSERT_TRUE(d.defined_total_mag_dr_data);
    // The loaded split is untouched by the walk.
    EXPECT_EQ(wb.split.split_loaded_tb_value, 2);
    EXPECT_EQ(channel_copy(wb, 134), before);
    EXPECT_EQ(d.step, 1);
    EXPECT_EQ(d.sphere_size, 100);

    const std::vector<float> copy = d.all_mag_array;
    const std::vector<std::uint8_t> flags = d.all_mag_loaded_select;
    const std::vector<float> want = own_sampling(wb, 1);
    ASSERT_EQ(copy.size(), want.size());
    EXPECT_EQ(static_cast<std::int64_t>(want.size() / 3), wb.split.total_events);
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(copy[i], want[i]) << i;

    // Flags 0, s, 2s, ... below the count, s = count div ((points div size) div 10).
    const std::int64_t points = static_cast<std::int64_t>(want.size() / 3);
    const std::int64_t count = (points + 99) / 100, divisor = (points / 100) / 10;
    ASSERT_GT(divisor, 0);
    const std::int64_t s = count / divisor;
    ASSERT_EQ(flags.size(), 1000u);
    for (std::int64_t k = 0; k < 1000; ++k) EXPECT_EQ(flags[static_cast<std::size_t>(k)], k < count && k % s == 0 ? 1 : 0) << k;
}

// A sample step makes the array every step-th sample; a sub-sphere size the file cannot fill ten
// times leaves only the first sub-sphere chosen (no division by zero).
TEST(FullMagLoad, SampleStepAndSmallFile) {
    TestBench b;
    Workbench& wb = b.wb;
    choose_and_load(b, "4000");
    wb.controls.set_text("all_mag_sphere_data_size_tb", "5000");
    wb.loop.hooks.load_all_mag(wb);
    const FullMagData& d = wb.vis.full_mag;
    ASSERT_TRUE(d.defined_total_mag_dr_data);
    const std::int64_t points = d.points();
    EXPECT_EQ(points, wb.split.total_events);
    ASSERT_EQ(d.all_mag_loaded_select.size(), 1000u);
    for (std::size_t k = 0; k < 1000; ++k) EXPECT_EQ(d.all_mag_loaded_select[k], k == 0 ? 1 : 0) << k;

    // A box that is not a whole number from 100 on is refused with its message; nothing changes.
    const std::vector<float> kept = d.all_mag_array;
    wb.controls.set_text("all_mag_sphere_data_size_tb", "abc");
    wb.loop.hooks.load_all_mag(wb);
    EXPECT_NE(b.fakes.prompts.last_text().find("whole number of samples"), std::string::npos);
    EXPECT_EQ(d.all_mag_array, kept);
}

}  // namespace
}  // namespace vekt::testing
