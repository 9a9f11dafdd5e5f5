/*
 * Checks how recorded channels become the float planes the traces are drawn from. Each test fills
 * channels of a small store with constant raw values, runs a transfer and compares single plane
 * samples with values worked out by hand. The settings choose the offsets, the axes of the vector
 * sum and the smoothing, while the narrower refresh functions write only their own planes. Several
 * tests rely on freshly allocated planes reading zero, so that an unwanted write can be seen.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "frame/trace_planes.h"

namespace vekt {
namespace {

constexpr int n = 8;

struct Feed {
    ChannelStore store;
    TracePlanes tp;
    Feed() {
        store.allocate(n);
        store.target_events = n;
        tp.allocate(16, 2);  // planes are strided by events_per_file, not by the split length
    }
    void set(int ch, std::int32_t v) {
        for (int i = 0; i < n; ++i) store.at(ch, i) = v;
    }
};

TEST(TracePlanes, ChannelPlanesTakeTheirChannelOverItsDivisor) {
    Feed f;
    struct Case {
        int plane, channel;
        std::int32_t raw;
        float expected;
    } cases[] = {
        {0, 0, 2048, 0.5f},    {6, 14, 4096, 1.f},   {12, 6, 1550, 15.5f},   {13, 7, 101300, 101.3f},
        {15, 9, 1024, 0.25f},  {33, 161, 5, 5.f},    {58, 175, 2210, 22.1f}, {62, 146, 65536, 1.f},
        {57, 174, 2500, 2.5f}, {31, 8, 8192, 2.f},
    };
    for (const auto& c : cases) f.set(c.channel, c.raw);
    transfer_graph_data_to_double(f.tp, f.store, TraceFeedSettings{});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plane);
        // Reading the last event shows that the transfer reached the end of the split.
        EXPECT_FLOAT_EQ(f.tp.plane(c.plane)[n - 1], c.expected);
    }
}

TEST(TracePlanes, MagnetometerOffsetsAnglesAndVectorSums) {
    Feed f;
    f.set(3, 5000);
    f.set(4, 1000);
    f.set(5, 1000);
    f.set(140, 500 * 90);   // pitch 90 degrees
    f.set(133, 4096 * 180); // heading 180 degrees
    f.set(0, 4096 * 3);
    f.set(1, 4096 * 4);
    // With z counted the sum would be sqrt(9 + 16 + 144) = 13 instead of 5, so leaving it out is
    // visible.
    f.set(2, 4096 * 12);
    TraceFeedSettings s;
    // (5000 - 904) / 4096 = 1 on x, while y and z cancel to 0, so the corrected vector has length
    // 1.
    s.magxoff = 904;
    s.magyoff = 1000;
    s.magzoff = 1000;
    s.heading_cosine = true;
    s.acc_vec_sum_consists_z_val = false;
    transfer_graph_data_to_double(f.tp, f.store, s);
    EXPECT_FLOAT_EQ(f.tp.plane(3)[0], 1.f);
    EXPECT_FLOAT_EQ(f.tp.plane(47)[0], 1.f);       // length of the offset-corrected vector
    EXPECT_FLOAT_EQ(f.tp.plane(23)[0], 0.25f);     // 90 / 360
    EXPECT_NEAR(f.tp.plane(27)[0], -1.0, 1e-6);   // cos(180 degrees)
    EXPECT_FLOAT_EQ(f.tp.plane(45)[0], 5.f);       // x and y only: sqrt(9 + 16)
}

TEST(TracePlanes, FlagPlanesAndUserChannels) {
    Feed f;
    // Bits 0, 2 and 15 are set. A set bit k gives (k + 1) * 0.0001 in its plane and a clear bit
    // gives 0.
    f.set(161, 0b1000000000000101);
    TraceFeedSettings s;
    std::vector<float> burst(2 * n, 3.f);
    // User channels lie end to end with n values each, so this is sample 2 of the second one.
    burst[n + 2] = 60'000'000.f;
    s.burst_data = burst;
    s.num_burst_chans = 2;
    transfer_graph_data_to_double(f.tp, f.store, s);
    EXPECT_FLOAT_EQ(f.tp.flag_plane(0)[0], 0.0001f);
    EXPECT_FLOAT_EQ(f.tp.flag_plane(1)[0], 0.f);
    EXPECT_FLOAT_EQ(f.tp.flag_plane(2)[0], 0.0003f);
    EXPECT_FLOAT_EQ(f.tp.flag_plane(15)[0], 0.0016f);
    EXPECT_EQ(bitwise_colour(12), (std::array<float, 3>{1, 0, 1}));
    EXPECT_FLOAT_EQ(f.tp.plane(63)[0], 3.f);
    EXPECT_FLOAT_EQ(f.tp.plane(64)[2], -20.f);  // a gap marker above 50,000,000
}

TEST(TracePlanes, PowerTraceIsAWindowedMeanZeroNearTheEnds) {
    Feed f;
    f.set(14, 4096 * 2);  // vector sum 2 g on one axis
    TraceFeedSettings s;
    s.acc_vec_sum_consists_y_val = s.acc_vec_sum_consists_z_val = false;
    s.vecsum_force_power_cb_val = true;
    s.vecsum_force_power_mass = 2.0;
    s.vecsum_force_power_velocity = 0.5;
    // A width of 4 reaches two samples to each side, so of the 8 events only indices 2 to 5 get a
    // value.
    s.vecsum_force_power_post_smooth = 4;
    transfer_graph_data_to_double(f.tp, f.store, s);
    // One g is taken off the 2 g, which leaves 2.0 * 9.81 * 0.5 * 1 = 9.81. The input is constant,
    // so its mean is the same value.
    const float p = static_cast<float>(2.0 * 9.81 * 0.5 * (2.0 - 1.0));
    const float* y = f.tp.plane(46);
    EXPECT_EQ(y[0], 0.f);
    EXPECT_EQ(y[1], 0.f);
    EXPECT_FLOAT_EQ(y[2], p);
    EXPECT_FLOAT_EQ(y[5], p);
    EXPECT_EQ(y[6], 0.f);
    EXPECT_EQ(y[7], 0.f);
}

TEST(TracePlanes, FamilyRefreshTouchesOnlyItsPlanes) {
    Feed f;
    f.set(9, 4096);
    f.set(111, 8192);
    // The full transfer would show this as 1 in plane 0, so a stray write by the narrow refresh is
    // caught.
    f.set(0, 4096);
    transfer_graph_data_to_double_vedba_sm(f.tp, f.store);
    EXPECT_FLOAT_EQ(f.tp.plane(15)[0], 1.f);
    EXPECT_FLOAT_EQ(f.tp.plane(16)[0], 2.f);
    EXPECT_EQ(f.tp.plane(0)[0], 0.f);
    const std::vector<double> tps(n, 0.75);
    transfer_graph_data_to_double_turning_points(f.tp, f.store, tps);
    EXPECT_FLOAT_EQ(f.tp.plane(50)[3], 0.75f);
}

TEST(TracePlanes, DisabledTracesOrAMissingStoreLeaveThePlanes) {
    Feed f;
    f.set(0, 4096);
    TraceFeedSettings s;
    s.enable_2d_trace_cb_val = false;
    transfer_graph_data_to_double(f.tp, f.store, s);
    EXPECT_EQ(f.tp.plane(0)[0], 0.f);
    TracePlanes small;
    small.allocate(4, 0);  // shorter than the split: nothing is written
    transfer_graph_data_to_double(small, f.store, TraceFeedSettings{});
    EXPECT_EQ(small.plane(0)[0], 0.f);
}

}  // namespace
}  // namespace vekt
