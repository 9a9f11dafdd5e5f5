// The axis selections: each value read from its channel and divisor as computed here, the
// magnitudes, the differentials after the table, the smoothed-acceleration subtraction and the
// two scalings; selections and samples outside what exists read 0.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "store/channel_store.h"
#include "vis/channel_selection.h"

namespace vekt {
namespace {

// Four samples in a store filled by a formula, with two differentials and one
// smoothed-acceleration block per axis. Channel c at sample i holds (c + 1) * 1000 + 7 * i - 2000,
// so channel 0 is negative and neighbouring samples differ, which shows up a wrong channel or
// sample.
class ChannelSelection : public ::testing::Test {
protected:
    ChannelStore st;
    std::vector<std::vector<float>> diffs{{1.5f, 2.5f, 3.5f, 4.5f}, {-1.0f, -2.0f, -3.0f, -4.0f}};
    // Four values per axis, so axis a at sample i sits at 4 * a + i: sample 1 gives 0.2, 1.2 and
    // 2.2.
    std::vector<float> second;  // x, y, z blocks
    ChannelSelectionSources src;

    void SetUp() override {
        st.allocate(4);
        st.target_events = 4;
        for (int c = 0; c < number_of_channels; ++c)
            for (int i = 0; i < 4; ++i) st.at(c, i) = (c + 1) * 1000 + i * 7 - 2000;
        second = {0.1f, 0.2f, 0.3f, 0.4f, 1.1f, 1.2f, 1.3f, 1.4f, 2.1f, 2.2f, 2.3f, 2.4f};
        src.store = &st;
        src.magxoff = 100;
        src.magyoff = -200;
        src.magzoff = 300;
        src.differentials = diffs;
        src.second_smoothed_acc = second;
    }
    // Repeats the fill formula so that expected values don't come from the store under test.
    double raw(int c, int i) const { return (c + 1) * 1000 + i * 7 - 2000; }
};

TEST_F(ChannelSelection, TableSelectionsReadTheirChannelOverTheDivisor) {
    struct Case {
        int selection, channel;
        double divisor, offset;
    };
    // The offset is subtracted before the division. Selection 10 at sample 0 reads channel 3:
    // (2000 - 100) / 4096, about 0.464.
    const Case cases[] = {
        {4, 0, 4096, 0},   {9, 16, 4096, 0},   {10, 3, 4096, 100},  {14, 4, 4096, -200}, {18, 5, 4096, 300},
        {22, 6, 100, 0},   {23, 7, 100000, 0}, {34, 8, 1, 0},       {38, 140, 500, 0},   {44, 79, 10000000, 0},
        {48, 33, 100, 0},  {49, 35, 100, 0},   {19, 110, 4096, 0},  {47, 39, 4096, 0},
    };
    for (const Case& c : cases)
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(channel_selection_value(src, i, c.selection, false), (raw(c.channel, i) - c.offset) / c.divisor)
                << c.selection << " at " << i;
}

TEST_F(ChannelSelection, MagnitudesOfThreeChannels) {
    const int i = 2;
    const double a = std::sqrt(std::pow(raw(0, i) / 4096, 2) + std::pow(raw(1, i) / 4096, 2) + std::pow(raw(2, i) / 4096, 2));
    EXPECT_NEAR(channel_selection_value(src, i, 0, false), a, 1e-12);
    // The y offset is -200, so subtracting it adds 200. Offsets come off each component before
    // squaring; taking them off after the root would give another length.
    const double m = std::sqrt(std::pow((raw(3, i) - 100) / 4096, 2) + std::pow((raw(4, i) + 200) / 4096, 2) +
                               std::pow((raw(5, i) - 300) / 4096, 2));
    EXPECT_NEAR(channel_selection_value(src, i, 2, false), m, 1e-12);
    const double s = std::sqrt(std::pow(raw(108, i) / 4096, 2) + std::pow(raw(109, i) / 4096, 2) + std::pow(raw(110, i) / 4096, 2));
    EXPECT_NEAR(channel_selection_value(src, i, 3, false), s, 1e-12);
}

TEST_F(ChannelSelection, DifferentialsFollowTheTableOneEarlierOnZ) {
    // The last argument marks the z axis. Its table is one entry shorter, so the first
    // differential is selection 51 on x and y but 50 on z.
    EXPECT_DOUBLE_EQ(channel_selection_value(src, 1, 51, false), 2.5);
    EXPECT_DOUBLE_EQ(channel_selection_value(src, 1, 52, false), -2.0);
    EXPECT_DOUBLE_EQ(channel_selection_value(src, 3, 50, true), 4.5);
    EXPECT_DOUBLE_EQ(channel_selection_value(src, 3, 51, true), -4.0);
    // Past the differentials, before the table, selection 50 on x and y, and samples outside the split.
    EXPECT_EQ(channel_selection_value(src, 1, 53, false), 0.0);
    EXPECT_EQ(channel_selection_value(src, 1, -1, false), 0.0);
    EXPECT_EQ(channel_selection_value(src, 1, 50, false), 0.0);
    // Sample 4 is one past the four samples, so this reads 0 even though selection 4 exists.
    EXPECT_EQ(channel_selection_value(src, 4, 4, false), 0.0);
    EXPECT_EQ(channel_selection_value(src, -1, 51, false), 0.0);
    ChannelSelectionSources none = src;
    none.differentials = {};
    EXPECT_EQ(channel_selection_value(none, 1, 51, false), 0.0);
}

TEST_F(ChannelSelection, SubtractionAndScaling) {
    ChannelAxesSlot slot;
    slot.subtract_smoothed_acc = true;
    ChannelAxes a = get_channel_axes(src, slot, 1, 5, 6, 9);
    // x, y and z lose 0.2, 1.2 and 2.2, the sample 1 values of their blocks; for x, 13007 / 4096 -
    // 0.2 is about 2.976. The tolerance covers the subtracted numbers being floats.
    EXPECT_NEAR(a.x, raw(14, 1) / 4096 - 0.2, 1e-6);
    EXPECT_NEAR(a.y, raw(1, 1) / 4096 - 1.2, 1e-6);
    EXPECT_NEAR(a.z, raw(16, 1) / 4096 - 2.2, 1e-6);
    // Only the acceleration selections of their own axis are reduced.
    a = get_channel_axes(src, slot, 1, 6, 4, 22);
    EXPECT_DOUBLE_EQ(a.x, raw(1, 1) / 4096);
    EXPECT_DOUBLE_EQ(a.y, raw(0, 1) / 4096);

    // Limits are low, high pairs for x, y and z. The z pair 5, 5 has no width, so scaling by it
    // would divide by zero.
    const std::vector<double> autos{0, 10, -1, 1, 5, 5};
    const std::vector<double> user{-10, 10, 0, 100, 0, 1};
    // Also drops the subtraction flag set above.
    slot = {};
    slot.auto_limits = autos;
    slot.user_limits = user;
    slot.scale_mode = 1;
    a = get_channel_axes(src, slot, 2, 34, 51, 22);
    EXPECT_DOUBLE_EQ(a.raw_x, raw(8, 2));
    // Limits map to -1 .. 1 without clamping: 7014 in 0 .. 10 gives (701.4 - 0.5) * 2 = 1401.8.
    EXPECT_DOUBLE_EQ(a.x, (raw(8, 2) / 10 - 0.5) * 2);
    EXPECT_DOUBLE_EQ(a.y, ((3.5 + 1) / 2 - 0.5) * 2);
    EXPECT_DOUBLE_EQ(a.z, raw(6, 2) / 100);  // equal limits keep the value
    slot.scale_mode = 2;
    a = get_channel_axes(src, slot, 2, 34, 51, 22);
    EXPECT_DOUBLE_EQ(a.x, ((raw(8, 2) + 10) / 20 - 0.5) * 2);
    // The raw fields keep the value from before the scaling.
    EXPECT_DOUBLE_EQ(a.raw_y, 3.5);
    slot.scale_mode = 0;
    a = get_channel_axes(src, slot, 2, 34, 51, 22);
    EXPECT_DOUBLE_EQ(a.x, raw(8, 2));
}

}  // namespace
}  // namespace vekt

