// The store, the working arrays and the trace planes are sized for the split actually loaded and
// cost only what the load uses: a small file takes a small store, a store reused for another file
// or another split holds exactly what a fresh one would, and only the traces the view shows are
// built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "fixtures/logger_writer.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "support/sector_load.h"
#include "support/test_support.h"
#include "app/view/frame_request.h"

namespace vekt::testing {
namespace {

TEST(StoreSizing, ASmallFileTakesAStoreOfItsOwnSize) {
    TempDir dir;
    const std::string path = write_sector_file(dir, "tiny", 10);
    TestBench b;
    choose_and_load(b, path, "1000000");
    const Workbench& wb = b.wb;
    ASSERT_EQ(wb.store.target_events, 540);
    EXPECT_EQ(wb.store.capacity_per_channel, 540);
    EXPECT_EQ(wb.store.graph_data.size(), 540u * number_of_channels);
}

TEST(StoreSizing, AReusedStoreHoldsWhatAFreshOneHolds) {
    TempDir dir;
    const std::string tiny = write_sector_file(dir, "tiny", 10);
    const std::string big = write_sector_file(dir, "big", 60);

    TestBench fresh;
    choose_and_load(fresh, tiny, "1000000");
    const std::vector<std::int32_t> expected = split_channels(fresh.wb.store);

    // The big file first: the tiny one then reuses its larger store, whose old samples must not
    // show through anywhere.
    TestBench reused;
    choose_and_load(reused, big, "1000000");
    const std::size_t big_capacity = reused.wb.store.graph_data.capacity();
    load_new(reused.wb);
    choose_and_load(reused, tiny, "1000000");
    EXPECT_EQ(reused.wb.store.graph_data.capacity(), big_capacity);  // the memory was kept
    EXPECT_EQ(split_channels(reused.wb.store), expected);
}

TEST(StoreSizing, ASplitSwitchKeepsTheStoreAndLeavesNothingOfTheSplitBefore) {
    TempDir dir;
    // 100 sectors (5,400 samples) in splits of 1,998 (a multiple of 54): five splits.
    const std::string path = write_sector_file(dir, "splits", 100);

    TestBench direct;
    choose_and_load(direct, path, "2000");
    switch_to(direct.wb, 2);
    const std::vector<std::int32_t> expected = split_channels(direct.wb.store);

    TestBench roundabout;
    choose_and_load(roundabout, path, "2000");
    const std::int32_t* memory = roundabout.wb.store.graph_data.data();
    const std::int64_t capacity = roundabout.wb.store.capacity_per_channel;
    switch_to(roundabout.wb, 5);  // the short last split
    switch_to(roundabout.wb, 2);
    EXPECT_EQ(roundabout.wb.store.graph_data.data(), memory);
    EXPECT_EQ(roundabout.wb.store.capacity_per_channel, capacity);
    EXPECT_EQ(split_channels(roundabout.wb.store), expected);
}

TEST(StoreSizing, OnlyTheTracesTheViewShowsAreBuiltAndTheyFollowTheSplit) {
    TempDir dir;
    const std::string path = write_sector_file(dir, "splits", 100);
    TestBench b;
    Workbench& wb = b.wb;
    choose_and_load(b, path, "2000");
    const TracePlanes& tp = wb.vis.trace_planes;
    for (int p = 0; p < tp.plane_count(); ++p) EXPECT_FALSE(tp.built(p)) << "plane " << p << " before the first frame";

    const RenderState first = make_render_state(wb);
    ASSERT_FALSE(first.traces.empty());
    int built = 0;
    for (int p = 0; p < tp.plane_count(); ++p) built += tp.built(p) ? 1 : 0;
    EXPECT_GT(built, 0);
    EXPECT_LT(built, tp.plane_count());
    // Plane 0 is acceleration x in g; every drawn trace reads a built plane.
    for (const TraceDraw& t : first.traces) {
        bool found = false;
        for (int p = 0; p < tp.plane_count(); ++p) found = found || (t.y == tp.raw_plane(p) && tp.built(p));
        EXPECT_TRUE(found);
    }
    const float* x = tp.plane(0);
    for (std::int32_t i = 0; i < wb.store.target_events; i += 97) ASSERT_FLOAT_EQ(x[i], static_cast<float>(wb.store.at(0, i) / 4096.0));

    // After a split switch the planes are built again from the new split.
    switch_to(wb, 3);
    (void)make_render_state(wb);
    x = tp.plane(0);
    for (std::int32_t i = 0; i < wb.store.target_events; i += 97) ASSERT_FLOAT_EQ(x[i], static_cast<float>(wb.store.at(0, i) / 4096.0));
}

// After a load the pages of channels holding only zeros go back to the system, whatever wrote
// those zeros; a channel with a single value anywhere (inside, or on a page it shares with a
// neighbour) keeps every value. Channels start part-way into pages (an odd sample count).
TEST(StoreSizing, ChannelsOfZerosAreGivenBackAndTheOthersKeepEveryValue) {
    // The store asks for huge pages, and the kernel's collapsing thread may fold a given-back
    // range into a huge page again at any moment, which makes the residency check below a race.
    // What is checked here is the giving back itself, so this store gets ordinary pages.
    struct OrdinaryPages {
        OrdinaryPages() { ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0); }
        ~OrdinaryPages() { ::prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0); }
    } ordinary_pages;
    ChannelStore s;
    constexpr std::int64_t n = 300'001;
    s.allocate(n);
    s.target_events = static_cast<std::int32_t>(n);
    for (std::int64_t i = 0; i < n; ++i) s.at(3, i) = static_cast<std::int32_t>(i % 1000) - 500;
    std::fill_n(s.channel(5), n, 0);  // written, so resident, but zero
    s.at(7, n - 1) = -1;              // on the page shared with channel 8
    s.at(9, 0) = 1;                   // on the page shared with channel 8
    s.at(11, n / 2) = 42;             // inside
    std::fill_n(s.channel(13), n, 0);
    s.at(13, n / 3) = 7;
    const std::vector<std::int32_t> before = split_channels(s);

    EXPECT_GE(s.release_zero_channels(), 1);

    // Channel 5's whole pages are no longer resident; those of 11 and 13 holding their value are.
    // (Looked at before the values are read: reading maps the zero page, which counts as resident.)
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto resident_pages = [&](int c) {
        const auto begin = (reinterpret_cast<std::uintptr_t>(s.channel(c)) + page - 1) & ~(page - 1);
        const auto end = reinterpret_cast<std::uintptr_t>(s.channel(c) + n) & ~(page - 1);
        std::vector<unsigned char> r((end - begin) / page);
        EXPECT_EQ(::mincore(reinterpret_cast<void*>(begin), end - begin, r.data()), 0);
        return std::count_if(r.begin(), r.end(), [](unsigned char x) { return (x & 1) != 0; });
    };
    EXPECT_EQ(resident_pages(5), 0);
    EXPECT_GT(resident_pages(11), 0);
    EXPECT_GT(resident_pages(13), 0);
    EXPECT_GT(resident_pages(3), 0);
    EXPECT_EQ(split_channels(s), before);
}

}  // namespace
}  // namespace vekt::testing
