// Channels a load never writes are told to hold nothing without being read, so a load, a split
// switch and the white-line readouts never make their memory resident. Whatever the shortcut
// skips, the channels and readouts are exactly those of the plain path that reads every page.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include "fixtures/logger_writer.h"
#include "app/load/load_pipeline.h"
#include "app/view/frame_request.h"
#include "app/load/main_loop.h"
#include "store/zero_channels.h"
#include "support/sector_load.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// The values of the readout rows as bit patterns (a readout may be a non-number).
std::vector<std::vector<std::uint64_t>> readouts(const Workbench& wb) {
    std::vector<std::vector<std::uint64_t>> r;
    for (const OverlayRow& row : wb.traces.overlay.rows) {
        r.emplace_back();
        for (double v : row.values) r.back().push_back(std::bit_cast<std::uint64_t>(v));
    }
    return r;
}

// The plain path for the scope: every page is read as on a system with swap.
struct EveryPageRead {
    EveryPageRead() { read_every_page = true; }
    ~EveryPageRead() { read_every_page = false; }
};

// Ordinary pages for a store looked at page by page: the kernel's collapsing thread may fold a
// range into a huge page at any moment, which would make residency checks a race.
struct OrdinaryPages {
    OrdinaryPages() { ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0); }
    ~OrdinaryPages() { ::prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0); }
};

bool system_has_swap() {
    struct sysinfo info {};
    return ::sysinfo(&info) != 0 || info.totalswap != 0;
}

template <class T>
std::int64_t resident_pages(const T* a, std::int64_t n) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(a) + page - 1) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(a + n) & ~(page - 1);
    if (end <= begin) return 0;
    std::vector<unsigned char> r((end - begin) / page);
    EXPECT_EQ(::mincore(reinterpret_cast<void*>(begin), end - begin, r.data()), 0);
    return std::count_if(r.begin(), r.end(), [](unsigned char x) { return (x & 1) != 0; });
}

// Split sequences a user runs (splits of 1,998 samples of a 5,400-sample file; split 5 is the
// short last one): each ends with the same channels and readouts on both paths.
struct Walk {
    const char* name;
    std::vector<int> switches;  // splits switched to after the first load, in order
    bool reload = false;        // "Load new file" and the same file again at the end
};

class UntouchedChannelsWalk : public ::testing::TestWithParam<Walk> {};

TEST_P(UntouchedChannelsWalk, GivesTheChannelsAndReadoutsOfThePlainPath) {
    const Walk& w = GetParam();
    TempDir dir;
    const std::string path = write_sector_file(dir, "splits", 100);
    const auto walk = [&](TestBench& b) {
        choose_and_load(b, path, "2000");
        for (int s : w.switches) switch_to(b.wb, s);
        if (w.reload) {
            load_new(b.wb);
            choose_and_load(b, path, "2000");
        }
        (void)make_render_state(b.wb);
    };
    TestBench shortcut;
    walk(shortcut);
    TestBench plain;
    {
        EveryPageRead every;
        walk(plain);
    }
    const Workbench& a = shortcut.wb;
    const Workbench& p = plain.wb;
    ASSERT_EQ(a.store.target_events, p.store.target_events);
    EXPECT_EQ(split_channels(a.store), split_channels(p.store));
    EXPECT_EQ(readouts(a), readouts(p));

    // The readouts checked on their own: acceleration at the white lines is the split's sample
    // in g, and the second pressure sensor this logger lacks reads 0.
    const TraceWindow& tw = a.traces.window;
    const std::int64_t iL = tw.Left_extreme_value + tw.values_slider_value;
    const std::int64_t iR = tw.Left_extreme_value + tw.values2_slider_value;
    const auto& rows = a.traces.overlay.rows;
    ASSERT_GE(rows.size(), 45u);
    ASSERT_GE(rows[3].values.size(), 6u);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(rows[3].values[static_cast<std::size_t>(2 * axis)], a.store.at(axis, iL) / 4096.0);
        EXPECT_EQ(rows[3].values[static_cast<std::size_t>(2 * axis + 1)], a.store.at(axis, iR) / 4096.0);
    }
    ASSERT_GE(rows[44].values.size(), 4u);
    for (double v : rows[44].values) EXPECT_EQ(v, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Walks, UntouchedChannelsWalk,
                         ::testing::Values(Walk{"FirstLoad", {}}, Walk{"LongToShortSplit", {5}},
                                           Walk{"ShortSplitAndBack", {5, 2}}, Walk{"SwitchesThenReload", {3, 5}, true}),
                         [](const ::testing::TestParamInfo<Walk>& i) { return std::string(i.param.name); });

