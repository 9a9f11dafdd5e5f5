#pragma once
// What the file choice and the header pass found: layout flags, calibration, counts, dates.
//
// The layout flags are the only thing the decoders, the pressure handling and the loaders test to
// choose their reader; nothing downstream looks at the file name. All flags are cleared when a new
// file is chosen and when a file is rejected.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vekt {

struct LayoutFlags {
    // --- Set by the data-file selection (dialog entry and file ending) ---
    bool finger_acc = false;  // hex-text ".dat"
    bool cap_file = false;    // ".cap": acceleration + pressure, 40 samples per sector
    bool cat_file = false;    // ".cat": acceleration + temperature, 40 samples per sector
    bool vekt_file = false;   // ".vekt" container
    bool orv_file = false;    // ".orv": 256-byte blocks
    bool ksa_file = false;    // ".ksa": 512-byte sectors, 52 samples
    bool raw = false;         // converted ".raw"
    bool old = false;         // ".old" issue-1 file
    bool csv = false;         // comma accelerometer text
    bool col_file = false;    // column text (dialog entry 7)
    bool lidar = false;       // LAS ".ldat" points (dialog entry 16)
    bool cyto = false;        // never set by the selection; cleared with the others
    bool vic = false;         // never set by the selection; cleared with the others

    // --- Set by the header pass: sensors named by the header letters ---
    bool acc = false;               // 'A': acceleration, record +6 bytes
    bool mag = false;               // 'M': magnetometer, record +6 bytes
    bool tmp = false;               // 'T': temperature, record +2 bytes
    bool prs = false;               // 'P': pressure, record +4 bytes
    bool anlg = false;              // 'X' (or byte 4 'G'): analogue, record +2 bytes
    bool mag_speed_sensor = false;  // 'S': speed magnetometer
    bool keller = false;            // 'D': Keller depth sensor ("Pressure bar")
    bool gps = false;               // byte 6 'G': GPS present
    bool graphene_sensor = false;   // 'H': analogue channel carries the sensor byte

    // --- Record layout variants from the rate code ---
    bool acc_mag_only = false;      // rate codes "90", "80", "60": 19-byte records
    bool acc_only = false;          // rate code "70": 13-byte records
    bool fly_wire_loaded = false;   // "WR"/"WP" records, FW2 sectors, ".raw" "F"/"G"
    bool fire_wire_tp = false;      // "WP": fly-wire pair before the magnetometer
    bool f60 = false;               // rate code "60": the analogue word is the battery

    // --- Structure codes of the second sector ---
    bool thirty_two_gb_card = false;   // byte 26 's' or 'S'
    bool issue3b = false;              // 12-bit acceleration with the header's range
    bool issue3f = false;              // BMP280 pressure sensor
    bool chopped_file = false;         // byte 448 'C': cut by the split tool
    bool calc_pressure_on_load = false;         // "RWL", 37 samples per sector
    bool dual_keller = false;                   // "DKL" / "DKA"
    bool dual_keller_mag_acc = false;           // "DKA", 23 samples per sector
    bool new_flywire_2 = false;                 // "FW2", 23 samples per sector
    bool calc_mini_pressure_on_load = false;    // "PWA": MS5xxx pressure sensor
    bool acc_mag_32gb = false;                  // "SPA", 38 samples per sector
    bool loading_pebble_data_acc_mag = false;   // "SPA" answered Yes (pebble)
    bool pebble_acc_mag_temp_pressure_40130404 = false;  // "TWA"
    bool structure_type_SAU = false;            // "SAU", 47 samples per sector
    bool structure_type_SWE = false;            // "SWE", 38 samples per sector
    bool calc_pressure_mag_on_load = false;     // 40:13:4:4 family ("SWL", "AAA", "SWA", "SWD")
    bool graphene_bendy_sensor = false;         // "SQA", 52 samples per sector
    bool pebble_quilmar_dont_switch_mag_yz = false;  // "SWA" answered Yes
    bool digital_light_no_batt = false;         // "SWD"
    bool tobrey = false;                        // "TRB", 43 samples per sector

    // --- Other header facts ---
    bool daily_duty_cycle = false;  // byte 102 'D'
    bool GPS_recovery = false;      // the file holds only GPS fixes
    bool gps_transfer = false;      // GPS fixes follow the samples
    bool dud_file = false;          // first markers both zero: the file holds no data
    bool rawpartial = false;        // ".raw" "W" merged file read split by split
    bool inputcorrect = false;
    bool quilmar_recovery_file = false;  // marked by the record-alignment diagnostic

