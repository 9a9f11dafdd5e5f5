/*
 * Converts raw pressure-sensor words and factory calibration into the two channel values,
 * temperature and pressure. The block functions unpack six bytes in the order of their sensor and
 * run its formula, in integers for the BMP085 and MS5xxx and in double precision for the BMP280
 * and DPS310. In each of these formulas the temperature reading also corrects the pressure, so
 * both words have to come from the same block. The Keller functions convert each word on its own.
 */
#include "input/pressure_compensation.h"

#include <cmath>

#include "input/byte_fields.h"

namespace vekt {

// The datasheet's integer algorithm in 64-bit arithmetic: B1 x B6 x B6 alone reaches 1.6e10 for
// ordinary readings. B4 and B7 keep the datasheet's unsigned 32-bit wrap. A zero divisor (MD + X1
// or B4, both file-controlled) counts as bad calibration and yields 0, as bad words do.
std::int32_t bmp085_temperature(const Bmp085Calibration& c, std::uint16_t ut, std::int64_t& b5, bool& ok) {
    // b5 and ok are always set, so the pressure step gets defined input even from bad calibration;
    // b5 = 0 then makes the temperature 0 as well.
    ok = c.pressure_factory_values_good;
    b5 = 0;
    if (ok) {
        const std::int64_t x1 = ((static_cast<std::int64_t>(ut) - c.pressure_AC6) * c.pressure_AC5) >> 15;
        const std::int64_t den = static_cast<std::int64_t>(c.pressure_MD) + x1;
        if (den == 0) {
            ok = false;
        } else {
            const std::int64_t x2 = (static_cast<std::int64_t>(c.pressure_MC) * 2048) / den;
            b5 = x1 + x2;
        }
    }
    // The shift rounds to tenths of a degree and the factor 10 gives hundredths: b5 = 2400 becomes
    // 150, then 1500, which is 15.00 degrees.
    return sat_i32(((b5 + 8) >> 4) * 10);
}

std::int32_t bmp085_pressure(const Bmp085Calibration& c, std::uint16_t up, std::int64_t b5, bool ok) {
    if (!ok) return 0;
    // b5 = 4000 corresponds to 25.0 degrees, so the correction terms in b6 vanish at that
    // temperature.
    const std::int64_t b6 = b5 - 4000;
    // With bad words B6 reaches 2^26 and B x B6 x B6 leaves 64 bits: square in 128 bits.
    const __int128 b6sq = static_cast<__int128>(b6) * b6;
    const std::int64_t b3 = (static_cast<std::int64_t>((c.pressure_B2 * b6sq) >> 23) + ((c.pressure_AC2 * b6) >> 11) +
                             static_cast<std::int64_t>(c.pressure_AC1) * 4 + 2) >> 2;
    std::int64_t x1 = (c.pressure_AC3 * b6) >> 13;
    std::int64_t x2 = static_cast<std::int64_t>((c.pressure_B1 * b6sq) >> 28);
    const std::int64_t x3 = (x1 + x2 + 2) >> 2;
    const std::uint32_t b4 =
        (static_cast<std::uint32_t>(c.pressure_AC4) * static_cast<std::uint32_t>(x3 + 32768)) >> 15;
    const std::uint32_t b7 = static_cast<std::uint32_t>(static_cast<std::int64_t>(up) - b3) * 50000u;
    if (b4 == 0) return 0;
    // Below 2^31 doubling first keeps the low bit: 7 x 2 / 2 is 7, while 7 / 2 x 2 is 6. Larger
    // values follow the 32-bit algorithm and divide first.
    std::int64_t p = b7 < 0x80000000u ? static_cast<std::int64_t>((static_cast<std::uint64_t>(b7) * 2) / b4)
                                      : static_cast<std::int64_t>((b7 / b4) * 2ull);
    x1 = (p >> 8) * (p >> 8);
    x1 = (x1 * 3038) >> 16;
    x2 = (-7357 * p) >> 16;
    p = p + ((x1 + x2 + 3791) >> 4);
    // 100000 Pa becomes 100000000; above about 2147483 Pa the product no longer fits 32 bits.
    return sat_i32(p * 1000);
}

PressureReading bmp085_compensate(const Bmp085Calibration& c, std::uint16_t ut, std::uint16_t up) {
    std::int64_t b5 = 0;
    bool ok = false;
    PressureReading r;
    // Has to run before the pressure step, which uses the b5 and ok it fills in.
    r.temperature = bmp085_temperature(c, ut, b5, ok);
    r.pressure = bmp085_pressure(c, up, b5, ok);
    return r;
}

PressureReading bmp085_block(const Bmp085Calibration& c, std::span<const std::uint8_t, 6> b) {
    return bmp085_compensate(c, static_cast<std::uint16_t>(bytes::ube16(b, 0)),
                             static_cast<std::uint16_t>(bytes::ube16(b, 2)));
}

PressureReading bmp280_compensate(const Bmp280Calibration& c, std::int32_t adc_T, std::int32_t adc_P) {
    const double T1 = c.dig_T1, T2 = c.dig_T2, T3 = c.dig_T3;
    double var1 = (adc_T / 16384.0 - T1 / 1024.0) * T2;
    double var2 = (adc_T / 131072.0 - T1 / 8192.0) * (adc_T / 131072.0 - T1 / 8192.0) * T3;
    // The pressure part works from the truncated value, while the temperature below uses the full
    // sum. 5120 units make one degree, so 128000 is 25.00 degrees and is stored as 2500.
    const double t_fine = std::trunc(var1 + var2);
    const double t = (var1 + var2) / 5120.0;

    // Zero at 25 degrees, where t_fine is 128000.
    var1 = t_fine / 2.0 - 64000.0;
    var2 = var1 * var1 * c.dig_P6 / 32768.0;
    var2 = var2 + var1 * c.dig_P5 * 2.0;
    var2 = var2 / 4.0 + c.dig_P4 * 65536.0;
    var1 = (c.dig_P3 * var1 * var1 / 524288.0 + c.dig_P2 * var1) / 524288.0;
    var1 = (1.0 + var1 / 32768.0) * c.dig_P1;
    PressureReading r;
    r.temperature = trunc_i32(t * 100.0);
    // A zero var1 (dig_P1 = 0 or a degenerate temperature) has no pressure: 0, as the maker does.
    if (var1 == 0.0) return r;
    // The raw count runs against the pressure, so it is taken from 2^20.
    double p = 1048576.0 - adc_P;
    p = (p - var2 / 4096.0) * 6250.0 / var1;
    const double v1 = c.dig_P9 * p * p / 2147483648.0;
    const double v2 = p * c.dig_P8 / 32768.0;
    p = p + (v1 + v2 + c.dig_P7) / 16.0;
    r.pressure = trunc_i32(p * 1000.0);
    return r;
}

PressureReading bmp280_block(const Bmp280Calibration& c, std::span<const std::uint8_t, 6> b) {
    // The 20-bit value sits in the upper bits of three bytes: 80 00 00 becomes 0x80000 = 524288.
    const auto adc_P = static_cast<std::int32_t>(bytes::ube24(b, 0) >> 4);
    const auto adc_T = static_cast<std::int32_t>(bytes::ube24(b, 3) >> 4);
    // The block holds pressure first but the function takes temperature first; both are plain
    // integers, so a swap would still compile.
    return bmp280_compensate(c, adc_T, adc_P);
}

PressureReading ms5_block(const Ms5Calibration& c, std::span<const std::uint8_t, 6> b) {
    const std::int64_t D2 = bytes::ube24(b, 0);
    const std::int64_t D1 = bytes::ube24(b, 3);
    const std::int64_t C1 = c.mini_pressure_C[1], C2 = c.mini_pressure_C[2], C3 = c.mini_pressure_C[3],
                       C4 = c.mini_pressure_C[4], C5 = c.mini_pressure_C[5], C6 = c.mini_pressure_C[6];
    // Distance from the reference temperature, negative when colder. The products below need 64
    // bits, since a 24-bit reading times a 16-bit word reaches 40 bits.
    const std::int64_t dT = D2 - C5 * 256;
    // 2000 stands for 20.00 degrees at dT = 0. With dT = 20000 and C6 = 28000 the added term is
    // 66, giving 20.66 degrees.
    const std::int64_t temp = 2000 + dT * C6 / (std::int64_t{1} << 23);
    const std::int64_t off = C2 * 65536 + C4 * dT / 128;
    const std::int64_t sens = C1 * 32768 + C3 * dT / 256;
    const std::int64_t p = (D1 * sens / (std::int64_t{1} << 21) - off) / 8192;
    return {sat_i32(temp), sat_i32(p * 100)};
}

PressureReading dps310_block(const Dps310Calibration& c, std::span<const std::uint8_t, 6> b) {
    constexpr double kScale = 3670016.0;  // oversampling scale factor of both conversions
    const double psc = bytes::sbe24(b, 0) / kScale;
    const double tsc = bytes::sbe24(b, 3) / kScale;
    // Nested form of a cubic in the scaled pressure, with temperature terms added.
    const double pcomp = c.c00 + psc * (c.c10 + psc * (c.c20 + psc * c.c30)) + tsc * c.c01 +
                         tsc * psc * (c.c11 + psc * c.c21);
    const double tcomp = c.c0 * 0.5 + c.c1 * tsc;
    PressureReading r;
    // Cut to tenths before scaling to hundredths: 23.47 degrees gives 234 and is stored as 2340.
    r.temperature = sat_i32(static_cast<std::int64_t>(trunc_i32(tcomp * 10.0)) * 10);
    // The logger stores the pressure as an unsigned count of pascal; a negative result of bad
    // coefficients becomes 0 rather than a wrapped huge value.
    const std::int64_t pa = pcomp > 0 ? trunc_i32(pcomp) : 0;
    // Only whole pascals are kept: 101325.7 becomes 101325000.
    r.pressure = sat_i32(pa * 1000);
    return r;
}

std::int32_t keller_pressure(std::uint16_t praw, double keller_sensor_range) {
    const int counts = ((praw >> 8) - 64) * 256 + (praw & 0xff);  // Praw - 16384
    // 32768 counts span the sensor range, taken in bar. For a range of 30, the word 20000 is 3616
    // counts and gives 3310 millibar.
    const std::int32_t millibar = trunc_i32(counts * keller_sensor_range / 32.768);
    return sat_i32(static_cast<std::int64_t>(millibar) * 100);
}

std::int32_t keller_temperature(std::uint16_t traw) {
    // The integer division drops the low four bits, so the result moves in steps of 0.05 degrees:
    // 24384 gives 1500 steps, 75 - 50 = 25 degrees.
    const double celsius = ((traw / 16) - 24) * 0.05 - 50.0;
    return trunc_i32(celsius * 100.0);
}

}  // namespace vekt
