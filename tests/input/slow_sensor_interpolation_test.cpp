#include "input/slow_sensor_interpolation.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/slow_sensor_expectations.h"

namespace vekt {
namespace {

// A store of `n` samples whose channels 3-5 and 6-7 hold the step holds of the 40:13:4:4 sector:
// magnetometer reading i of sector m (after sample 3 + 4i) = 100 x (13m + i), held over
// 2 + 4i .. 5 + 4i; pressure reading j (after sample 7 + 8j) = 1000 x (6m + j), held over
// 3 + 8j .. 10 + 8j (the first from 0, the last to 53).
ChannelStore held_54(std::int32_t n) {
    ChannelStore st;
    st.allocate(n);
    st.target_events = n;
    for (std::int32_t s = 0; s < n; ++s) {
        const int m = s / 54, k = s % 54;
        const int i = std::min(std::max(k - 2, 0) / 4, 12);
        const int j = std::min(k < 3 ? 0 : (k - 3) / 8, 5);
        for (int c = 3; c <= 5; ++c) st.at(c, s) = 100 * (13 * m + i) + c;
        for (int c = 134; c <= 136; ++c) st.at(c, s) = st.at(c - 131, s);
        st.at(6, s) = 1000 * (6 * m + j);
        st.at(7, s) = 1000 * (6 * m + j) + 7;
    }
    return st;
}

TEST(SlowSensorInterpolation, FiftyFourPerSectorPositionsAndValues) {
    ChannelStore st = held_54(162);
    interpolate_mag_data_by_54_per_sector(st);
    // Edges: 0..2 take v(3); the last three take v(N - 4).
    EXPECT_EQ(st.at(3, 0), st.at(3, 3));
    EXPECT_EQ(st.at(3, 161), st.at(3, 158));
    // First sector, run i = 0: a = v(6) = 103, b = v(10) = 203: 123, 143, 163 at 7, 8, 9.
    EXPECT_EQ(st.at(3, 6), 103);
    EXPECT_EQ(st.at(3, 7), 123);
    EXPECT_EQ(st.at(3, 8), 143);
    EXPECT_EQ(st.at(3, 9), 163);
    EXPECT_EQ(st.at(3, 11), 223);
    // End of the sector: a = v(50) = 1203, b = v(54) = 1303.
    EXPECT_EQ(st.at(3, 53), 1203 + 60);
    // Across the border: a = v(54) = 1303, b = v(60) = 1403, steps of 1/7; the last step writes
    // position 60 itself (1303 + 600/7 = 1388), and the next run starts from there.
    EXPECT_EQ(st.at(3, 55), 1303 + 14);
    EXPECT_EQ(st.at(3, 60), 1303 + 85);
    EXPECT_EQ(st.at(3, 61), 1388 + (1503 - 1388) / 5);
    // The calibration copies follow channels 3-5.
    for (int s = 0; s < 108; ++s) ASSERT_EQ(st.at(134, s), st.at(3, s)) << s;

    // Temperature: edges 0..6 take v(7) (= reading 0, 0); run i = 0: a = v(10) = 0, b = v(18) =
    // 1000, ninths; the eighth step writes v(18) = 888.
    EXPECT_EQ(st.at(6, 11), 111);
    EXPECT_EQ(st.at(6, 17), 777);
    EXPECT_EQ(st.at(6, 18), 888);
    EXPECT_EQ(st.at(6, 19), 888 + (2000 - 888) / 9);
    // Across the border: a = v(50), b = v(64) (reading 0 of sector 1 = 6000), fourteenths.
    const std::int32_t a = st.at(6, 50);
    EXPECT_EQ(st.at(6, 51), a + (6000 - a) / 14);
}

// A split of a million samples is interpolated in runs of sectors on all cores: where the runs
// meet, a sector's first magnetometer run starts from the reading the sector before wrote. Every
// sample ends as the straight lines in sector order put it (readings scattered, so a run started
// from the reading as decoded would differ).
TEST(SlowSensorInterpolation, ALongSplitOnAllCoresEndsAsOnePassInOrder) {
    for (const std::int32_t n : {1'000'000, 54 * 6000 + 17}) {
        SCOPED_TRACE(n);
        ChannelStore st = held_54(n);
        // Each held reading to a scattered value (the same within a hold).
        const auto scatter = [](std::int32_t v) {
            return static_cast<std::int32_t>((static_cast<std::uint32_t>(v) * 2654435761u) % 200000u) - 100000;
        };
        for (int c = 3; c <= 7; ++c)
            for (std::int32_t i = 0; i < n; ++i) st.at(c, i) = scatter(st.at(c, i));
        for (int c = 134; c <= 136; ++c)
            for (std::int32_t i = 0; i < n; ++i) st.at(c, i) = st.at(c - 131, i);
        std::array<std::vector<std::int32_t>, 8> v;
        std::array<std::vector<std::int32_t>, 3> copy;
        for (int c = 3; c <= 7; ++c) v[static_cast<std::size_t>(c)].assign(st.channel(c), st.channel(c) + n);
        for (int k = 0; k < 3; ++k) copy[static_cast<std::size_t>(k)].assign(st.channel(134 + k), st.channel(134 + k) + n);
        testing::interpolate_54(v, copy);

        interpolate_mag_data_by_54_per_sector(st);
        for (int c = 3; c <= 7; ++c) {
            std::int64_t differing = 0, first = -1;
            for (std::int32_t i = 0; i < n; ++i)
                if (st.at(c, i) != v[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] && differing++ == 0) first = i;
            EXPECT_EQ(differing, 0) << "channel " << c << " first at " << first;
        }
        for (int k = 0; k < 3; ++k) {
            std::int64_t differing = 0, first = -1;
            for (std::int32_t i = 0; i < n; ++i)
                if (st.at(134 + k, i) != copy[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] && differing++ == 0) first = i;
            EXPECT_EQ(differing, 0) << "channel " << 134 + k << " first at " << first;
        }
    }
}

TEST(SlowSensorInterpolation, StaysInsideTheSplitWhenTheCountIsAMultipleOf54) {
    ChannelStore st = held_54(108);
    // The first sample of the next channel is far away; no run of channel 3 may lean toward it.
    st.at(4, 0) = 1'000'000;
    const std::int32_t last_before = st.at(3, 107);
    interpolate_mag_data_by_54_per_sector(st);
    for (int s = 100; s < 108; ++s) EXPECT_LT(st.at(3, s), 10'000) << s;
    EXPECT_EQ(st.at(3, 107), last_before);
}

TEST(SlowSensorInterpolation, ShortSplitsOnlyCopyTheEdges) {
    ChannelStore st = held_54(40);
    const ChannelStore before = st;
    interpolate_mag_data_by_54_per_sector(st);
    for (int s = 3; s < 37; ++s) EXPECT_EQ(st.at(3, s), before.at(3, s));
    EXPECT_EQ(st.at(3, 0), before.at(3, 3));
    EXPECT_EQ(st.at(6, 39), before.at(6, 32));
}

TEST(SlowSensorInterpolation, OffLeavesTheHolds) {
    ChannelStore st = held_54(162);
    const ChannelStore before = st;
    DecodeConfig cfg;
    cfg.kind = DecoderKind::sector_40130404;
    cfg.interpolate_incoming_data = false;
    interpolate_undersampled_channels(cfg, st);
    EXPECT_EQ(st.graph_data, before.graph_data);
    cfg.interpolate_incoming_data = true;
    interpolate_undersampled_channels(cfg, st);
    EXPECT_NE(st.graph_data, before.graph_data);
}

// Every routine over splits of every small length and a few large ones: no access outside the
// split (the sanitizers watch), and the other channels untouched.
TEST(SlowSensorInterpolation, EveryRoutineStaysInItsChannels) {
    using Fn = void (*)(ChannelStore&);
    const Fn routines[] = {
        interpolate_mag_data_by_54_per_sector,
        interpolate_mag_data_by_52_per_sector,
        interpolate_mag_data_by_47_per_sector_sau,
        interpolate_mag_data_by_30_per_sector_orv,
        [](ChannelStore& s) { interpolate_mag_data_by_28_per_sector_orv(s, 20); },
        [](ChannelStore& s) { interpolate_mag_data_by_28_per_sector_orv(s, 200); },
        interpolate_mag_data_by_52_per_sector_ksorv,
    };
    for (Fn fn : routines) {
        for (std::int32_t n : {0, 1, 2, 7, 13, 50, 51, 52, 53, 54, 55, 56, 104, 108, 141, 1000}) {
            ChannelStore st;
            st.allocate(n + 3);
            st.target_events = n;
            for (std::size_t i = 0; i < st.graph_data.size(); ++i) st.graph_data[i] = static_cast<std::int32_t>(i * 7919 % 100000);
            const ChannelStore before = st;
            fn(st);
            for (std::int64_t i = 0; i < static_cast<std::int64_t>(st.graph_data.size()); ++i) {
                const std::int64_t c = n > 0 ? i / n : -1;
                const bool own = n > 0 && i < std::int64_t{number_of_channels} * n &&
                                 ((c >= 3 && c <= 7) || (c >= 134 && c <= 136));
                if (!own) {
                    ASSERT_EQ(st.graph_data[static_cast<std::size_t>(i)], before.graph_data[static_cast<std::size_t>(i)])
                        << n << " " << i;
                }
            }
        }
    }
}

TEST(SlowSensorInterpolation, OrvFirstGenerationAndKsaRuns) {
    ChannelStore st;
    st.allocate(60);
    st.target_events = 60;
    for (int s = 0; s < 60; ++s) st.at(3, s) = 600 * (s / 6);  // readings every 6 samples
    interpolate_mag_data_by_30_per_sector_orv(st);
    EXPECT_EQ(st.at(3, 1), 100);
    EXPECT_EQ(st.at(3, 5), 500);
    EXPECT_EQ(st.at(3, 6), 600);
    // Tail: samples N-6 .. N-2 take v(N-7).
    EXPECT_EQ(st.at(3, 58), st.at(3, 53));

    ChannelStore k;
    k.allocate(104);
    k.target_events = 104;
    for (int s = 0; s < 104; ++s) {
        k.at(3, s) = 400 * (s / 4);
        k.at(7, s) = 800 * ((s % 52) / 8) + 10000 * (s / 52);
    }
    interpolate_mag_data_by_52_per_sector_ksorv(k);
    EXPECT_EQ(k.at(3, 1), 100);
    EXPECT_EQ(k.at(3, 3), 300);
    EXPECT_EQ(k.at(7, 1), 100);
    EXPECT_EQ(k.at(7, 7), 700);
}

TEST(SlowSensorInterpolation, SecondGenerationOrvPressureRuns) {
    // Readings at block samples 0 and 16 (below 80 Hz), held forward.
    ChannelStore st;
    st.allocate(56);
    st.target_events = 56;
    for (int s = 0; s < 56; ++s) st.at(7, s) = (s % 28) < 16 ? 1700 * (s / 28) * 2 : 1700 * ((s / 28) * 2 + 1);
    interpolate_mag_data_by_28_per_sector_orv(st, 20);
    // 0 -> 16 in seventeenths; the sixteenth step writes sample 16 itself.
    EXPECT_EQ(st.at(7, 1), 100);
    EXPECT_EQ(st.at(7, 16), 1600);
    // 16 -> 28 in thirteenths from the value the previous run left.
    EXPECT_EQ(st.at(7, 17), 1600 + (3400 - 1600) / 13);
    // At 80 Hz and above one reading per block: 0 -> 28 in 28ths.
    ChannelStore fast;
    fast.allocate(56);
    fast.target_events = 56;
    for (int s = 0; s < 56; ++s) fast.at(6, s) = 2800 * (s / 28);
    interpolate_mag_data_by_28_per_sector_orv(fast, 200);
    EXPECT_EQ(fast.at(6, 1), 100);
    EXPECT_EQ(fast.at(6, 27), 2700);
}

TEST(SlowSensorInterpolation, SauTailHeadsForTheNextSector) {
    ChannelStore st;
    st.allocate(94);
    st.target_events = 94;
    for (int s = 0; s < 94; ++s) st.at(5, s) = 400 * std::min((s % 47) / 4, 11) + 10000 * (s / 47);
    interpolate_mag_data_by_47_per_sector_sau(st);
    // Fifths over spacings of four (the routine's divisor): 400 x 1 / 5.
    EXPECT_EQ(st.at(5, 1), 80);
    EXPECT_EQ(st.at(5, 43), 4000 + 400 * 3 / 5);
    // B + 45, B + 46: from v(44) = 4400 toward v(47) = 10000 in quarters.
    EXPECT_EQ(st.at(5, 45), 4400 + 5600 / 4);
    EXPECT_EQ(st.at(5, 46), 4400 + 5600 * 2 / 4);
    EXPECT_EQ(st.at(136, 46), st.at(5, 46));
}

}  // namespace
}  // namespace vekt
