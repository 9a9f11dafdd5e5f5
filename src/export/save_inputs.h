#pragma once
// What one export needs to know of the rest of the program, gathered before it runs, and the
// rules for the names of the files it writes.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vekt {

struct SaveInputs {
    // Texts of controls on other pages.
    std::string working_folder;         // textBox3
    double sampling_freq = 800;         // sampling rate of the loaded file, Hz
    std::string loaded_file_path;       // textBox2, path of the loaded data file
    int split_number = 1;               // split_loaded_tb, 1-based
    bool confirms = false;              // "Confirmations?"

    // Visible window and white lines (offsets from Left_extreme_value), samples of the split.
    std::int64_t Left_extreme_value = 0;
    std::int64_t Right_extreme_value = 0;
    std::int64_t values_slider_value = 0;
    std::int64_t values2_slider_value = 0;
    std::int64_t events_per_file = 1000000;
    std::int64_t initial_events_per_file = 1000000;

    // Magnetometer hard-iron offsets in counts (1/4096 of the field unit), as the calibration
    // keeps them: a fitted offset has a fraction.
    double magxoff = 0, magyoff = 0, magzoff = 0;

    // File-state flags from the header pass.
    std::string pressure_string = "Pressure hbar";
    bool keller = false;
    bool dual_keller = false;
    bool new_flywire_2 = false;
    bool fly_wire_loaded = false;
    bool vecsum_force_power_cb_val = false;
    bool gps = false;   // GPS data loaded
    int raw_type = -1;  // variant of a loaded converted file: 0 S, 1 M, 2 F, 3 G, 4 U, 5 V, 6 W; -1 none

    // Options on other pages.
    bool half_sample_export = false;  // in-view "Half-sample exported data (ASCII text file)"
    bool gps_save_single_instance = false;
    bool bookmarks_populate_behaviour = false;
    bool multi_header = false;  // a multisession is active
    bool multisession_header_file_only = false;

    // Behaviour columns of a multisession.
    std::array<std::string, 10> behaviour_names{"Walking", "Running",   "Jumping",  "Diving",   "Type 5",
                                                "Fighting", "Searching", "Climbing", "Swimming", "Resting"};
    std::array<std::int32_t, 10> behaviour_selected{};
    std::array<std::string, 10> behaviour_multipliers{"1", "1", "1", "1", "1", "1", "1", "1", "1", "1"};
    // Texts of `combined_analogue_label1_tb` .. `combined_analogue_label16_tb`.
    std::array<std::string, 16> bitwise_labels{};

    // Differential channels: one float plane of the split per item.
    std::vector<std::string> differential_names;
    std::vector<std::span<const float>> differential_planes;

    // Per-sample arrays of the split (empty when not allocated).
    std::span<const std::uint8_t> turning_points_detected;
    std::span<const float> turning_points;
    std::span<const float> turning_points_detected_angle;
    std::span<const float> flywire1_copy_save;  // three floats per sample
    std::span<const float> flywire2_copy_save;
    std::span<const double> new_3d_dr_array_export;  // four doubles per sample; 999.0 = no position
    std::span<const std::uint8_t> bookmark_mark_bookmarked_data;  // 1 inside a bookmark
    // Whole-file arrays.
    std::span<const std::int32_t> gps_full_sync_gps_number;
    std::int64_t gps_full_sync_first = 0;  // whole-file number of the marks' first entry
    std::span<const std::int32_t> raw_ident_array;
    std::vector<std::string> merged_raw_file_filename_strings;
    // Export by days: samples of each day and of each day's split.
    std::vector<std::int64_t> load_and_split_by_day_max_events_array;
    std::vector<std::int64_t> load_and_split_by_day_length_array;

    // Hooks into other areas (each may be empty).
    std::function<void()> populate_behaviour_channel72;  // bookmark categories into ch72
    std::function<void()> bookmark_multisession_row;     // the per-bookmark row instead of a file
    std::function<void()> end_dr_run;                    // end a dead-reckoning export run
    std::function<void()> by_days_end_test;
    std::function<void(int percent, double fraction)> progress;
};

enum class SaveResult {
    Written,        // the file was written
    HeaderOnly,     // multisession header file only, no file of its own
    Declined,       // the user answered No to "Overwrite?"
    EmptyRange,     // inverted range
    NotAvailable,   // nothing to write for these settings
    Failed,         // the file could not be created or written
    Deferred,       // the rows are left to a job the caller runs (save_or_defer)
    Cancelled,      // the job was cancelled; no file was left behind
};

// Joins the working folder and a file name. The name is reduced to one plain component so that
// the file always lands inside the folder.
std::string join_in_folder(const std::string& folder, const std::string& name);
// A text usable as part of a file name: separators, "..", control characters and tabs removed.
std::string safe_name_part(const std::string& text);
// A text usable as one table cell: tabs and line breaks become blanks.
std::string safe_cell_text(const std::string& text);

}  // namespace vekt
