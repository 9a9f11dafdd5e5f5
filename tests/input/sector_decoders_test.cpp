/*
 * Checks the binary decoders end to end: fixture encoders turn known values into sector or record
 * bytes, a decoder writes them into the channels of a ChannelStore, and the tests compare those
 * channels with values worked out again from the input. Decoding appends at the store's cursor, so
 * repeated calls on one store stand for consecutive units of a split. The same DecodeState has to
 * go along with that store, because reset detection depends on what was decoded before.
 * Acceleration and magnetometer channels hold 4096 per unit, truncated toward zero.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures/sector_encoder.h"
#include "input/decoders.h"

namespace vekt {
namespace {

using fixtures::Sector54;

Bmp280Calibration datasheet_bmp280() {
    Bmp280Calibration c;
    c.dig_T1 = 27504; c.dig_T2 = 26435; c.dig_T3 = -1000; c.dig_P1 = 36477; c.dig_P2 = -10685;
    c.dig_P3 = 3024; c.dig_P4 = 2855; c.dig_P5 = 140; c.dig_P6 = -7; c.dig_P7 = 15500;
    c.dig_P8 = -14600; c.dig_P9 = 6000; c.good = true;
    return c;
}

// Base configuration that tests copy and then change by single flags. With a coefficient of 0.012,
// one acceleration count becomes 0.012 * 4096 = 49.152 stored units before truncation.
DecodeConfig swa_config() {
    DecodeConfig cfg;
    cfg.kind = DecoderKind::sector_40130404;
    cfg.issue3b = cfg.issue3f = true;
    cfg.tmp = cfg.prs = true;
    cfg.g_range_coeff = 0.012;
    cfg.calibration.bmp280 = datasheet_bmp280();
    return cfg;
}

// The seed shifts the values so that tests do not share one data set. For the seeds used here (0
// to 5) acceleration runs from -2000 to at most 198 (k = 53, a = 2, seed 5), which fits a signed
// 12-bit field.
Sector54 pattern_sector(int seed) {
    Sector54 s;
    s.second = 12; s.minute = 34; s.hour = 5;
    s.battery = 3100 + seed; s.light = -200;
    for (int k = 0; k < 54; ++k) {
        for (int a = 0; a < 3; ++a) s.acc[k][a] = (k * 37 + a * 101 + seed * 7) % 4000 - 2000;
        s.tick[k] = 12;
    }
    // Axes lie 300 apart and successive readings 13 apart, so a swapped axis or a reading held
    // over the wrong samples changes the compared value.
    for (int i = 0; i < 13; ++i)
        for (int a = 0; a < 3; ++a) s.mag_words[i][a] = 300 * a - 400 + 13 * i + seed;
    // Six different raw pairs, so each hold can be told from its neighbours.
    for (int j = 0; j < 6; ++j) s.pressure[j] = fixtures::bmp280_raw_block(519888 + 100 * j, 415148 - 50 * j);
    return s;
}

// The split's length is both the allocated size and the target. A length of 108 leaves room for
// two 54-sample sectors, while 60 forces the second one to be cut.
ChannelStore split_of(std::int32_t n) {
    ChannelStore st;
    st.allocate(n);
    st.target_events = n;
    return st;
}

TEST(SectorDecoders, FortyThirteenFourFourSectorDecodesExactly) {
    const DecodeConfig cfg = swa_config();
    const Sector54 s = pattern_sector(0);
    const auto bytes = fixtures::encode_sector_54(s);
    ChannelStore st = split_of(108);
    DecodeState ds;
    ASSERT_EQ(translate_a_record_calc_pressure_mag_on_load_method(cfg, bytes, st, ds), 54);
    EXPECT_EQ(st.ctr_1000000, 54);
    for (int k = 0; k < 54; ++k) {
        for (int a = 0; a < 3; ++a) {
            // The cast drops the fraction toward zero: -1963 counts give -96485.376 and are stored
            // as -96485. Channels 49 to 51 must hold the same numbers as 0 to 2.
            const auto want = static_cast<std::int32_t>(s.acc[k][a] * 0.012 * 4096.0);
            ASSERT_EQ(st.at(a, k), want) << k;
            ASSERT_EQ(st.at(49 + a, k), want) << k;
        }
        // Magnetometer reading i after sample 3 + 4i holds over 2 + 4i .. 5 + 4i (first from 0).
        const int i = std::max(k - 2, 0) / 4;
        // No upper clamp is needed: k = 53 gives 51 / 4 = 12, the last of the 13 readings.
        const auto& m = s.mag_words[i];
        ASSERT_EQ(st.at(3, k), static_cast<std::int32_t>(m[0] / 1100.0 * 4096.0)) << k;
        // The words arrive in the order X, Z, Y, so the third word belongs to channel 4 and the
        // second to channel 5, which has its own divisor of 980.
        ASSERT_EQ(st.at(4, k), static_cast<std::int32_t>(m[2] / 1100.0 * 4096.0)) << k;
        ASSERT_EQ(st.at(5, k), static_cast<std::int32_t>(m[1] / 980.0 * 4096.0)) << k;
        ASSERT_EQ(st.at(134, k), st.at(3, k));
        ASSERT_EQ(st.at(136, k), st.at(5, k));
        // Pressure reading j after sample 7 + 8j holds over 3 + 8j .. 10 + 8j (first from 0, last to 53).
        const int j = std::min(k < 3 ? 0 : (k - 3) / 8, 5);
        // The clamp above matters for k = 51 to 53, where (k - 3) / 8 is 6 but only readings 0 to
        // 5 exist.
        const PressureReading r = bmp280_compensate(cfg.calibration.bmp280, 519888 + 100 * j, 415148 - 50 * j);
        ASSERT_EQ(st.at(6, k), r.temperature) << k;
        ASSERT_EQ(st.at(7, k), r.pressure) << k;
        ASSERT_EQ(st.at(38, k), 3100);
        ASSERT_EQ(st.at(39, k), -200);
        ASSERT_EQ(st.at(8, k), 0);
        ASSERT_EQ(st.at(129, k), 0);
    }
    // The loop takes its expected values from bmp280_compensate itself, so these two literals are
    // what pins the compensation arithmetic, for the raw pair 519888 and 415148.
    EXPECT_EQ(st.at(6, 0), 2508);
    EXPECT_EQ(st.at(7, 0), 100'653'258);
    // Nothing beyond the cursor.
    EXPECT_EQ(st.at(0, 54), 0);
}

TEST(SectorDecoders, ResetAndAnalogueFlags) {
    const DecodeConfig cfg = swa_config();
    Sector54 s = pattern_sector(1);
    s.reset_flag = 1;
    s.analogue_flag = 1;
    const auto bytes = fixtures::encode_sector_54(s);
    ChannelStore st = split_of(108);
    DecodeState ds;
    translate_a_record_calc_pressure_mag_on_load_method(cfg, bytes, st, ds);
    // First sector of the split: channel 129 is set, but no reset is counted.
    EXPECT_FALSE(ds.sd_card_resets_detected);
    EXPECT_EQ(ds.sd_card_resets_count, 0);
    // The same bytes now land at samples 54 to 107. Because the split already holds data, the flag
    // counts as a reset this time.
    translate_a_record_calc_pressure_mag_on_load_method(cfg, bytes, st, ds);
    EXPECT_TRUE(ds.sd_card_resets_detected);
    EXPECT_EQ(ds.sd_card_resets_count, 1);
    for (int k = 0; k < 108; ++k) {
        ASSERT_EQ(st.at(129, k), 1);
        // The one-bit flag is stored as full scale, 1 * 4096, over the whole sector.
        ASSERT_EQ(st.at(8, k), 4096);
    }
}

TEST(SectorDecoders, PebbleMountingSwapsAndNegatesXAndY) {
    DecodeConfig cfg = swa_config();
    cfg.pebble_quilmar_dont_switch_mag_yz = true;
    const Sector54 s = pattern_sector(2);
    ChannelStore st = split_of(54);
    DecodeState ds;
    translate_a_record_calc_pressure_mag_on_load_method(cfg, fixtures::encode_sector_54(s), st, ds);
    // Truncation toward zero is symmetric, so negating the finished integer equals converting the
    // negated value. For k = 9, a = 1 the count is -1552, acc gives -76283 and channel 0 must hold
    // 76283.
    const auto acc = [&](int k, int a) { return static_cast<std::int32_t>(s.acc[k][a] * 0.012 * 4096.0); };
    EXPECT_EQ(st.at(0, 9), -acc(9, 1));
    EXPECT_EQ(st.at(1, 9), -acc(9, 0));
    EXPECT_EQ(st.at(2, 9), acc(9, 2));
    // Magnetometer: first word / 4096 -> Y, second / -4096 -> X, third / 4096 -> Z.
    EXPECT_EQ(st.at(4, 9), s.mag_words[1][0]);
    EXPECT_EQ(st.at(3, 9), -s.mag_words[1][1]);
    EXPECT_EQ(st.at(5, 9), s.mag_words[1][2]);
}

TEST(SectorDecoders, SixteenBitAccelerationWithoutIssue3b) {
    DecodeConfig cfg = swa_config();
    cfg.issue3b = cfg.issue3f = false;  // "AAA": 1/256 g per count, BMP085
    Sector54 s = pattern_sector(3);
    // The encoder has to write the acceleration layout that the configuration above makes the
    // decoder read.
    s.acc_is_12bit = false;
    ChannelStore st = split_of(54);
    DecodeState ds;
    translate_a_record_calc_pressure_mag_on_load_method(cfg, fixtures::encode_sector_54(s), st, ds);
    // 4096 / 256 = 16 stored units per count: -1794 becomes -28704.
    EXPECT_EQ(st.at(0, 5), s.acc[5][0] * 16);
    EXPECT_EQ(st.at(7, 5), 0);  // BMP085 words all zero: bad calibration
}

TEST(SectorDecoders, DigitalLight) {
    DecodeConfig cfg = swa_config();
    cfg.digital_light_no_batt = true;
    // Below, r is ch1 / ch0, and it picks the formula. The high bytes are zero in every case, so
    // the low bytes are the channel values. For 100 and 60, r = 0.6 and the light is 0.544 * 4096,
    // stored as 2228.
    struct Case {
        int ch0_lo, ch0_hi, ch1_lo, ch1_hi;
        std::int32_t light;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},                                     // ch0 = 0, ch1 = 0: NaN keeps ch0 = 0
        {0, 0, 5, 0, 0},                                     // ch0 = 0: r infinite, 0
        {100, 0, 0, 0, static_cast<std::int32_t>(0.0315 * 100 * 4096)},  // r = 0
        {100, 0, 80, 0, 100},                                // r exactly 0.8 keeps ch0
        {100, 0, 200, 0, 0},                                 // r > 1.3
        {100, 0, 60, 0, static_cast<std::int32_t>((0.0229 * 100 - 0.0291 * 60) * 4096)},
    };
    for (const Case& c : cases) {
        Sector54 s = pattern_sector(4);
        auto bytes = fixtures::encode_sector_54(s);
        // The two light channels are patched in after encoding, low byte first, with ch1 ahead of
        // ch0.
        bytes[8] = static_cast<std::uint8_t>(c.ch0_lo);
        bytes[9] = static_cast<std::uint8_t>(c.ch0_hi);
        bytes[6] = static_cast<std::uint8_t>(c.ch1_lo);
        bytes[7] = static_cast<std::uint8_t>(c.ch1_hi);
        ChannelStore st = split_of(54);
        DecodeState ds;
        translate_a_record_calc_pressure_mag_on_load_method(cfg, bytes, st, ds);
        EXPECT_EQ(st.at(39, 20), c.light) << c.ch0_lo << "/" << c.ch1_lo;
        // With digital light there is no battery reading, so its channel stays zero despite the
        // fixture's battery value.
        EXPECT_EQ(st.at(38, 20), 0);
    }
}

TEST(SectorDecoders, ShortUnitsAndAFullSplitDecodeNothing) {
    const DecodeConfig cfg = swa_config();
    const auto bytes = fixtures::encode_sector_54(pattern_sector(5));
    ChannelStore st = split_of(60);
    DecodeState ds;
    // A unit of 511 bytes is refused whole, and the cursor must not move.
    EXPECT_EQ(decode_unit(cfg, std::span(bytes).first(511), st, ds), 0);
    EXPECT_EQ(st.ctr_1000000, 0);
    EXPECT_EQ(decode_unit(cfg, bytes, st, ds), 54);
    // Only 6 samples fit in the split; the sector is cut there.
    EXPECT_EQ(decode_unit(cfg, bytes, st, ds), 6);
    EXPECT_EQ(st.ctr_1000000, 60);
    EXPECT_EQ(decode_unit(cfg, bytes, st, ds), 0);
}

TEST(RecordDecoder, TwentyFiveByteRecord) {
    DecodeConfig cfg;
    cfg.kind = DecoderKind::record;
    cfg.byte_length = 25;
    cfg.acc = cfg.mag = cfg.tmp = cfg.prs = cfg.anlg = cfg.issue3b = true;
    cfg.g_range_coeff = 0.004;
    fixtures::Record25 r;
    // -2048 is the lowest signed 12-bit value, which checks sign extension.
    r.acc = {-2048, 1000, 255};
    r.mag_xzy = {550, -490, 1100};
    r.temperature_word = 2345;
    r.pressure24 = 101325;
    r.analogue = -7;
    r.second = 59; r.minute = 30; r.hour = 23;
    ChannelStore st = split_of(10);
    DecodeState ds;
    ASSERT_EQ(translate_a_record_and_store(cfg, fixtures::encode_record_25(r), st, ds), 1);
    EXPECT_EQ(st.at(0, 0), static_cast<std::int32_t>(-2048 * 0.004 * 4096.0));
    EXPECT_EQ(st.at(50, 0), static_cast<std::int32_t>(1000 * 0.004 * 4096.0));
    EXPECT_EQ(st.at(3, 0), 2048);         // 550 / 1100 gauss
    // The second word goes to channel 5 and the third to channel 4, as in the sectors.
    EXPECT_EQ(st.at(5, 0), -2048);        // -490 / 980
    EXPECT_EQ(st.at(4, 0), 4096);         // 1100 / 1100
    // Magnitude of the three readings 0.5, -0.5 and 1.0: the square root of 1.5 times 4096, stored
    // as 5016.
    EXPECT_EQ(st.at(137, 0), static_cast<std::int32_t>(std::sqrt(0.25 + 0.25 + 1.0) * 4096.0));
    EXPECT_EQ(st.at(6, 0), 23450);
    EXPECT_EQ(st.at(7, 0), 101'325'000);
    EXPECT_EQ(st.at(8, 0), -7);
    EXPECT_EQ(st.at(10, 0), 59);
    EXPECT_EQ(st.at(11, 0), 30);
    EXPECT_EQ(st.at(12, 0), 23);
    // Second of the day: 82800 + 1800 + 59 = 84659.
    EXPECT_EQ(st.at(13, 0), 23 * 3600 + 30 * 60 + 59);
}

TEST(RecordDecoder, GpsMarksAndBatteryOfTheSectorRest) {
    DecodeConfig cfg;
    cfg.kind = DecoderKind::record;
    cfg.byte_length = 25;
    cfg.acc = cfg.mag = cfg.tmp = cfg.prs = cfg.anlg = cfg.issue3b = cfg.gps = true;
    // Three parallel lists, one column per fix; the first holds the times in seconds that records
    // are matched against.
    cfg.gps_fixes = {{100.0, 101.0, 103.0}, {0.0, 2.5, 4.0}, {1.0, 2.0, 1.0}};
    ChannelStore st = split_of(60);
    DecodeState ds;
    fixtures::Record25 r;
    // Second 100 comes twice, and both records are marked. Second 102 has no fix, so its mark is 0
    // while the fix number stays at 2.
    const int secs[] = {99, 100, 100, 101, 102, 103};
    for (int s : secs) {
        r.second = s % 60;
        r.minute = s / 60;
        translate_a_record_and_store(cfg, fixtures::encode_record_25(r), st, ds);
    }
    const std::int32_t fix[] = {0, 4095, 4095, 4095, 0, 4095};
    const std::int32_t number[] = {0, 1, 1, 2, 2, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(st.at(18, i), fix[i]) << i;
        EXPECT_EQ(st.at(19, i), number[i]) << i;
    }
    EXPECT_EQ(st.at(20, 3), static_cast<std::int32_t>(2.5 * 4096000.0));
    EXPECT_EQ(st.at(21, 3), 2);
    EXPECT_EQ(st.at(22, 3), static_cast<std::int32_t>(1.25 * 4096000.0));

    // Battery and light from the rest of each sector (bytes 8-9 and 10-11 for 25-byte records),
    // written over that sector's records; the first sector is skipped.
    std::vector<std::uint8_t> rest(12, 0);
    // Both words have their high byte first: 0x0C1C is 3100 and 0x0040 is 64.
    rest[8] = 0x0C; rest[9] = 0x1C; rest[10] = 0x00; rest[11] = 0x40;
    get_and_store_light_battery_levels(cfg, rest, st, ds);
    EXPECT_EQ(st.at(38, 5), 0);
    get_and_store_light_battery_levels(cfg, rest, st, ds);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(st.at(38, i), 0x0C1C);
        EXPECT_EQ(st.at(39, i), 0x40);
    }
}

}  // namespace
}  // namespace vekt
