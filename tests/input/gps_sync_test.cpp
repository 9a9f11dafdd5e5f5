// The mean velocity over fix steps (channel 153) and its moving mean (channel 154), and the fix
// index's cursor when the samples' clock goes back.
#include <gtest/gtest.h>

#include "input/gps_sync.h"
#include "store/channel_store.h"

namespace vekt {
namespace {

TEST(GpsMeanVelocity, StepsOfTwoFixesAndAnOddWindowOfThree) {
    GpsTable t;
    ASSERT_TRUE(read_gps_comma_text("1/6/2020,12:00:00,10.0,20.0,0\n1/6/2020,12:00:01,10.0001,20.0,0\n"
                                    "1/6/2020,12:00:02,10.0002,20.0,0\n1/6/2020,12:00:04,10.0004,20.0,0\n"
                                    "1/6/2020,12:00:05,10.0006,20.0,0\n",
                                    false, t)
                    .ok);
    const GpsTimeIndex ix = build_gps_time_index(t, 0);
    ChannelStore s;
    s.allocate(20);
    s.target_events = 20;
    // Fix numbers 1..5 at samples 2, 5, 8, 11, 14.
    for (int k = 0; k < 5; ++k) s.at(19, 2 + 3 * k) = k + 1;
    calculate_gps_mean_vel(t, ix, s, 2);
    // Step 2: from fix 1 to the first fix above 2 (fix 3, 2 s later), then from fix 3 + 2 = 5 on.
    const double v13 = long_lat_to_distance(20.0, 10.0, 20.0, 10.0002) / 2.0;
    for (int i = 0; i < 20; ++i) {
        const std::int32_t want = i >= 2 && i <= 8 ? static_cast<std::int32_t>(v13 * 4096) : 0;
        EXPECT_EQ(s.at(153, i), want) << i;
    }
    smooth_gps_vel(s, 3);
    // Odd window 3: samples 1 .. 17 get the mean of i - 1 .. i + 1; the first and the last two stay 0.
    EXPECT_EQ(s.at(154, 0), 0);
    EXPECT_EQ(s.at(154, 18), 0);
    EXPECT_EQ(s.at(154, 19), 0);
    for (int i = 1; i < 18; ++i) {
        const std::int64_t sum = std::int64_t{s.at(153, i - 1)} + s.at(153, i) + s.at(153, i + 1);
        EXPECT_EQ(s.at(154, i), static_cast<std::int32_t>(sum / 3)) << i;
    }
}

TEST(GpsFixCursor, FindsFixesWhenTheClockGoesBack) {
    GpsTable t;
    ASSERT_TRUE(read_gps_comma_text("1/6/2020,12:00:00,1,2,0\n1/6/2020,12:00:05,1.1,2,0\n2/6/2020,00:00:01,1.2,2,0\n", false, t).ok);
    const GpsTimeIndex ix = build_gps_time_index(t, 0);
    GpsFixCursor c(ix);
    const std::int64_t d1 = gps_sample_key(2020, 6, 1, 0), d2 = gps_sample_key(2020, 6, 2, 0);
    EXPECT_EQ(c.find(d1 + 43205), 1);
    EXPECT_EQ(c.find(d2 + 1), 2);
    EXPECT_EQ(c.find(d1 + 43200), 0);  // back in time
    EXPECT_EQ(c.find(d1 + 43201), -1);
    // A day counter past the month's end is the next month's day.
    EXPECT_EQ(gps_sample_key(2020, 5, 33, 1), d2 + 1);
}

}  // namespace
}  // namespace vekt
