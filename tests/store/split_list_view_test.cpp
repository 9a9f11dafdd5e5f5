// "Export splits list" loads every split it writes but has no use for the view of each: after the
// run the view shows the split it left loaded exactly as a switch to that split shows it, and the
// store holds no more pages than that switch leaves it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/page_map.h"
#include "support/sector_load.h"

namespace vekt::testing {
namespace {

std::int64_t store_pages(const ChannelStore& s) {
    return written_pages(s.graph_data.data(), s.graph_data.capacity() * sizeof(std::int32_t));
}

// 810 sectors (43,740 samples) in splits of 5,400, every split written; the last one is longer.
TEST(SplitListView, AfterTheRunTheViewShowsTheSplitLeftLoadedAsASwitchToItShowsIt) {
    TempDir dir, out;
    const std::string path = dir.file("eight.txt");
    fixtures::write_large_sector_file(path, 810);

    TestBench run;
    choose_and_load(run, path, "5400");
    const int splits = static_cast<int>(run.wb.split.max_halves);
    ASSERT_GT(splits, 4);
    start_split_list_export(run.wb, out.path().string(), splits);
    run_pipeline(run.wb, 10'000);
    ASSERT_EQ(run.fakes.prompts.last_text(), "All done!");
    ASSERT_EQ(run.wb.exporting.batch_files_written, splits);
    const int left = run.wb.split.split_loaded_tb_value;
    ASSERT_GT(left, 1);

    TestBench seen;
    choose_and_load(seen, path, "5400");
    switch_to(seen.wb, left);
    ASSERT_EQ(seen.wb.split.split_loaded_tb_value, left);

    const Workbench& a = run.wb;
    const Workbench& b = seen.wb;
    // (Counted before any channel is read: reading a page given back maps it again.)
    const std::int64_t run_pages = store_pages(a.store), switch_pages = store_pages(b.store);
    ASSERT_EQ(a.store.target_events, b.store.target_events);
    const std::int32_t n = a.store.target_events;
    // The whole split in the window, its traces built from its own samples.
    EXPECT_EQ(a.traces.window.Left_extreme_value, 0);
    EXPECT_EQ(a.traces.window.Right_extreme_value, n - 1);
    EXPECT_EQ(a.traces.window.Right_extreme_value, b.traces.window.Right_extreme_value);
    EXPECT_EQ(a.traces.window.Centre_bar_value, b.traces.window.Centre_bar_value);
    // The traces' strips and x positions follow the split's length.
    EXPECT_EQ(a.traces.x_scale, b.traces.x_scale);
    EXPECT_EQ(a.traces.x_offset, b.traces.x_offset);
    EXPECT_EQ(a.traces.marked_events_strip.size(), b.traces.marked_events_strip.size());
    EXPECT_EQ(a.traces.turning_points_strip.size(), b.traces.turning_points_strip.size());
    const TracePlanes& pa = a.vis.trace_planes;
    const TracePlanes& pb = b.vis.trace_planes;
    ASSERT_EQ(pa.plane_count(), pb.plane_count());
    for (int p = 0; p < pa.plane_count(); ++p) {
        const float* x = pa.plane(p);
        const float* y = pb.plane(p);
        std::int64_t differing = 0;
        for (std::int32_t i = 0; i < n; ++i) differing += x[i] != y[i];
        EXPECT_EQ(differing, 0) << "plane " << p;
    }
    // Every channel of the split the same but channel 46, where the run marked the samples it
    // saved; and no more of the store held than after the switch.
    std::int64_t saved = 0;
    for (std::int32_t i = 0; i < n; ++i) saved += a.store.channel(46)[i] != 0;
    EXPECT_EQ(saved, n);
    for (int c = 0; c < number_of_channels; ++c) {
        if (c == 46) continue;
        const std::int32_t* x = a.store.channel(c);
        const std::int32_t* y = b.store.channel(c);
        std::int64_t differing = 0;
        for (std::int32_t i = 0; i < n; ++i) differing += x[i] != y[i];
        EXPECT_EQ(differing, 0) << "channel " << c;
    }
    ASSERT_GE(switch_pages, 0) << "no page map to read";
    // (A few pages more: the saved-sample marks of channel 46, and pages shared by neighbouring
    // channels that earlier, shorter splits wrote.)
    EXPECT_LE(run_pages, switch_pages + switch_pages / 4 + 16);
}

}  // namespace
}  // namespace vekt::testing