    // --- ".orv" models ---
    bool orvena_remag = false;         // byte 4 'r': 18 samples per block
    bool orvena_acc_only = false;      // byte 4 'w': 35 samples per block
    bool orvena2 = false;              // a '<' block was met: second generation
    bool orvena20_865Hz = false;       // rate code 5
    bool orvena20_acc_1000Hz = false;  // rate code 6
    bool orvena_magwheel = false;      // a '=' block was met: 80 samples per block

    // --- ".ksa" ---
    bool kitchen_sink = false;

    bool operator==(const LayoutFlags&) const = default;
};

// Every flag with its name, for clearing, listing and table-driven tests.
struct LayoutFlagName {
    const char* name;
    bool LayoutFlags::*member;
};
const std::vector<LayoutFlagName>& layout_flag_names();
// Names of the flags that are set, in table order.
std::vector<std::string> set_layout_flags(const LayoutFlags& flags);

// BMP085/BMP180 calibration: eleven big-endian words from byte 470 of the second sector.
struct Bmp085Coefficients {
    std::int16_t ac1 = 0, ac2 = 0, ac3 = 0;
    std::uint16_t ac4 = 0, ac5 = 0, ac6 = 0;
    std::int16_t b1 = 0, b2 = 0, mb = 0, mc = 0, md = 0;
    bool good = false;  // any of AC1..AC4 non-zero
};

// MS5xxx calibration: seven big-endian unsigned words C0..C6 from byte 468.
struct Ms5Coefficients {
    std::array<std::uint16_t, 7> c{};
};

// BMP280 calibration: twelve little-endian words from byte 468.
struct Bmp280Coefficients {
    std::uint16_t dig_T1 = 0;
    std::int16_t dig_T2 = 0, dig_T3 = 0;
    std::uint16_t dig_P1 = 0;
    std::int16_t dig_P2 = 0, dig_P3 = 0, dig_P4 = 0, dig_P5 = 0, dig_P6 = 0, dig_P7 = 0, dig_P8 = 0, dig_P9 = 0;
    bool good = false;  // any of dig_T1..dig_T3 non-zero
};

// DPS310 pressure coefficients of an ".orv" header block (bytes 11..28).
struct Dps310Coefficients {
    std::int32_t c0 = 0, c1 = 0;    // 12-bit signed
    std::int32_t c00 = 0, c10 = 0;  // 20-bit signed
    std::int16_t c01 = 0, c11 = 0, c20 = 0, c21 = 0, c30 = 0;  // 16-bit signed big-endian
};

// A clock reading of the header pass: day counter (or day of month), hour, minute, second.
struct DayTime {
    int day = 0, hour = 0, minute = 0, second = 0;
    bool operator==(const DayTime&) const = default;
};

struct CalendarDate {
    int year = 0, month = 0, day = 0;  // four-digit year
    bool operator==(const CalendarDate&) const = default;
};

// One GPS fix extracted from the block that some loggers append after their samples.
struct GpsFix {
    double longitude = 0, latitude = 0, height = 0;  // degrees, degrees, metres
    int day = 1, month = 1, year = 2016;
    int accum_time = 0;  // seconds of the day
    int time_diff = 0;   // |this fix's time of day - the next fix's|, seconds
};

// LAS ".ldat" point cloud: grid of G x G cells ("chunks"), P points of three floats.
struct LidarData {
    std::int32_t total_points = 0;  // P
    std::int32_t grid_size = 0;     // G
    std::vector<std::int32_t> lidar_chunk_totals;          // G*G point counts
    std::vector<std::int32_t> lidar_chunk_running_totals;  // first point index of each cell
    std::vector<std::uint8_t> lidar_bins_data_present;     // 1 where a cell has points
    std::vector<float> lidar_store;    // 3 floats per point, normalised
    std::vector<float> lidar_store_c;  // 3 colour floats per point
    std::vector<float> lidar_bins_min_max;                 // 2 per cell: z min, z max
    std::vector<std::int32_t> lidar_bins_indiv_hist_bins;  // 201 per cell
    std::vector<std::int32_t> lidar_bins_global_hist_bins; // 201 per cell
    std::vector<std::int32_t> lidar_bins_indiv_hit_starts; // 200 per cell
};

// The header of a converted ".raw" file as far as the header pass reads it.
struct RawHeader {
    char variant = 0;                 // 'S', 'U', 'V', 'W', 'M', 'F', 'G'
    std::int32_t bookmark_count = 0;  // "M", "F"
    std::int32_t sample_count = 0;
};

