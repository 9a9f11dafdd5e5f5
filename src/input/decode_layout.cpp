/*
 * Turns what the header pass found into the one DecodeConfig a load works from. The layout flags
 * first pick the decoder; then flags, header numbers, user settings and sensor calibration are
 * copied over, and a distance to the next fix is worked out for the GPS block. The values are
 * copies, so a later change to the input state reaches the decoders only when the configuration is
 * built again.
 */
#include "input/decode_layout.h"

#include <cmath>

#include "input/file_families.h"

namespace vekt {

// The tests run from the most specific to the most general and the first match returns, so their
// order decides when a file sets several flags. A file family outranks every sector flag.
DecoderKind decoder_for_layout(const InputState& input) {
    const LayoutFlags& f = input.flags;
    if (const FileFamily* family = family_of(f)) return family->decoder;
    if (f.cyto || f.vic) return DecoderKind::none;
    // Sector layouts, by the flags of their structure codes.
    struct Row {
        bool LayoutFlags::*flag;
        DecoderKind kind;
    };
    // Order matters here too, since the scan stops at the first flag set. The two calc_ rows stand
    // last, so a file that sets calc_mini_pressure_on_load together with the flag of a row above
    // gets that row's decoder.
    static constexpr Row kSectorRows[] = {
        {&LayoutFlags::dual_keller, DecoderKind::dual_keller},
        {&LayoutFlags::new_flywire_2, DecoderKind::flywire2},
        {&LayoutFlags::pebble_acc_mag_temp_pressure_40130404, DecoderKind::twa},
        {&LayoutFlags::graphene_bendy_sensor, DecoderKind::sqa},
        {&LayoutFlags::structure_type_SAU, DecoderKind::sau},
        {&LayoutFlags::structure_type_SWE, DecoderKind::swe},
        {&LayoutFlags::tobrey, DecoderKind::trb},
        {&LayoutFlags::calc_mini_pressure_on_load, DecoderKind::sector_40130404},
        {&LayoutFlags::calc_pressure_mag_on_load, DecoderKind::sector_40130404},
    };
    // Tested before the table, so a 32 GB card file never reaches the rows, whatever other flags
    // it sets.
    if (f.acc_mag_32gb) return f.loading_pebble_data_acc_mag ? DecoderKind::gb32_pebble : DecoderKind::gb32;
    for (const Row& r : kSectorRows)
        if (f.*(r.flag)) return r.kind;
    // "RWL" is the only sector layout that sets calc_pressure_on_load alone.
    if (f.calc_pressure_on_load && (input.structure_code == "RWL" || input.samples_per_sector == 37))
        return DecoderKind::rwl;
    // The fallback for everything unmatched, including calc_pressure_on_load with neither the RWL
    // code nor 37 samples per sector.
    return DecoderKind::record;
}

DecodeConfig decode_config_from_layout(const InputState& input, double scale_acc_to_use, bool interpolate,
                                       bool skip_gps_sync) {
    const LayoutFlags& f = input.flags;
    DecodeConfig c;
    c.kind = decoder_for_layout(input);
    // The same lookup that decoder_for_layout makes first, so a non-null family goes with the
    // decoder named in its row.
    c.family = family_of(f);
    c.acc = f.acc; c.mag = f.mag; c.tmp = f.tmp; c.prs = f.prs; c.anlg = f.anlg;
    c.keller = f.keller; c.mag_speed_sensor = f.mag_speed_sensor; c.f60 = f.f60; c.gps = f.gps;
    c.fly_wire_loaded = f.fly_wire_loaded; c.fire_wire_tp = f.fire_wire_tp;
    c.byte_length = input.byte_length;
    c.issue3b = f.issue3b; c.issue3f = f.issue3f;
    c.calc_pressure_on_load = f.calc_pressure_on_load;
    c.calc_mini_pressure_on_load = f.calc_mini_pressure_on_load;
    c.pebble_quilmar_dont_switch_mag_yz = f.pebble_quilmar_dont_switch_mag_yz;
    c.digital_light_no_batt = f.digital_light_no_batt;
    c.graphene_sensor = f.graphene_sensor;
    c.dual_keller_mag_acc = f.dual_keller_mag_acc;
    c.orvena_remag = f.orvena_remag; c.orvena_acc_only = f.orvena_acc_only; c.orvena2 = f.orvena2;
    c.orvena20_865Hz = f.orvena20_865Hz; c.orvena20_acc_1000Hz = f.orvena20_acc_1000Hz;
    c.orvena_magwheel = f.orvena_magwheel;
    c.g_range_coeff = input.g_range_coeff;
    c.scale_acc_to_use = scale_acc_to_use;
    // The Set button of the Keller panel writes this value, so the choice must be made before this
    // call to count for the load.
    c.keller_sensor_range = input.keller_sensor_range;
    c.global_sampling_freq = input.global_sampling_freq;
    c.skip_gps_sync = skip_gps_sync;
    c.interpolate_incoming_data = interpolate;
    c.marker_a = input.marker_a;
    c.marker_b = input.marker_b;

    Bmp085Calibration& b085 = c.calibration.bmp085;
    b085.pressure_AC1 = input.bmp085.ac1; b085.pressure_AC2 = input.bmp085.ac2; b085.pressure_AC3 = input.bmp085.ac3;
    b085.pressure_AC4 = input.bmp085.ac4; b085.pressure_AC5 = input.bmp085.ac5; b085.pressure_AC6 = input.bmp085.ac6;
    b085.pressure_B1 = input.bmp085.b1; b085.pressure_B2 = input.bmp085.b2; b085.pressure_MB = input.bmp085.mb;
    b085.pressure_MC = input.bmp085.mc; b085.pressure_MD = input.bmp085.md;
    b085.pressure_factory_values_good = input.bmp085.good;
    Bmp280Calibration& b280 = c.calibration.bmp280;
    const Bmp280Coefficients& i280 = input.bmp280;
    b280.dig_T1 = i280.dig_T1; b280.dig_T2 = i280.dig_T2; b280.dig_T3 = i280.dig_T3; b280.dig_P1 = i280.dig_P1;
    b280.dig_P2 = i280.dig_P2; b280.dig_P3 = i280.dig_P3; b280.dig_P4 = i280.dig_P4; b280.dig_P5 = i280.dig_P5;
    b280.dig_P6 = i280.dig_P6; b280.dig_P7 = i280.dig_P7; b280.dig_P8 = i280.dig_P8; b280.dig_P9 = i280.dig_P9;
    b280.good = i280.good;
    for (std::size_t i = 0; i < 7; ++i) c.calibration.ms5.mini_pressure_C[i] = input.ms5.c[i];
    Dps310Calibration& d = c.calibration.dps310;
    d.c0 = input.dps310.c0; d.c1 = input.dps310.c1; d.c00 = input.dps310.c00; d.c10 = input.dps310.c10;
    d.c01 = input.dps310.c01; d.c11 = input.dps310.c11; d.c20 = input.dps310.c20; d.c21 = input.dps310.c21;
    d.c30 = input.dps310.c30;

    // GPS fixes of the logger's own GPS block, with the great-circle step to the next fix.
    const auto& fixes = input.gps_fixes;
    c.gps_fixes.gps_accum_time.reserve(fixes.size());
    // The three lists grow together, one entry per fix, so one index serves them all. The last fix
    // has no successor and keeps a step of 0.
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        c.gps_fixes.gps_accum_time.push_back(fixes[i].accum_time);
        c.gps_fixes.gps_time_diff.push_back(fixes[i].time_diff);
        double step = 0;
        if (i + 1 < fixes.size()) {
            constexpr double rad = 0.0174532925;
            const double l1 = fixes[i].longitude * rad, l2 = fixes[i + 1].longitude * rad;
            const double p1 = fixes[i].latitude * rad, p2 = fixes[i + 1].latitude * rad;
            // Spherical law of cosines: the cosine of the angle between the two fixes seen from
            // the Earth's centre.
            const double cosine = std::cos(l1 - l2) * std::cos(p1) * std::cos(p2) + std::sin(p1) * std::sin(p2);
            // Rounding can push the cosine of two equal fixes just above 1, where acos gives NaN,
            // hence the clamp. The factor is the Earth's radius in km, so steps are in km: two
            // fixes one degree of latitude apart on the same meridian give 0.01745 * 6372.8, about
            // 111.2.
            step = std::acos(std::fmin(1.0, std::fmax(-1.0, cosine))) * 6372.79548;
        }
        c.gps_fixes.gps_dist.push_back(step);
    }
    return c;
}

}  // namespace vekt
