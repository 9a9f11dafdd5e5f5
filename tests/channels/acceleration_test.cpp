/*
 * Checks the channels derived from acceleration by working each one out a second time, straight
 * from its definition, and comparing sample by sample. A test fills the decoded and corrected axes
 * of a SplitBench, sets windows and ticked axes in the mirrors or controls, and then calls either
 * one compute function or the larger recalculation and change passes. Values are whole numbers
 * with 4096 to 1 g, so results are truncated, and comparisons that go through rounding allow a
 * difference of one or two. The order of calls matters: smoothed channels must exist before the
 * sums that read them, and a control takes effect only once a pass has run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "channel_fixture.h"
#include "channels/acceleration.h"
#include "app/channels/channel_handlers.h"
#include "app/channels/channel_settings.h"
#include "app/channels/derived_channels.h"
#include "channels/fixed_point.h"

namespace vekt {
namespace {

using testing::reference_smooth;
using testing::SplitBench;

// Decoded acceleration (49-51) and corrected acceleration (0-2) both set to the same values.
void set_acceleration(SplitBench& b, const std::function<double(std::int64_t)>& x,
                      const std::function<double(std::int64_t)>& y, const std::function<double(std::int64_t)>& z) {
    b.fill(ch::acc_decoded_x, x);
    b.fill(ch::acc_decoded_x + 1, y);
    b.fill(ch::acc_decoded_x + 2, z);
    // Copies the stored integers instead of evaluating the functions again, so both sets are
    // identical even where a function returns fractions.
    for (int a = 0; a < 3; ++a) std::copy_n(b.ch(ch::acc_decoded_x + a), b.n(), b.ch(a));
}

// Sets the two state flags by hand before the recalculation. Tests that use it go on to read the
// VeDBA family, the smoothed axes and the vector sums, so it has to run after the axes are filled
// and the windows are set.
void run_hub(SplitBench& b) {
    b.wb.derived.vedba_first_set = false;
    b.wb.derived.acc_smoothing_level_adjusted = true;
    recalc_vedba(b.wb);
}

TEST(VedbaFamily, EveryChannelFollowsThePerSampleFormula) {
    struct Case { int window; std::array<bool, 3> vedba, odba, vesba; };
    // Covers even and odd windows and a different choice of axes for each of the three measures,
    // so a box read for the wrong measure shows. With window 1 the mean is the sample itself and
    // the dynamic part vanishes.
    const Case cases[] = {
        {80, {true, true, true}, {true, true, true}, {true, true, true}},
        {7, {true, false, true}, {false, true, true}, {true, true, false}},
        {10, {false, false, true}, {true, false, false}, {false, true, true}},
        {1, {true, true, true}, {true, true, true}, {true, true, true}},
    };
    for (const Case& c : cases) {
        SplitBench b(1500);
        set_acceleration(b, testing::noisy(1, 300, 3000), testing::noisy(2, -800, 2500), testing::noisy(3, 4096, 3500));
        ChannelMirrors& m = b.wb.mirrors;
        m.vedba_window_width_val = c.window;
        m.vedba_component_x_cb_val = c.vedba[0]; m.vedba_component_y_cb_val = c.vedba[1]; m.vedba_component_z_cb_val = c.vedba[2];
        m.odba_component_x_cb_val = c.odba[0]; m.odba_component_y_cb_val = c.odba[1]; m.odba_component_z_cb_val = c.odba[2];
        m.vesba_component_x_cb_val = c.vesba[0]; m.vesba_component_y_cb_val = c.vesba[1]; m.vesba_component_z_cb_val = c.vesba[2];
        compute_vedba_family(b.wb.store, m, b.wb.derived);

        // The window starts h samples before the current one and holds n. For 80 that is i - 40 to
        // i + 39, one more before than after; for 7 it is i - 3 to i + 3, which is symmetric.
        const int h = c.window / 2, n = c.window;
        for (std::int64_t i = 0; i < b.n(); ++i) {
            SCOPED_TRACE(::testing::Message() << "window " << c.window << " sample " << i);
            // Where the window might not fit, the channels stay 0. With 1500 samples and a window
            // of 80, samples 40 to 1459 carry values.
            if (i < h || i > b.n() - h - 1) {
                for (int ch0 : {ch::vedba, ch::odba, ch::vesba_plus, ch::dyn_x}) ASSERT_EQ(b.ch(ch0)[i], 0);
                continue;
            }
            // Direct evaluation: single-precision window sums, divided by n and by 4096.
            float vedba2 = 0, odba1 = 0, vesba2 = 0;
            for (int a = 0; a < 3; ++a) {
                // Summed in float on purpose: a sum in double would round differently from the
                // single-precision one it is compared with.
                float sum = 0;
                for (int k = -h; k < -h + n; ++k) sum += static_cast<float>(b.ch(a)[i + k]);
                const float stat = sum / static_cast<float>(n) / 4096.0f;
                const float dyn = static_cast<float>(b.ch(a)[i]) / 4096.0f - stat;
                if (c.vedba[a]) vedba2 += dyn * dyn;
                if (c.odba[a]) odba1 += std::fabs(dyn);
                if (c.vesba[a]) vesba2 += stat * stat;
                // One unit of tolerance, since truncation turns a tiny difference into a whole
                // step: 99.999 becomes 99 but 100.001 becomes 100. The axis channels are checked
                // whether or not their boxes are ticked, because the boxes choose only what enters
                // the combined measures.
                ASSERT_NEAR(b.ch(ch::dyn_x + a)[i], static_cast<std::int32_t>(dyn * 4096.0f), 1);
                // Here the mean is cut to a whole number before it is subtracted, and the
                // difference is then squared. A sample of 1000 with a mean of 990.7 gives 10 * 10
                // = 100, not 86.
                const double d = b.ch(a)[i] - std::trunc(static_cast<double>(stat) * 4096.0);
                ASSERT_EQ(b.ch(ch::submean_x + a)[i], static_cast<std::int32_t>(d * d));
            }
            const float vs = std::sqrt(vesba2) * 4096.0f;
            ASSERT_NEAR(b.ch(ch::vedba)[i], static_cast<std::int32_t>(std::sqrt(vedba2) * 4096.0f), 1);
            ASSERT_NEAR(b.ch(ch::odba)[i], static_cast<std::int32_t>(odba1 * 4096.0f), 1);
            ASSERT_NEAR(b.ch(ch::vesba)[i], static_cast<std::int32_t>(vs), 1);
            // A magnitude below 1 g is mirrored to the same distance above it, so this channel
            // doesn't fall below 4096 apart from rounding and the zeroed edges.
            ASSERT_NEAR(b.ch(ch::vesba_plus)[i], static_cast<std::int32_t>(vs >= 4096.0f ? vs : 8192.0f - vs), 1);
        }
    }
}

TEST(VedbaFamily, ConstantOneGHasNoDynamicAcceleration) {
    SplitBench b(1000);
    set_acceleration(b, [](auto) { return 0; }, [](auto) { return 0; }, [](auto) { return 4096; });
    run_hub(b);
    // Taken from the mirrors because this test leaves the window at its default.
    const int h = b.wb.mirrors.vedba_window_width_val / 2;
    for (std::int64_t i = h; i < b.n() - h; ++i) {
        ASSERT_EQ(b.ch(ch::vedba)[i], 0);
        ASSERT_EQ(b.ch(ch::odba)[i], 0);
        ASSERT_EQ(b.ch(ch::vesba)[i], 4096);
        ASSERT_EQ(b.ch(ch::vesba_plus)[i], 4096);
    }
    EXPECT_EQ(b.ch(ch::vesba)[0], 0);  // the edges are left alone
    // The vector sum uses a single sample and no window, so it is valid at sample 0, where the
    // windowed channels are still 0.
    EXPECT_EQ(b.ch(ch::acc_vec_sum)[0], 4096);
    EXPECT_EQ(b.ch(ch::acc_static_magnitude)[500], 4096);
}

TEST(VedbaFamily, SinusoidalSurgeGivesItsAmplitudeAsVedba) {
    // A 0.5 g surge on X with a period equal to the window: the running mean is 0, so VeDBA is
    // the magnitude of the surge itself.
    SplitBench b(2000);
    const double pi = 3.14159265358979323846;
    // The 80 in the period has to equal the default window, which this test doesn't set. Over one
    // full period the sine sums to 0, so the static part of X vanishes and the dynamic part is the
    // surge. Another default would leave a remainder and break the comparison.
    auto surge = [pi](std::int64_t i) { return 2048.0 * std::sin(2.0 * pi * static_cast<double>(i) / 80.0); };
    set_acceleration(b, surge, [](auto) { return 0; }, [](auto) { return 4096; });
    run_hub(b);
    // Skips 40 samples at each end, half the window, where the result is 0.
    for (std::int64_t i = 40; i < b.n() - 40; ++i) {
        ASSERT_NEAR(b.ch(ch::vedba)[i], std::fabs(std::lround(surge(i))), 2) << i;
        ASSERT_NEAR(b.ch(ch::vesba)[i], 4096, 1) << i;
    }
}

TEST(VedbaFamily, VesbaPlusReflectsBelowOneG) {
    SplitBench b(400);
    // 0.9 * 4096 is 3686.4, stored as 3686. Mirrored about 1 g this gives 8192 - 3686 = 4506.
    set_acceleration(b, [](auto) { return 0; }, [](auto) { return 0; }, [](auto) { return 3686; });  // 0.9 g
    run_hub(b);
    EXPECT_EQ(b.ch(ch::vesba)[200], 3686);
    EXPECT_EQ(b.ch(ch::vesba_plus)[200], 4506);       // 1.1 g
    EXPECT_EQ(b.ch(ch::acc_vec_sum_plus)[200], 4506);
}

TEST(SmoothedChannels, EachIsTheKernelOfItsSource) {
    SplitBench b(1200);
    set_acceleration(b, testing::noisy(4, 0, 3000), testing::noisy(5, 0, 3000), testing::noisy(6, 4096, 3000));
    ChannelMirrors& m = b.wb.mirrors;
    // Each channel gets a window of its own, so a smoothing that used its neighbour's setting
    // would fail. Even and odd widths are mixed because they sit differently around the sample.
    m.vedba_smoothing_val = 9; m.odba_smoothing_val = 4; m.vesba_smoothing_val = 12; m.animal_g_smoothing_val = 5;
    // Affects the VeDBA smoothing alone: the first case below expects two passes of the kernel,
    // the others one.
    b.wb.derived.trace_rows.rows[4].repeats = 2;
    // The window for the acceleration axes goes in through the control, not the mirror, so it
    // counts only because the recalculation reads the slider.
    b.wb.controls.set_value("vedba_slider", 15);
    run_hub(b);
    struct Case { int src, dst, window, repeats; };
    const Case cases[] = {{ch::vedba, ch::vedba_sm, 9, 2}, {ch::odba, ch::odba_sm, 4, 1}, {ch::vesba, ch::vesba_sm, 12, 1},
                          {ch::vesba_plus, ch::vesba_plus_sm, 5, 1}, {0, ch::acc_sm_x, 15, 1}, {2, ch::acc_sm_x + 2, 15, 1}};
    for (const Case& c : cases) EXPECT_EQ(b.copy(c.dst), reference_smooth(b.copy(c.src), c.window, c.repeats)) << c.dst;
}

TEST(VectorSums, TickedAxesAndTheForcePowerForm) {
    struct Case { std::array<bool, 3> use; bool power; };
    const Case cases[] = {{{true, true, true}, false}, {{true, false, true}, false}, {{false, true, false}, false},
                          {{true, true, true}, true}, {{false, true, true}, true}};
    for (const Case& c : cases) {
        SplitBench b(600);
        set_acceleration(b, testing::noisy(7, 0, 3000), testing::noisy(8, 500, 3000), testing::noisy(9, 4096, 3000));
        // Has to run before compute_vector_sums is called directly, because the second sum reads
        // the smoothed axes that this fills.
        run_hub(b);
        ChannelMirrors& m = b.wb.mirrors;
        m.acc_vec_sum_consists_x_val = c.use[0]; m.acc_vec_sum_consists_y_val = c.use[1]; m.acc_vec_sum_consists_z_val = c.use[2];
        m.vecsum_force_power_cb_val = c.power;
        b.wb.derived.vecsum_force_power_mass = 2.0f;
        b.wb.derived.vecsum_force_power_velocity = 0.5f;
        b.wb.derived.vecsum_force_power_post_smooth = 5;
        compute_vector_sums(b.wb.store, m, b.wb.derived);
        std::vector<std::int32_t> power(static_cast<std::size_t>(b.n()));
        for (std::int64_t i = 0; i < b.n(); ++i) {
            double s = 0, q = 0;
            for (int a = 0; a < 3; ++a) {
                // A box takes its axis out of both sums, the raw one and the smoothed one.
                if (!c.use[a]) continue;
                s += std::pow(b.ch(a)[i] / 4096.0, 2);
                q += std::pow(b.ch(ch::acc_sm_x + a)[i] / 4096.0, 2);
            }
            const auto v145 = static_cast<std::int32_t>(std::sqrt(s) * 4096.0);
            ASSERT_EQ(b.ch(ch::acc_vec_sum)[i], v145);
            ASSERT_EQ(b.ch(ch::acc_vec_sum_plus)[i], v145 < 4096 ? 8192 - v145 : v145);
            float mag = static_cast<float>(std::sqrt(q) * 4096.0);
            // Mirroring first makes the excess over 1 g non-negative, so moving below 1 g counts
            // as power just as moving above it does.
            if (mag < 4096.0f) mag = 8192.0f - mag;
            // Excess over 1 g times mass 2, 9.81 and velocity 0.5, which is a factor of 9.81. A
            // magnitude of 5120 exceeds 4096 by 1024 and gives 10045 after truncation.
            power[static_cast<std::size_t>(i)] = static_cast<std::int32_t>((mag - 4096.0f) * 2.0 * 9.81 * 0.5);
            if (!c.power) {
                ASSERT_EQ(b.ch(ch::acc_sm_vec_sum)[i], static_cast<std::int32_t>(std::sqrt(q) * 4096.0));
            }
        }
        if (c.power) {
            // Window of 2 * (5 div 2) = 4 list entries starting two before the sample; 0 at the ends.
            for (std::int64_t i = 0; i < b.n(); ++i) {
                std::int64_t want = 0;
                // The average at sample 10 takes entries 8 to 11. The sum is an integer and the
                // division drops the remainder, so the comparison can be exact.
                if (i >= 2 && i <= b.n() - 3) {
                    std::int64_t sum = 0;
                    for (std::int64_t k = -2; k < 2; ++k) sum += power[static_cast<std::size_t>(i + k)];
                    want = sum / 4;
                }
                ASSERT_EQ(b.ch(ch::acc_sm_vec_sum)[i], want) << i;
            }
        }
    }
}

TEST(Activity, FillsWholeBlocksAndStopsBeforeTheLastOnes) {
    SplitBench b(10000);
    b.fill(ch::vedba, [](std::int64_t i) { return static_cast<double>(i % 7); });
    // A marker the calculation can't produce, as sums of values from 0 to 6 are not negative.
    // Where -1 is still found, nothing was written.
    b.fill(ch::activity, [](auto) { return -1; });
    calculate_activity(b.wb.store, 60, 25.9);  // the rate is taken as 25 Hz: blocks of 1500
    // Five blocks are filled, ending at sample 7499. Samples 7500 to 8999 would make another whole
    // block, yet they keep the marker, as does the incomplete rest. The first and last sample of
    // each filled block must hold the same sum.
    for (std::int64_t s = 0; s <= 6000; s += 1500) {
        std::int64_t sum = 0;
        for (std::int64_t i = s; i < s + 1500; ++i) sum += i % 7;
        EXPECT_EQ(b.ch(ch::activity)[s], sum);
        EXPECT_EQ(b.ch(ch::activity)[s + 1499], sum);
    }
    EXPECT_EQ(b.ch(ch::activity)[7500], -1);
    EXPECT_EQ(b.ch(ch::activity)[9999], -1);
    // A block of no samples (rate or seconds 0) leaves the channel alone instead of looping.
    calculate_activity(b.wb.store, 60, 0.0);
    calculate_activity(b.wb.store, 0, 25.0);
    EXPECT_EQ(b.ch(ch::activity)[9999], -1);
}

TEST(ComponentBoxes, NoTwoOfATripleStayUnticked) {
    // The before state already has the changed box unticked, as it is after the user's click. The
    // changed number is the axis, 0 for X to 2 for Z, and the function may tick another box but
    // leaves the clicked one off.
    struct Case { std::array<bool, 3> before; int changed; bool vec_sum; std::array<bool, 3> after; };
    const Case cases[] = {
        {{false, false, true}, 0, false, {false, true, true}},   // X off while Y off: Y back on
        {{false, true, false}, 0, false, {false, true, true}},   // X off while Z off: Z back on
        {{false, false, true}, 1, false, {true, false, true}},   // Y off while X off: X back on
        {{true, false, false}, 1, false, {true, false, true}},   // Y off while Z off: Z back on
        {{true, false, false}, 2, false, {true, true, false}},   // Z off while Y off: Y back on
        {{false, true, false}, 2, false, {true, true, false}},   // Z off while X off: X back on
        {{false, true, false}, 2, true, {true, true, false}},    // vec sum: X first
        {{true, false, false}, 2, true, {true, true, false}},
        {{true, true, false}, 2, false, {true, true, false}},    // one box off is fine
    };
    for (const Case& c : cases) {
        std::array<bool, 3> t = c.before;
        retick_component_triple(t, c.changed, c.vec_sum);
        EXPECT_EQ(t, c.after) << c.changed << " " << c.vec_sum;
    }
}

TEST(AccelerationReactions, OffsetsWindowsAndComponentsRecomputeInOneChangePass) {
    SplitBench b(800);
    set_acceleration(b, testing::noisy(10, 0, 3000), testing::noisy(11, 0, 3000), testing::noisy(12, 4096, 3000));
    // Runs the derivation that follows a load first, so each change below starts from finished
    // channels and just its own effect has to be recomputed.
    derive_all_after_load(b.wb);
    Workbench& wb = b.wb;

    // Offset slider: 350 = +0.1 g.
    wb.controls.set_value("accx_offset_slider", 350);
    EXPECT_TRUE(channel_change_pass(wb));
    EXPECT_EQ(wb.controls.text("acc_cor_x"), "0.1");
    for (std::int64_t i = 0; i < b.n(); ++i)
        ASSERT_EQ(b.ch(0)[i], static_cast<std::int32_t>(b.ch(ch::acc_decoded_x)[i] - 409.6));
    // The smoothed axis must follow the corrected one in the same pass; otherwise it would still
    // show the data before the offset.
    EXPECT_EQ(b.copy(ch::acc_sm_x), reference_smooth(b.copy(0), wb.mirrors.vedba_slider_val, 1));
    EXPECT_FALSE(channel_change_pass(wb));  // nothing left to do

    // Offsets typed into the boxes and "Set".
    wb.controls.set_text("acc_cor_y", "-0.05");
    wb.controls.set_text("acc_cor_z", "0.3");  // outside +-0.25: counts as 0
    acc_offsets_set_Click(wb);
    channel_change_pass(wb);
    EXPECT_EQ(wb.controls.value("accy_offset_slider"), 200);
    EXPECT_EQ(wb.controls.value("accz_offset_slider"), 250);
    EXPECT_EQ(b.ch(1)[5], static_cast<std::int32_t>(b.ch(ch::acc_decoded_x + 1)[5] + 204.8));

    // VeDBA window.
    wb.controls.set_value("vedba_window_width_slider", 31);
    channel_change_pass(wb);
    // A second bench gets only the corrected axes and calculates from scratch, so values left over
    // in the first bench can't hide a part the pass forgot to recompute.
    SplitBench fresh(800);
    for (int a = 0; a < 3; ++a) std::copy_n(b.ch(a), b.n(), fresh.ch(a));
    fresh.wb.mirrors.vedba_window_width_val = 31;
    compute_vedba_family(fresh.wb.store, fresh.wb.mirrors, fresh.wb.derived);
    EXPECT_EQ(b.copy(ch::vedba), fresh.copy(ch::vedba));
    EXPECT_EQ(b.copy(ch::vedba_sm), reference_smooth(fresh.copy(ch::vedba), 7, 1));

    // Acceleration smoothing window through its slider and through "Set".
    wb.controls.set_value("vedba_slider", 33);
    channel_change_pass(wb);
    EXPECT_EQ(b.copy(ch::acc_sm_x + 1), reference_smooth(b.copy(1), 33, 1));
    // Limited to 450, and the box is rewritten to match, so the text, the mirror and the data
    // agree afterwards.
    wb.controls.set_text("textBox1", "999");
    button6_Click(wb);
    channel_change_pass(wb);
    EXPECT_EQ(wb.controls.text("textBox1"), "450");
    EXPECT_EQ(wb.mirrors.vedba_slider_val, 450);
    EXPECT_EQ(b.copy(ch::acc_sm_x), reference_smooth(b.copy(0), 450, 1));

    // A component box: VeDBA of Y and Z.
    wb.controls.set_checked("vedba_component_x_cb", false);
    channel_change_pass(wb);
    const std::int64_t i = 400;
    const double dy = b.ch(ch::dyn_x + 1)[i] / 4096.0, dz = b.ch(ch::dyn_x + 2)[i] / 4096.0;
    // Rebuilt from the dynamic channels, which were already truncated to whole numbers, hence the
    // tolerance of 2.
    EXPECT_NEAR(b.ch(ch::vedba)[i], std::sqrt(dy * dy + dz * dz) * 4096.0, 2);
    // Unticking Y while X is off re-ticks X, leaving only Y off.
    wb.controls.set_checked("vedba_component_y_cb", false);
    channel_change_pass(wb);
    // The control and its mirror are both checked: the box shown to the user and the value the
    // calculation reads have to change together.
    EXPECT_TRUE(wb.controls.checked("vedba_component_x_cb"));
    EXPECT_FALSE(wb.mirrors.vedba_component_y_cb_val);
    EXPECT_TRUE(wb.mirrors.vedba_component_x_cb_val);
    const double dx = b.ch(ch::dyn_x)[i] / 4096.0, dz2 = b.ch(ch::dyn_x + 2)[i] / 4096.0;
    EXPECT_NEAR(b.ch(ch::vedba)[i], std::sqrt(dx * dx + dz2 * dz2) * 4096.0, 2);
}

// With the acceleration smoothing and the VeDBA window on the same value, the static acceleration
// and the VeDBA family come from one pass over the acceleration: after a load and after an offset
// slider moves, each must still be what its own definition gives, on one core and on all.
TEST(AccelerationReactions, EqualWindowsGiveEachChannelItsOwnValues) {
    // One even and one odd width: 20 reaches from i - 10 to i + 9, 25 from i - 12 to i + 12.
    for (const int w : {20, 25}) {
        SCOPED_TRACE(::testing::Message() << "window " << w);
        // Builds and processes a complete bench under a given thread setting. The setting lives
        // until the lambda returns, so it covers the derivation after the load as well as the pass
        // for the slider.
        const auto loaded = [w](const char* threads) {
            const testing::ThreadsVariable cores(threads);
            auto b = std::make_unique<SplitBench>(40000);
            set_acceleration(*b, testing::noisy(21, 200, 3000), testing::noisy(22, -500, 3000), testing::noisy(23, 4096, 3000));
            b->wb.controls.set_value("vedba_slider", w);
            b->wb.controls.set_value("vedba_window_width_slider", w);
            derive_all_after_load(b->wb);
            b->wb.controls.set_value("accx_offset_slider", 300);  // +0.05 g
            channel_change_pass(b->wb);
            return b;
        };
        const auto b = loaded("8");
        // Makes sure that both windows really arrived at the same value; if one had been limited
        // or ignored, the rest would no longer test the case of equal windows.
        ASSERT_EQ(b->wb.mirrors.vedba_slider_val, w);
        ASSERT_EQ(b->wb.mirrors.vedba_window_width_val, w);
        ASSERT_EQ(b->ch(0)[7], static_cast<std::int32_t>(b->ch(ch::acc_decoded_x)[7] - 204.8));
        const std::int64_t n = b->n(), h = w / 2;
        for (int a = 0; a < 3; ++a) EXPECT_EQ(b->copy(ch::acc_sm_x + a), reference_smooth(b->copy(a), w, 1)) << a;
        // Each check sums whole windows again, so only every seventh sample is taken to keep the
        // run short.
        for (std::int64_t i = 0; i < n; i += 7) {
            SCOPED_TRACE(::testing::Message() << "sample " << i);
            const double x = b->ch(ch::acc_sm_x)[i], y = b->ch(ch::acc_sm_x + 1)[i], z = b->ch(ch::acc_sm_x + 2)[i];
            // Calculated from the smoothed channels as stored, already whole numbers, so it must
            // match exactly. It holds at the edges too, which is why it comes before the edge case
            // below.
            ASSERT_EQ(b->ch(ch::acc_static_magnitude)[i], static_cast<std::int32_t>(std::sqrt(x * x + y * y + z * z)));
            if (i < h || i > n - h - 1) {
                ASSERT_EQ(b->ch(ch::vedba)[i], 0);
                continue;
            }
            // VeDBA and VeSBA from each axis's window mean, summed afresh for the sample.
            double vedba2 = 0, vesba2 = 0;
            for (int a = 0; a < 3; ++a) {
                // Summed in integers, so the reference mean carries no rounding from the
                // additions, and a running sum that drifted along the recording would be noticed.
                std::int64_t sum = 0;
                for (std::int64_t k = i - h; k < i - h + w; ++k) sum += b->ch(a)[k];
                const double mean = static_cast<double>(sum) / w;
                const double dyn = b->ch(a)[i] - mean;
                vedba2 += dyn * dyn;
                vesba2 += mean * mean;
                ASSERT_NEAR(b->ch(ch::dyn_x + a)[i], dyn, 1.0);
            }
            ASSERT_NEAR(b->ch(ch::vedba)[i], std::sqrt(vedba2), 1.0);
            ASSERT_NEAR(b->ch(ch::vesba)[i], std::sqrt(vesba2), 1.0);
        }
        const auto one = loaded("1");
        // Exact equality on every channel: splitting the work among threads must not change a
        // single value, not even where two parts meet.
        for (int c = 0; c < number_of_channels; ++c) ASSERT_EQ(b->copy(c), one->copy(c)) << "channel " << c;
    }
}

}  // namespace
}  // namespace vekt

namespace vekt {
namespace {

TEST(AccelerationScales, SetReloadsAndTheNextLoadScalesOnce) {
    testing::SplitBench b(200);
    set_acceleration(b, [](auto) { return 1000; }, [](auto) { return 2000; }, [](auto) { return 4096; });
    b.wb.controls.set_text("acc_scale_x_tb", "2");
    b.wb.controls.set_text("acc_scale_y_tb", "junk");
    // The button only asks for a reload; the data stays as it is until the derivation that follows
    // a load, which the test then calls itself.
    acc_scale_set_button_Click(b.wb);
    EXPECT_TRUE(b.wb.requests.load_new_data);
    derive_all_after_load(b.wb);
    // 1000 * 2 = 2000 in both the decoded and the corrected channel. Scaling a second time would
    // give 4000. The unreadable Y factor counts as 1, leaving 2000 there, and its box is reset.
    EXPECT_EQ(b.ch(ch::acc_decoded_x)[10], 2000);
    EXPECT_EQ(b.ch(0)[10], 2000);
    EXPECT_EQ(b.ch(1)[10], 2000);
    EXPECT_EQ(b.wb.controls.text("acc_scale_y_tb"), "1.0");
}

}  // namespace
}  // namespace vekt

namespace vekt {
namespace {

TEST(AccelerationOffsets, BoxValuesMoveTheSlidersAndTheDataAgree) {
    testing::SplitBench b(100);
    set_acceleration(b, [](auto) { return 1000; }, [](auto) { return 0; }, [](auto) { return 4096; });
    Workbench& wb = b.wb;
    wb.controls.set_text("acc_cor_x", "0.02");
    wb.controls.set_text("acc_cor_y", "0.4");  // beyond what the slider shows
    // Here the recalculation reads the boxes directly, without the Set button. 0.02 g puts the
    // slider at 250 + 20 = 270 and lowers the data by 81.92, from 1000 to 918.
    recalc_vedba(wb);
    EXPECT_EQ(wb.controls.value("accx_offset_slider"), 270);
    EXPECT_EQ(wb.controls.value("accy_offset_slider"), 500);
    EXPECT_EQ(b.ch(0)[5], static_cast<std::int32_t>(1000 - 0.02 * 4096));
    // The value beyond the range is held at 0.25 g, the slider's end at 500, and the data follows
    // with -1024. This differs from the Set button, where a value out of range counts as 0.
    EXPECT_EQ(b.ch(1)[5], static_cast<std::int32_t>(-0.25 * 4096));
}

}  // namespace
}  // namespace vekt