// The header of a `vekt` container as far as the header pass reads it.
struct VektHeader {
    std::int32_t version = 0;
    std::int32_t sample_count = 0;
    std::int32_t check_value = 0;
    std::int32_t channel_count = 0;
    std::int32_t combined_analogue = 0;
    std::int32_t sampling_rate = 0;
    std::vector<std::string> burst_chans_names;
    std::vector<std::int32_t> channels;  // the channel codes
    bool date_present = false, time_present = false, date_time_present = false;
    std::vector<std::string> marked_event_labels;
    std::vector<std::string> analogue_labels;
    std::int64_t data_start = 0;  // offset of the first record
    std::int64_t record_size = 0; // 8 x channel_count
};

struct InputState {
    LayoutFlags flags;

    // Selection
    int select_data_file_selection = 2;  // dialog entry to preselect (1-based)
    bool quick_load = false;
    bool vic_this_time = false;
    bool heading_or_magnetometry_present = true;  // whether the file can carry a magnetometer
    bool do_not_calc_heading = false;  // a vekt container brings its own heading
    std::string file_path;  // the chosen file (also in textBox2)
    std::string file_name;  // without its folder
    std::string working_folder;  // where exports go (also in textBox3)
    std::string window_title;    // "<start-time text> : -------->name <--------"
    bool load_requested = false;  // quick select: load as soon as the pipeline runs
    // Why the header pass refused the chosen file ("" when it did not); shown once, with the
    // rejection message, by the selection step.
    std::string rejection_reason;
    // The chosen file could not be opened at all: the message naming it and the system's reason
    // ("" when it opened). Shown instead of the rejection, since nothing of the file was judged.
    std::string open_failure;
    bool pressure_in_bar = false;  // the header says the pressure is in bar, not hectobar
    struct CoverPlace {
        std::string name;
        int x = 0, y = 0;
    };
    std::vector<CoverPlace> column_cover_positions;  // column text: cover panels and their places

    // Record and sector geometry
    int byte_length = 5;         // record length of the record layout
    int samples_per_sector = 0;  // samples per 512-byte sector (256-byte block for ".orv"); 0 = record layout
    std::string structure_code;  // the three characters at bytes 494..496 of the second sector
    double g_range_coeff = 0.012;  // g per count
    int keller_sensor_range = 30;  // bar
    int undersample_load_ratio = 0;
    int global_sampling_freq = 0;
    int freq_ctr = 0;          // estimated rate: records in one second of the file
    double hours_est = 0;      // recording length in hours (0 when the rate is unknown)
    int daily_duty_on = 0, daily_duty_off = 0;  // days on / days off
    std::vector<std::int32_t> daily_duty_cycle_jump_points;

    // Calibration
    Bmp085Coefficients bmp085;
    Ms5Coefficients ms5;
    Bmp280Coefficients bmp280;
    Dps310Coefficients dps310;
    double ksa_mag_range = 0;  // gauss (shown only)
    int ksa_rate_code = 0;

    // Counting
    bool realtime_wireless = false;  // the live serial buffer is the input: no file, no decoding
    std::int64_t total_samples = 0;  // the count written to textBox4 (max_number_of_events)
    std::uint8_t marker_a = 0, marker_b = 0;  // recording markers of the first unit
    DayTime start_time, stop_time;
    CalendarDate start_date;   // from the third sector, where the layout has one
    bool start_date_known = false;
    std::vector<std::int64_t> audio_trigger_samples;  // whole-file sample numbers
    // ".orv" and ".ksa": units inside the data that hold no samples (date and transfer blocks),
    // each given as the number of data units before it, in file order. The split seek steps
    // over them; they are not part of the sample count.
    std::vector<std::int64_t> non_data_units;

    // GPS block of the logger file
    std::vector<GpsFix> gps_fixes;
    bool gps_data_preloaded = false;

    bool show_flywire_calibration = false;  // FW2: the fly-wire offset and scale boxes are shown
    bool digital_light_display = false;     // SWD: light trace ticked, offset 1, scale 100
    std::vector<std::int32_t> col_store;    // column text: 3 values x 4096 per sample
    std::int32_t ksa_range_g = 0;            // ".ksa": acceleration range in g

    // Logging parameters shown by "View logging parameters"
    std::string command_string_actual;
    std::string command_string_actual_special;

    // Other file kinds
    LidarData lidar;
    RawHeader raw_header;
    VektHeader vekt_header;
    std::int64_t old_issue_samples = 606600;
};

}  // namespace vekt
