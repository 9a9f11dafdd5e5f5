/*
 * Checks the arithmetic that turns raw pressure sensor words into temperature and pressure, for
 * the BMP085, BMP280, MS5, DPS310 and Keller sensors. A test fills a calibration struct, passes it
 * on with raw words or with a 6-byte sector block, and compares exact integers. The two BMP
 * sensors go through both routes with the same expected result, which separates a byte order error
 * from an error in the formula. Temperatures are hundredths of a degree C, while the scale of the
 * pressure depends on the sensor. Other cases cover zero divisors, extreme words, negative raw
 * values and clamping.
 */
#include "input/pressure_compensation.h"

#include <gtest/gtest.h>

#include <array>

namespace vekt {
namespace {

// Returns a fresh copy each time, so a test can change one word and keep the rest of the worked
// example. AC4 to AC6 are unsigned 16-bit words and the others are signed.
Bmp085Calibration datasheet_bmp085() {
    Bmp085Calibration c;
    c.pressure_AC1 = 408;
    c.pressure_AC2 = -72;
    c.pressure_AC3 = -14383;
    c.pressure_AC4 = 32741;
    c.pressure_AC5 = 32757;
    c.pressure_AC6 = 23153;
    c.pressure_B1 = 6190;
    c.pressure_B2 = 4;
    c.pressure_MB = -32768;
    c.pressure_MC = -8711;
    c.pressure_MD = 2868;
    c.pressure_factory_values_good = true;
    return c;
}

Bmp280Calibration datasheet_bmp280() {
    Bmp280Calibration c;
    c.dig_T1 = 27504;
    c.dig_T2 = 26435;
    c.dig_T3 = -1000;
    c.dig_P1 = 36477;
    c.dig_P2 = -10685;
    c.dig_P3 = 3024;
    c.dig_P4 = 2855;
    c.dig_P5 = 140;
    c.dig_P6 = -7;
    c.dig_P7 = 15500;
    c.dig_P8 = -14600;
    c.dig_P9 = 6000;
    c.good = true;
    return c;
}

TEST(PressureCompensation, Bmp085DatasheetExample) {
    // In the datasheet formula X1 = 4743 and X2 = MC * 2048 / (X1 + MD), about -2344, so B5 is
    // about 2399. (B5 + 8) >> 4 gives 150 tenths of a degree, returned as 1500 hundredths.
    const PressureReading r = bmp085_compensate(datasheet_bmp085(), 27898, 23843);
    EXPECT_EQ(r.temperature, 1500);      // 15.0 C
    EXPECT_EQ(r.pressure, 69'964'000);   // 69964 Pa x 1000
    // The same through the 6-byte block of the sector layouts (UT, then UP in the first two bytes).
    const std::array<std::uint8_t, 6> block{0x6C, 0xFA, 0x5D, 0x23, 0x00, 0x00};
    // Both words are big-endian: 0x6CFA = 27898 and 0x5D23 = 23843. The last two bytes do not take
    // part.
    const PressureReading b = bmp085_block(datasheet_bmp085(), block);
    EXPECT_EQ(b.temperature, 1500);
    EXPECT_EQ(b.pressure, 69'964'000);
}

TEST(PressureCompensation, Bmp085BadCalibrationAndZeroDivisorsGiveZero) {
    Bmp085Calibration none;  // AC1..AC4 all zero
    EXPECT_EQ(bmp085_compensate(none, 27898, 23843).temperature, 0);
    EXPECT_EQ(bmp085_compensate(none, 27898, 23843).pressure, 0);

    // MD + X1 = 0: X1 = (UT - AC6) * AC5 >> 15 = 4743 for the example, so MD = -4743.
    Bmp085Calibration zero_md = datasheet_bmp085();
    zero_md.pressure_MD = -4743;
    const PressureReading r = bmp085_compensate(zero_md, 27898, 23843);
    EXPECT_EQ(r.temperature, 0);
    // The pressure formula builds on the temperature term B5, so without a temperature there is no
    // pressure either.
    EXPECT_EQ(r.pressure, 0);

    // B4 = 0: AC4 = 0 with AC1 still non-zero.
    Bmp085Calibration zero_b4 = datasheet_bmp085();
    zero_b4.pressure_AC4 = 0;
    EXPECT_EQ(bmp085_compensate(zero_b4, 27898, 23843).pressure, 0);
    // B4 enters the pressure formula alone, so the temperature keeps its normal value.
    EXPECT_EQ(bmp085_compensate(zero_b4, 27898, 23843).temperature, 1500);
}

TEST(PressureCompensation, Bmp085ExtremeWordsStayDefined) {
    Bmp085Calibration c;
    c.pressure_AC1 = 32767;
    c.pressure_AC2 = -32768;
    c.pressure_AC3 = -32768;
    c.pressure_AC4 = 65535;
    c.pressure_AC5 = 65535;
    c.pressure_AC6 = 0;
    c.pressure_B1 = 32767;
    c.pressure_B2 = -32768;
    c.pressure_MC = 32767;
    // For UT = 0 and AC6 = 0, X1 is 0 and the divisor MD + X1 is 1. X2 is then 32767 * 2048 =
    // 67106816, whose square is far beyond 32 bits.
    c.pressure_MD = 1;
    c.pressure_factory_values_good = true;
    for (std::uint16_t ut : {0, 1, 30000, 65535})
        for (std::uint16_t up : {0, 40000, 65535}) (void)bmp085_compensate(c, ut, up);  // sanitizers watch
}

TEST(PressureCompensation, Bmp280DatasheetExample) {
    const PressureReading r = bmp280_compensate(datasheet_bmp280(), 519888, 415148);
    EXPECT_EQ(r.temperature, 2508);
    EXPECT_EQ(r.pressure, 100'653'258);
    // Block: adc_P then adc_T, each 20 bits left-justified in three big-endian bytes.
    const std::uint32_t p = 415148u << 4, t = 519888u << 4;
    // The shifted words are 0x655AC0 and 0x7EED00, so the block is 65 5A C0 7E ED 00. The low four
    // bits of each third byte are padding that the decoder must shift away.
    const std::array<std::uint8_t, 6> block{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                            static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(t >> 16),
                                            static_cast<std::uint8_t>(t >> 8), static_cast<std::uint8_t>(t)};
    const PressureReading b = bmp280_block(datasheet_bmp280(), block);
    EXPECT_EQ(b.temperature, 2508);
    EXPECT_EQ(b.pressure, 100'653'258);
}

TEST(PressureCompensation, Bmp280ZeroVar1GivesZeroPressure) {
    Bmp280Calibration c = datasheet_bmp280();
    // dig_P1 is a factor of var1, the divisor of the pressure formula. The temperature does not
    // use it and stays at 2508.
    c.dig_P1 = 0;
    const PressureReading r = bmp280_compensate(c, 519888, 415148);
    EXPECT_EQ(r.temperature, 2508);
    EXPECT_EQ(r.pressure, 0);
}

TEST(PressureCompensation, Ms5FirstOrder) {
    Ms5Calibration c;
    const std::uint32_t words[7] = {0, 40127, 36924, 23317, 23282, 33464, 28312};
    // The index is the coefficient number, so C1 to C6 sit at 1 to 6 and word 0 takes no part in
    // the formula.
    for (int i = 0; i < 7; ++i) c.mini_pressure_C[i] = words[i];
    // D2 = 8569150 (temperature), D1 = 9085466 (pressure).
    const std::array<std::uint8_t, 6> block{0x82, 0xC1, 0x3E, 0x8A, 0xA2, 0x1A};
    // The temperature word comes first here, the reverse of the BMP280 block.
    const PressureReading r = ms5_block(c, block);
    // dT = 8569150 - 33464 * 256 = 2366, and 2000 + 2366 * 28312 / 2^23 = 2007.98, cut to 2007.
    EXPECT_EQ(r.temperature, 2007);
    EXPECT_EQ(r.pressure, 40'003'600);  // (D1 x SENS / 2^21 - OFF) / 2^13 = 400036, x 100
}

TEST(PressureCompensation, Dps310) {
    Dps310Calibration c;
    c.c0 = 50;        // 25 C at Traw = 0
    c.c1 = -10;
    c.c00 = 100000;   // Pa at Praw = 0
    // c10 is -458752, which times 0.25 gives the -114688 Pa that pushes the sum below zero.
    c.c10 = -3670016 / 8;
    // Praw = 3670016 / 4 -> Psc = 0.25; Traw = 0.
    const std::array<std::uint8_t, 6> block{0x0E, 0x00, 0x00, 0x00, 0x00, 0x00};
    const PressureReading r = dps310_block(c, block);
    EXPECT_EQ(r.temperature, 2500);
    EXPECT_EQ(r.pressure, 0);  // 100000 - 114688 Pa: a negative pressure clamps to 0
    c.c10 = -40000;
    // 100000 - 40000 * 0.25 = 90000 Pa, times 1000.
    EXPECT_EQ(dps310_block(c, block).pressure, 90'000'000);
    // Negative Traw: -1 in 24 bits.
    const std::array<std::uint8_t, 6> cold{0, 0, 0, 0xFF, 0xFF, 0xFF};
    // As -1 the raw value moves the result by far less than a hundredth of a degree. Read as the
    // unsigned 16777215 it would shift it far from 25 C.
    EXPECT_EQ(dps310_block(c, cold).temperature, 2500);
}

TEST(PressureCompensation, Keller) {
    struct Case {
        std::uint16_t word;
        double range;
        std::int32_t pressure;
    };
    // The pressure is (word - 16384) / 32768 * range * 100000. Word 49152 is therefore the full
    // range, and 32768 with range 10 is half of it, 500000. Word 0 gives -0.5 * 30 * 100000 =
    // -1500000: a negative result is kept here, not clamped as for the DPS310.
    const Case cases[] = {{16384, 30, 0}, {49152, 30, 3'000'000}, {49152, 100, 10'000'000}, {32768, 10, 500'000},
                          {0, 30, -1'500'000}};
    for (const Case& c : cases) EXPECT_EQ(keller_pressure(c.word, c.range), c.pressure) << c.word;
    // ((Traw / 16) - 24) x 0.05 - 50 C: Traw = 16 x 1424 gives 20 C.
    EXPECT_EQ(keller_temperature(16 * 1424), 2000);
    EXPECT_EQ(keller_temperature(16 * 1424 + 15), 2000);  // the division by 16 truncates
    // (0 - 24) * 0.05 - 50 = -51.2 C, so the subtraction of 24 has to be signed.
    EXPECT_EQ(keller_temperature(0), -5120);
}

}  // namespace
}  // namespace vekt