// After long splits the short last split shows none of their tails: its channels and readouts are
// those of a workbench that switched to it straight after the first load, and the store past its
// channels, up to the long split's extent, holds zeros.
TEST(UntouchedChannels, AShortSplitAfterALongOneShowsNothingOfItsTail) {
    TempDir dir;
    const std::string path = write_sector_file(dir, "splits", 100);
    TestBench direct;
    choose_and_load(direct, path, "2000");
    switch_to(direct.wb, 5);
    const std::vector<std::int32_t> expected = split_channels(direct.wb.store);
    const auto expected_readouts = readouts(direct.wb);

    TestBench b;
    choose_and_load(b, path, "2000");
    switch_to(b.wb, 2);
    const std::int32_t long_split = b.wb.store.target_events;
    switch_to(b.wb, 5);
    ASSERT_LT(b.wb.store.target_events, long_split);
    EXPECT_EQ(split_channels(b.wb.store), expected);
    EXPECT_EQ(readouts(b.wb), expected_readouts);
    // Past the short split's channels, up to the long split's extent, the store holds zeros.
    const std::int64_t used = static_cast<std::int64_t>(b.wb.store.target_events) * number_of_channels;
    const std::int64_t was = static_cast<std::int64_t>(long_split) * number_of_channels;
    const std::int32_t* d = b.wb.store.graph_data.data();
    EXPECT_TRUE(std::all_of(d + used, d + was, [](std::int32_t v) { return v == 0; }));
}

// The checks themselves on a store of fresh pages: a channel nobody wrote holds nothing and stays
// without resident pages after being asked about, read at a sample and cleared; a channel with one
// value anywhere (inside, or on a page shared with a neighbour) does not, and clearing it zeroes
// exactly it.
TEST(UntouchedChannels, TheChecksReadOnlyWhatWasWritten) {
    OrdinaryPages ordinary_pages;
    ChannelStore s;
    constexpr std::int64_t n = 300'001;  // channels start part-way into pages
    s.allocate(n);
    s.target_events = static_cast<std::int32_t>(n);
    s.at(7, n - 1) = -1;   // on the page shared with channel 8
    s.at(9, 0) = 1;        // on the page shared with channel 8
    s.at(11, n / 2) = 42;  // inside
    for (std::int64_t i = 0; i < n; ++i) s.at(13, i) = static_cast<std::int32_t>(i % 7) - 3;

    for (int c : {0, 3, 8, 12, 178}) EXPECT_TRUE(channel_holds_nothing(s, c)) << c;
    for (int c : {7, 9, 11, 13}) EXPECT_FALSE(channel_holds_nothing(s, c)) << c;
    EXPECT_EQ(sample_or_zero(s, 11, n / 2), 42);
    EXPECT_EQ(sample_or_zero(s, 7, n - 1), -1);
    EXPECT_EQ(sample_or_zero(s, 13, 5), 2);
    EXPECT_EQ(sample_or_zero(s, 3, n / 2), 0);
    EXPECT_EQ(sample_or_zero(s, 3, n), 0);  // past the split
    clear_channel(s, 3);
    if (!system_has_swap()) {
        EXPECT_EQ(resident_pages(s.channel(3), n), 0);
    }

    const std::vector<std::int32_t> before = split_channels(s);
    clear_channel(s, 11);
    clear_channel(s, 13);
    std::vector<std::int32_t> expected = before;
    std::fill_n(expected.begin() + 11 * n, n, 0);
    std::fill_n(expected.begin() + 13 * n, n, 0);
    EXPECT_EQ(split_channels(s), expected);
    EXPECT_TRUE(channel_holds_nothing(s, 11));
    EXPECT_TRUE(channel_holds_nothing(s, 13));

    // The plain path gives the same answers.
    EveryPageRead every;
    for (int c : {0, 3, 8, 11, 13}) EXPECT_TRUE(channel_holds_nothing(s, c)) << c;
    for (int c : {7, 9}) EXPECT_FALSE(channel_holds_nothing(s, c)) << c;
    EXPECT_EQ(sample_or_zero(s, 7, n - 1), -1);
}