#include "app/channels/channel_axes.h"
#include "app/common/workbench.h"
#include "support/test_support.h"
#include "vis/vis_slots.h"

namespace vekt::testing {
namespace {

// On the example recording as loaded by a user: a new slot's axes read the split's channels.
TEST(ChannelAxesOfASlot, ReadTheLoadedSplit) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    VisEnv env;
    // env points into b, so the bench has to outlive it.
    env.random = &b.fakes.random;
    env.target_events = wb.store.target_events;
    const int s = create_new_visualisation(wb.vis, env, CreateArgs{.kind = VisKind::DotPlot3d});
    ASSERT_GE(s, 0);
    const ChannelStore& st = wb.store;
    // The first sample, one inside and the last, where an index off by one would show.
    for (std::int64_t i : {std::int64_t{0}, std::int64_t{777}, std::int64_t{st.target_events - 1}}) {
        const ChannelAxes a = get_channel_axes(wb, s, i, 25, 38, 23);  // VeDBA, pitch, pressure
        EXPECT_DOUBLE_EQ(a.raw_x, st.at(9, i) / 4096.0);
        EXPECT_DOUBLE_EQ(a.raw_y, st.at(140, i) / 500.0);
        EXPECT_DOUBLE_EQ(a.raw_z, st.at(7, i) / 100000.0);
    }
    // The slot after the new one yields 0 instead of reading the split.
    EXPECT_EQ(get_channel_axes(wb, s + 1, 0, 25, 38, 23).raw_x, 0.0);
}

}  // namespace
}  // namespace vekt::testing
