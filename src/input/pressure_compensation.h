#pragma once
// Pressure-sensor compensation: the makers' published conversions from a sensor's raw words and
// factory calibration to temperature (channel 6, degrees C x 100) and pressure (channel 7).
// Channel 7 is pascal x 1000 for the Bosch and Infineon sensors, and bar x 100000 (millibar x 100)
// for Keller depth sensors and the MS5xxx.
#include <cstdint>
#include <span>

namespace vekt {

// One decoded reading: the two channel values.
struct PressureReading {
    std::int32_t temperature = 0;  // channel 6
    std::int32_t pressure = 0;     // channel 7
};

// BMP085 / BMP180 factory words (big-endian in the file).
struct Bmp085Calibration {
    std::int16_t pressure_AC1 = 0, pressure_AC2 = 0, pressure_AC3 = 0;
    std::uint16_t pressure_AC4 = 0, pressure_AC5 = 0, pressure_AC6 = 0;
    std::int16_t pressure_B1 = 0, pressure_B2 = 0, pressure_MB = 0, pressure_MC = 0, pressure_MD = 0;
    bool pressure_factory_values_good = false;  // any of AC1..AC4 non-zero
};

// BMP280 factory words (little-endian in the file).
struct Bmp280Calibration {
    std::uint16_t dig_T1 = 0;
    std::int16_t dig_T2 = 0, dig_T3 = 0;
    std::uint16_t dig_P1 = 0;
    std::int16_t dig_P2 = 0, dig_P3 = 0, dig_P4 = 0, dig_P5 = 0, dig_P6 = 0, dig_P7 = 0, dig_P8 = 0,
                 dig_P9 = 0;
    bool good = false;  // any of dig_T1..dig_T3 non-zero; the compensation runs regardless
};

// MS5xxx words C0..C6 (16-bit words held in 32 bits).
struct Ms5Calibration {
    std::uint32_t mini_pressure_C[7] = {0, 0, 0, 0, 0, 0, 0};
};

// DPS310 coefficients of the second-generation block files (12-, 20- and 16-bit signed).
struct Dps310Calibration {
    std::int32_t c0 = 0, c1 = 0, c00 = 0, c10 = 0, c01 = 0, c11 = 0, c20 = 0, c21 = 0, c30 = 0;
};

struct PressureCalibration {
    Bmp085Calibration bmp085;
    Bmp280Calibration bmp280;
    Ms5Calibration ms5;
    Dps310Calibration dps310;
};

// BMP085/180, oversampling 0. `b5` is the temperature step's intermediate that the pressure step
// needs; the record layout decodes the two words in separate fields.
std::int32_t bmp085_temperature(const Bmp085Calibration& c, std::uint16_t ut, std::int64_t& b5, bool& ok);
std::int32_t bmp085_pressure(const Bmp085Calibration& c, std::uint16_t up, std::int64_t b5, bool ok);
// Both steps: UT, then UP.
PressureReading bmp085_compensate(const Bmp085Calibration& c, std::uint16_t ut, std::uint16_t up);
// The 6-byte block of the sector layouts: temperature word, then the pressure field (UP = its
// first two bytes, big-endian).
PressureReading bmp085_block(const Bmp085Calibration& c, std::span<const std::uint8_t, 6> block);

// BMP280 in double precision from the 20-bit conversions.
PressureReading bmp280_compensate(const Bmp280Calibration& c, std::int32_t adc_T, std::int32_t adc_P);
// The 6-byte block: pressure (3 bytes big-endian, 20 bits) then temperature (3 bytes).
PressureReading bmp280_block(const Bmp280Calibration& c, std::span<const std::uint8_t, 6> block);

// MS5xxx first-order compensation from D2 (temperature) then D1 (pressure), 3 bytes each.
PressureReading ms5_block(const Ms5Calibration& c, std::span<const std::uint8_t, 6> block);

// DPS310 from Praw then Traw (24-bit two's complement, big-endian).
PressureReading dps310_block(const Dps310Calibration& c, std::span<const std::uint8_t, 6> block);

// Keller digital sensors: pressure word and temperature word (unsigned 16-bit).
std::int32_t keller_pressure(std::uint16_t praw, double keller_sensor_range);
std::int32_t keller_temperature(std::uint16_t traw);

}  // namespace vekt