// Clearing the store between the splits of an export: everything written reads zero afterwards,
// and no page that was not resident before becomes resident (a clearing that read whole blocks
// around the written pages mapped their neighbours, so the store's resident part grew split after
// split).
TEST(UntouchedChannels, ClearingTheStoreTouchesOnlyItsResidentPages) {
    if (system_has_swap()) GTEST_SKIP() << "with swap every page is read";
    OrdinaryPages ordinary_pages;
    ChannelStore s;
    constexpr std::int64_t n = 300'001;  // channels start part-way into pages
    s.allocate(n);
    s.target_events = static_cast<std::int32_t>(n);
    for (std::int64_t i = 0; i < n; ++i) s.at(13, i) = static_cast<std::int32_t>(i % 5) + 1;
    s.at(11, n / 2) = 42;
    s.at(40, 0) = -7;
    const auto elements = static_cast<std::int64_t>(s.graph_data.size());
    const std::int64_t before = resident_pages(s.graph_data.data(), elements);
    ASSERT_GT(before, 0);
    s.zero_written(std::min<std::int64_t>(s.written_extent, elements));
    EXPECT_EQ(resident_pages(s.graph_data.data(), elements), before);
    const std::int32_t* d = s.graph_data.data();
    EXPECT_TRUE(std::all_of(d, d + elements, [](std::int32_t v) { return v == 0; }));
}

// A first load and a split switched to leave the channels the logger does not fill without pages
// beyond those shared with neighbours: the second pressure sensor and its smoothed channel, and
// the analogue input and card-reset marker of a file without them (the decoder's zeros for such a
// sector are not written into the cleared split).
TEST(UntouchedChannels, ALoadLeavesAMissingSensorsChannelsUntouched) {
    if (system_has_swap()) GTEST_SKIP() << "with swap every page is read";
    OrdinaryPages ordinary_pages;
    TempDir dir;
    const std::string path = write_sector_file(dir, "fields", 2400);  // 129,600 samples
    TestBench whole;
    choose_and_load(whole, path, "1000000");
    (void)make_render_state(whole.wb);
    const ChannelStore& w = whole.wb.store;
    // The channels the file leaves empty, told from a load of the whole file; their pages are
    // counted before they are read (reading makes them resident).
    std::vector<int> empty;
    for (int c : {ch::pressure2, ch::pressure2_sm, ch::analogue, ch::sd_reset}) {
        const std::int64_t resident = resident_pages(w.channel(c), w.target_events);
        if (std::any_of(w.channel(c), w.channel(c) + w.target_events, [](std::int32_t v) { return v != 0; })) continue;
        empty.push_back(c);
        EXPECT_EQ(resident, 0) << "whole file, channel " << c;
    }
    ASSERT_EQ(empty.size(), 4u);
    TestBench b;
    choose_and_load(b, path, "40000");
    for (int split : {1, 2}) {
        if (split > 1) switch_to(b.wb, split);
        (void)make_render_state(b.wb);
        const ChannelStore& s = b.wb.store;
        ASSERT_GT(s.target_events, 10'000);
        for (int c : empty) EXPECT_EQ(resident_pages(s.channel(c), s.target_events), 0) << "split " << split << " channel " << c;
    }
}

// The whole-file marks of a file nobody has marked yet hold no memory: the header pass sizes
// them without writing a page, and they read as none.
TEST(UntouchedChannels, TheHeaderPassLeavesTheWholeFileMarksWithoutPages) {
    if (system_has_swap()) GTEST_SKIP() << "with swap every page is read";
    OrdinaryPages ordinary_pages;
    TempDir dir;
    const std::string path = dir.file("long.txt");
    fixtures::write_large_sector_file(path, 20'000);  // 1,080,000 samples
    TestBench b;
    b.fakes.files.choices.push_back({true, path, 1});
    b.wb.controls.table().at("select_file_to_convert_button").on_click(b.wb);
    const auto& marks = b.wb.store.marked_events_global;
    ASSERT_EQ(static_cast<std::int64_t>(marks.size()), 20'000 * 54);
    EXPECT_EQ(resident_pages(marks.data(), static_cast<std::int64_t>(marks.size())), 0);
    EXPECT_TRUE(std::all_of(marks.begin(), marks.end(), [](std::uint8_t v) { return v == 0; }));
}

}  // namespace
}  // namespace vekt::testing
