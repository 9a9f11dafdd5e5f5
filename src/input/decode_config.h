#pragma once
// What a record decoder needs to know about the loaded file: which decoder, the sensor set and
// the numbers the header pass read. Built once per load from the layout flags (see
// decode_config_from_layout in decode_layout.h); the decoders never look at file names.
#include <cstdint>
#include <vector>

#include "input/pressure_compensation.h"

namespace vekt {

enum class DecoderKind : std::uint8_t {
    none,
    record,           // record layout, `byte_length` bytes per sample
    sector_40130404,  // SWL, AAA, SWA, SWD, PWA
    twa,              // TWA pebble 40:13:4:4 with BMP280
    sqa,              // SQA graphene bendy sensor
    rwl,              // RWL, BMP085 or Keller
    dual_keller,      // DKL and DKA
    flywire2,         // FW2
    gb32,             // SPA, 32 GB card
    gb32_pebble,      // SPA answered "Pebble"
    sau,              // SAU
    swe,              // SWE
    trb,              // TRB with speed magnetometer and Keller sensor
    family,           // the unit reader of the file family's row (`DecodeConfig::family`)
};

struct FileFamily;

// Fixes of the GPS block that the record layout marks: seconds of day, great-circle step to the
// next fix, time step to the next fix in seconds. One entry per fix.
struct GpsFixTable {
    std::vector<double> gps_accum_time;
    std::vector<double> gps_dist;
    std::vector<double> gps_time_diff;
};

struct DecodeConfig {
    DecoderKind kind = DecoderKind::none;
    // The reader-table row of the chosen file's family; nullptr for a logger text file.
    const FileFamily* family = nullptr;

    // Sensor set of the record layout (header letters and rate code).
    bool acc = false, mag = false, tmp = false, prs = false, anlg = false;
    bool keller = false, mag_speed_sensor = false, f60 = false, gps = false;
    bool fly_wire_loaded = false, fire_wire_tp = false;  // fly-wire pair after / before the magnetometer
    int byte_length = 5;

    // Sensor variants of the sector layouts.
    bool issue3b = false, issue3f = false;
    bool calc_pressure_on_load = false, calc_mini_pressure_on_load = false;
    bool pebble_quilmar_dont_switch_mag_yz = false, digital_light_no_batt = false;
    bool graphene_sensor = false;
    bool dual_keller_mag_acc = false;

    // ".orv" models.
    bool orvena_remag = false, orvena_acc_only = false, orvena2 = false;
    bool orvena20_865Hz = false, orvena20_acc_1000Hz = false, orvena_magwheel = false;

    double g_range_coeff = 0.012;     // g per count of the accelerometer
    double scale_acc_to_use = 1.0;    // the user's acceleration divisor "/ s"
    double keller_sensor_range = 30;  // bar
    int global_sampling_freq = 800;   // Hz
    bool skip_gps_sync = false;
    bool interpolate_incoming_data = true;

    // Recording markers of the file (sector bytes 10-11) when the header pass knows them; when
    // both are 0 the first sector decoded sets them.
    std::uint8_t marker_a = 0, marker_b = 0;

    PressureCalibration calibration;
    GpsFixTable gps_fixes;
};

// Bytes one decoder call consumes.
int decoder_unit_bytes(const DecodeConfig& cfg);
// Samples one unit yields (the record layout: 1). 0 for `none`.
int decoder_samples_per_unit(const DecodeConfig& cfg);

}  // namespace vekt
