/*
 * Plans the columns of the exported text table and writes its header line and rows through a
 * TableWriter. The constructor walks a fixed column table in order, tests each entry against the
 * choices and the state of the loaded file, and has plan look up channels and build headings; the
 * master and short bookmark layouts then adjust the result. Header and rows follow the same
 * planned list, so a kind's cells and headings have to agree in number and order. Rows belong in
 * ascending order, because the single-instance GPS column remembers the second of the row before;
 * continue_after supplies it when earlier rows exist.
 */
#include "export/text_table.h"

#include <cmath>

#include "controls/control_table.h"

namespace vekt {

namespace {
using M = ExportMirrors;

// When a column of the table is written, besides its choice being on.
enum class Cond {
    Mirror,              // the choice alone
    Behaviour,           // extended, multisession and the choice
    BehaviourBookmarks,  // no multisession, the choice and "Populate (export) behaviour channel"
    RawIdent,            // the loaded file is a converted file of variant "V" or "W" (no choice)
    FlyCopies,           // the paired fly-wire layout and the acceleration choice
    DualPressure,        // the choice and a second pressure sensor
    GpsFull,             // the choice, not in single-instance mode
    GpsSingle,           // the choice in single-instance mode
};

// Header texts that depend on the file.
enum class Head { Fixed, Pressure, DualPressure, DualSmoothed, SmoothedPressure, AccSmVecSum, Behaviour, Bitwise, Differentials };

// A stored count of 4096 stands for 1.0 of the unit, so 2048 is written as 0.5.
constexpr double k4096 = 4096.0;
constexpr double kP = 100000.0;  // pressure: 1/100000 of the sensor unit
}  // namespace

// One entry of the fixed table from which plan makes a Column. Two entries can share a row number
// when their conditions exclude each other, as the two GPS forms of row 52 do.
struct TextTable::ColumnRow {
    int row;  // number in the column table; rows 28 onward need "Save items listed in extended"
    // Null for an entry without a choice of its own, which the constructor counts as switched on
    // before it looks at cond.
    int M::*mirror;
    Cond cond;
    // Selects the branch of write_row that fills the cells.
    Kind kind;
    // How many entries of ch are looked up, which need not be the number of cells: the full GPS
    // entry has 6 channels and 7 cells, the single-instance one 5 channels and 3 cells. It is 0
    // for kinds that read the store or the inputs directly.
    int n;
    std::array<int, 6> ch;
    // Takes effect in the Scaled and SmoothedPressure kinds. Others, such as the vector sums and
    // the battery, have their scale written into write_row, so a change here would not reach them.
    double div;
    bool mag_off;  // subtract the magnetometer offsets
    // Fixed takes the texts in h; the other values make plan build the headings from the loaded
    // file's settings, and h stays empty.
    Head head;
    // Unused places are null and skipped by plan. The full GPS entry needs all seven.
    std::array<const char*, 7> h;
};

// The column table in file order.
static const TextTable::ColumnRow kColumnRows[] = {
    {1, &M::save_counter_val, Cond::Mirror, TextTable::Kind::Counter, 0, {}, 1, false, Head::Fixed, {"Counter"}},
    {2, &M::save_total_event_number_val, Cond::Mirror, TextTable::Kind::TotalNo, 0, {}, 1, false, Head::Fixed,
     {"Total Datapoint no."}},
    {3, &M::save_local_event_number_val, Cond::Mirror, TextTable::Kind::LocalNo, 0, {}, 1, false, Head::Fixed,
     {"Datapoint no."}},
    {4, &M::save_behaviour_val, Cond::Behaviour, TextTable::Kind::Behaviour, 0, {}, 1, false, Head::Behaviour, {}},
    {5, &M::save_behaviour_val, Cond::BehaviourBookmarks, TextTable::Kind::IntChannels, 1, {72}, 1, false,
     Head::Fixed, {"Bookmark behaviour category"}},
    {6, &M::save_file_name_val, Cond::Mirror, TextTable::Kind::FileName, 0, {}, 1, false, Head::Fixed, {"Filename"}},
    {7, nullptr, Cond::RawIdent, TextTable::Kind::RawIdent, 0, {}, 1, false, Head::Fixed, {"Raw file ident"}},
    {8, &M::save_accel_x_val, Cond::Mirror, TextTable::Kind::Scaled, 3, {0, 1, 2}, k4096, false, Head::Fixed,
     {"Acc_x", "Acc_y", "Acc_z"}},
    {9, &M::save_accel_x_val, Cond::FlyCopies, TextTable::Kind::FlyCopies, 0, {}, 1, false, Head::Fixed,
     {"FW1 Acc_x", "FW1 Acc_y", "FW1 Acc_z", "FW2 Acc_x", "FW2 Acc_y", "FW2 Acc_z"}},
    {10, &M::save_mag_x_val, Cond::Mirror, TextTable::Kind::Scaled, 3, {3, 4, 5}, k4096, true, Head::Fixed,
     {"Mag_x", "Mag_y", "Mag_z"}},
    {11, &M::save_temperature_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {6}, 100, false, Head::Fixed, {"Temp C"}},
    {12, &M::save_pressure_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {7}, kP, false, Head::Pressure, {}},
    {13, &M::save_pressure_val, Cond::DualPressure, TextTable::Kind::Scaled, 2, {173, 176}, kP, false,
     Head::DualPressure, {}},
    {14, &M::save_gyro_val, Cond::Mirror, TextTable::Kind::Scaled, 3, {163, 164, 165}, k4096, false, Head::Fixed,
     {"Gyro X D/s", "Gyro Y D/s", "Gyro Z D/s"}},
    {15, &M::save_euler_val, Cond::Mirror, TextTable::Kind::Scaled, 3, {166, 167, 168}, k4096, false, Head::Fixed,
     {"Euler Orient X Deg", "Euler Orient Y Deg", "Euler Orient Z Deg"}},
    {16, &M::save_datetime_val, Cond::Mirror, TextTable::Kind::DateTime, 0, {}, 1, false, Head::Fixed, {"Date-Time"}},
    {17, &M::save_date_val, Cond::Mirror, TextTable::Kind::Date, 0, {}, 1, false, Head::Fixed, {"Date"}},
    {18, &M::save_sepDDMMYY_val, Cond::Mirror, TextTable::Kind::SepDMY, 0, {}, 1, false, Head::Fixed,
     {"DD", "MM", "YY"}},
    {19, &M::save_time_val, Cond::Mirror, TextTable::Kind::Time, 0, {}, 1, false, Head::Fixed, {"Time hh:mm:ss"}},
    {20, &M::save_time_inc_decimal_val, Cond::Mirror, TextTable::Kind::TimeMs, 0, {}, 1, false, Head::Fixed,
     {"Time hh:mm:ss.ddd"}},
    {21, &M::save_total_time_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {13}, 1, false, Head::Fixed,
     {"Total secs"}},
    {22, &M::save_time_decimal_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {40}, 1000, false, Head::Fixed,
     {"Decimal secs"}},
    {23, &M::save_time_separates_val, Cond::Mirror, TextTable::Kind::TwoDigit, 3, {12, 11, 10}, 1, false,
     Head::Fixed, {"Hours", "Minutes", "Seconds"}},
    {24, &M::save_analogue_val, Cond::Mirror, TextTable::Kind::IntChannels, 1, {8}, 1, false, Head::Fixed, {"Anlg"}},
    {25, &M::save_light_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {39}, 1, false, Head::Fixed, {"Light"}},
    {26, &M::save_battery_val, Cond::Mirror, TextTable::Kind::Battery, 1, {38}, 1, false, Head::Fixed,
     {"Battery V"}},
    {27, &M::save_cyto_val, Cond::Mirror, TextTable::Kind::Scaled, 4, {125, 126, 127, 128}, 1, false, Head::Fixed,
     {"Cyto 1", "Cyto 2", "Cyto 3", "Cyto 4"}},
    {28, &M::save_accel_x_smooth_val, Cond::Mirror, TextTable::Kind::Scaled, 3, {14, 15, 16}, k4096, false,
     Head::Fixed, {"Acc_x sm", "Acc_y sm", "Acc_z sm"}},
    {29, &M::save_acc_vec_sum_val, Cond::Mirror, TextTable::Kind::AccVecSum, 3, {0, 1, 2}, k4096, false,
     Head::Fixed, {"Accel vectorial sum", "Accel vectorial sum+"}},
    {30, &M::save_acc_sm_vec_sum_val, Cond::Mirror, TextTable::Kind::AccSmVecSum, 4, {14, 15, 16, 143}, k4096,
     false, Head::AccSmVecSum, {}},
    {31, &M::save_angular_velocity_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {119}, k4096, false, Head::Fixed,
     {"Ang vel"}},
    {32, &M::save_vedba_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {9}, k4096, false, Head::Fixed, {"VeDBA"}},
    {33, &M::save_velms_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {22}, k4096, false, Head::Fixed, {"Vel m/s"}},
    {34, &M::save_velvedba_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {23}, k4096, false, Head::Fixed,
     {"Vel/VEDBA"}},
    {35, &M::save_turning_points_val, Cond::Mirror, TextTable::Kind::TurningPoints, 0, {}, 1, false, Head::Fixed,
     {"Turning point", "Turning point R value", "Turning angle"}},
    {36, &M::save_fft_val, Cond::Mirror, TextTable::Kind::Scaled, 4, {24, 25, 26, 27}, k4096, false, Head::Fixed,
     {"FFT cleaned", "FFT stuff", "FFT stuff", "FFT stuff"}},
    {37, &M::save_fft_sweep_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {36}, 100, false, Head::Fixed,
     {"FFT sweep"}},
    {38, &M::save_fft_zero_crossings_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {77}, 1, false, Head::Fixed,
     {"FFT zero crossings"}},
    {39, &M::save_fft_zero_crossings_manual_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {139}, 1, false,
     Head::Fixed, {"FFT zero crossings manual"}},
    {40, &M::save_vesba_val, Cond::Mirror, TextTable::Kind::Scaled, 2, {28, 65}, k4096, false, Head::Fixed,
     {"VeSBA", "VeSBA smoothed"}},
    {41, &M::save_anim_g_val, Cond::Mirror, TextTable::Kind::Scaled, 2, {47, 66}, k4096, false, Head::Fixed,
     {"VeSBA+", "VeSBA+ smoothed"}},
    {42, &M::save_odba_val, Cond::Mirror, TextTable::Kind::Scaled, 2, {57, 128}, k4096, false, Head::Fixed,
     {"ODBA", "ODBA Sm"}},
    {43, &M::save_dynamic_accel_x_val, Cond::Mirror, TextTable::Kind::Scaled, 3, {29, 30, 31}, k4096, false,
     Head::Fixed, {"Dyn AccX", "Dyn AccY", "Dyn AccZ"}},
    {44, &M::save_smoothed_pressure_val, Cond::Mirror, TextTable::Kind::SmoothedPressure, 1, {32}, kP, false,
     Head::SmoothedPressure, {}},
    {45, &M::save_smoothed_pressure_val, Cond::DualPressure, TextTable::Kind::Scaled, 2, {174, 177}, kP, false,
     Head::DualSmoothed, {}},
    {46, &M::save_altitude_smoothed_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {33}, 100, false, Head::Fixed,
     {"Altitude smth"}},
    {47, &M::save_pressure_changed_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {34}, kP, false, Head::Fixed,
     {"Pressure change"}},
    {48, &M::save_altitude_changed_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {35}, 100, false, Head::Fixed,
     {"Altitude change"}},
    {49, &M::save_median_pressure_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {52}, kP, false, Head::Fixed,
     {"Median pressure"}},
    {50, &M::save_median_mag_x_val, Cond::Mirror, TextTable::Kind::Scaled, 3, {53, 54, 55}, k4096, true,
     Head::Fixed, {"Median Mag X", "Median Mag Y", "Median Mag Z"}},
    {51, &M::save_accel_x_sub_mean_val, Cond::Mirror, TextTable::Kind::Scaled, 3, {41, 42, 43}, k4096, false,
     Head::Fixed, {"accx_submean", "accy_submean", "accz_submean"}},
    {52, &M::save_gps_long_lat_alt_val, Cond::GpsFull, TextTable::Kind::GpsFull, 6, {19, 79, 80, 81, 154, 157},
     1, false, Head::Fixed,
     {"GPS fix present", "GPS fix number cont", "GPS Longitude", "GPS Latitude", "GPS Altitude",
      "GPS velocity m/s", "GPS ground speed m/s"}},
    {52, &M::save_gps_long_lat_alt_val, Cond::GpsSingle, TextTable::Kind::GpsSingle, 5, {10, 18, 79, 80, 81}, 1,
     false, Head::Fixed, {"GPS Longitude", "GPS Latitude", "GPS Altitude"}},
    {53, &M::save_norm_mag_val, Cond::Mirror, TextTable::Kind::Scaled, 3, {73, 74, 75}, k4096, false, Head::Fixed,
     {"Norm Mag X", "Norm Mag Y", "Norm Mag Z"}},
    {54, &M::save_fly_accel_val, Cond::Mirror, TextTable::Kind::Scaled, 6, {90, 91, 92, 93, 94, 95}, k4096, false,
     Head::Fixed, {"Fly1 Acc X", "Fly1 Acc Y", "Fly1 Acc Z", "Fly2 Acc X", "Fly2 Acc Y", "Fly2 Acc Z"}},
    {55, &M::save_fly_accel_s_val, Cond::Mirror, TextTable::Kind::Scaled, 6, {102, 103, 104, 105, 106, 107}, k4096,
     false, Head::Fixed,
     {"Fly1 Acc Xs", "Fly1 Acc Ys", "Fly1 Acc Zs", "Fly2 Acc Xs", "Fly2 Acc Ys", "Fly2 Acc Zs"}},
    {56, &M::save_mag_smoothed_val, Cond::Mirror, TextTable::Kind::Scaled, 3, {108, 109, 110}, k4096, false,
     Head::Fixed, {"Mag X smoothed", "Mag Y smoothed", "Mag Z smoothed"}},
    {57, &M::save_AAV_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {114}, k4096, false, Head::Fixed, {"AAV"}},
    {58, &M::save_bitwise_val, Cond::Mirror, TextTable::Kind::Bitwise, 1, {161}, 1, false, Head::Bitwise, {}},
    {59, &M::save_smooth_vedba_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {111}, k4096, false, Head::Fixed,
     {"VeDBA smoothed"}},
    {60, &M::save_PAM_val, Cond::Mirror, TextTable::Kind::Scaled, 2, {162, 170}, k4096, false, Head::Fixed,
     {"PPAM", "PPAM smoothed"}},
    {61, &M::save_mag_spd_val, Cond::Mirror, TextTable::Kind::Scaled, 3, {120, 121, 122}, k4096, false, Head::Fixed,
     {"Speed Mag X", "Speed Mag Y", "Speed Mag Z"}},
    {62, &M::save_mag_spd_vecsum_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {123}, k4096, false, Head::Fixed,
     {"Speed Mag Vec_Sum"}},
    {63, &M::save_spd_mag_vecsum_smooth_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {124}, k4096, false,
     Head::Fixed, {"Speed Mag Vec_Sum Smoothed"}},
    {64, &M::save_mag_heading_val, Cond::Mirror, TextTable::Kind::Scaled, 2, {133, 69}, k4096, false, Head::Fixed,
     {"Mag heading", "Mag heading smoothed"}},
    {65, &M::save_mag_vec_sum_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {137}, k4096, false, Head::Fixed,
     {"Mag vec-sum"}},
    {66, &M::save_mag_vec_sum_smooth_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {138}, k4096, false,
     Head::Fixed, {"Mag vec-sum smooth"}},
    {67, &M::save_pitch_val, Cond::Mirror, TextTable::Kind::Scaled, 4, {140, 67, 61, 68}, 500, false, Head::Fixed,
     {"Pitch angle", "Pitch smoothed angle", "Roll angle", "Roll smoothed angle"}},
    {68, &M::save_analogue_sm_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {141}, 1, false, Head::Fixed,
     {"Analogue smoothed"}},
    {69, &M::save_activity_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {146}, k4096, false, Head::Fixed,
     {"Activity"}},
    {70, &M::save_exp_bldr_marked_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {87}, 1, false, Head::Fixed,
     {"Marked event"}},
    {71, &M::save_cumulative_heading_val, Cond::Mirror, TextTable::Kind::Scaled, 1, {71}, k4096, false, Head::Fixed,
     {"Cumulative heading"}},
    {72, &M::save_DR_LLA_val, Cond::Mirror, TextTable::Kind::DeadReckoning, 0, {}, 1, false, Head::Fixed,
     {"DR Long", "DR Lat", "DR Alt"}},
    {73, &M::save_differentials_val, Cond::Mirror, TextTable::Kind::Differentials, 0, {}, 1, false,
     Head::Differentials, {}},
};

// Decides once which columns the table has; write_row then follows that list without testing the
// choices again. The store and the inputs named in the setup are read for each row, so they have
// to outlive this object.
TextTable::TextTable(const TextTableSetup& setup) : s_(setup) {
    bool bookmark_cells_planned = false;
    auto plan_bookmark_cells = [&] {
        // Called before each entry beyond row 3 but adds the column once. This puts the bookmark
        // cells right after the numbering columns, even when none of those was chosen.
        if (!s_.bookmark_master || bookmark_cells_planned) return;
        bookmark_cells_planned = true;
        Column c;
        c.kind = Kind::BookmarkCells;
        // The number of headings depends on short_layout in the same way as the cells in
        // write_row, one or two.
        c.headers = {"Category"};
        if (!s_.short_layout) c.headers.emplace_back("Bookmark number");
        cols_.push_back(std::move(c));
    };
    for (const ColumnRow& row_def : kColumnRows) {
        if (row_def.row > 3) plan_bookmark_cells();
        // In a bookmark table the category column stands where the behaviour columns would be.
        if (s_.bookmark_master && row_def.row == 4) continue;
        // Leaving the loop here, instead of skipping the entry, relies on row numbers that do not
        // fall from one entry to the next. An entry below 28 placed further down would be lost
        // whenever the extended choice is off.
        if (row_def.row >= 28 && !s_.extended) break;
        // The master table has no bookmark category and no fly-wire copies.
        if (s_.master && (row_def.row == 5 || row_def.row == 9)) continue;
        const SaveInputs& in = *s_.in;
        bool on = row_def.mirror == nullptr || (*s_.mirrors).*(row_def.mirror) != 0;
        switch (row_def.cond) {
            case Cond::Mirror: break;
            case Cond::Behaviour: on = on && s_.extended && s_.multisession; break;
            case Cond::BehaviourBookmarks: on = on && !s_.multisession && in.bookmarks_populate_behaviour; break;
            // Assigned, not combined with `on`, because this entry has no choice and depends on
            // the loaded file alone.
            case Cond::RawIdent: on = in.raw_type == 5 || in.raw_type == 6; break;
            case Cond::FlyCopies: on = on && in.new_flywire_2; break;
            case Cond::DualPressure: on = on && in.dual_keller; break;
            // This condition and the next are opposites, so at most one of the two GPS forms is
            // planned.
            case Cond::GpsFull: on = on && !in.gps_save_single_instance; break;
            case Cond::GpsSingle: on = on && in.gps_save_single_instance; break;
        }
        if (on) plan(row_def);
    }
    plan_bookmark_cells();
    // The columns whose cells carry milliseconds or a smoothed pressure put the whole table in
    // fixed notation, so that a column reads the same in its first row as in every other.
    for (const Column& c : cols_)
        if (c.kind == Kind::DateTime || c.kind == Kind::TimeMs || c.kind == Kind::SmoothedPressure) fixed_ = true;
}

// Makes one Column from a table entry and appends it. The channels are looked up here once, and
// write_row then just indexes them by sample.
void TextTable::plan(const ColumnRow& row_def) {
    const SaveInputs& in = *s_.in;
    Column c;
    c.kind = row_def.kind;
    c.n = row_def.n;
    c.divisor = row_def.div;
    for (int k = 0; k < row_def.n && k < 6; ++k) c.ch[static_cast<std::size_t>(k)] = s_.store->channel(row_def.ch[static_cast<std::size_t>(k)]);
    // The offsets are in stored counts and come off before the division: with an offset of 96, a
    // stored 4192 gives (4192 - 96) / 4096 = 1.
    if (row_def.mag_off) c.offset = {in.magxoff, in.magyoff, in.magzoff, 0, 0, 0};
    const std::string ps = safe_cell_text(in.pressure_string);
    switch (row_def.head) {
        case Head::Fixed:
            for (const char* h : row_def.h)
                if (h != nullptr) c.headers.emplace_back(h);
            break;
        case Head::Pressure: c.headers = {ps}; break;
        case Head::DualPressure: c.headers = {"(2) " + ps, "Pressure diff bar (P1-P2)"}; break;
        case Head::DualSmoothed: c.headers = {"(2) " + ps + " sm", "Pressure diff (P1-P2) sm"}; break;
        case Head::SmoothedPressure: c.headers = {in.keller ? "Smth " + ps + " sm" : std::string("Smth Press")}; break;
        case Head::AccSmVecSum:
            // With this setting on, write_row puts channel 143 into the first cell instead of the
            // vector sum, and the heading changes with it. The second cell comes from the vector
            // sum either way.
            c.headers = {in.vecsum_force_power_cb_val ? "Acc smoothed vec_sum work done" : "Accel smoothed vectorial sum",
                         "Accel smoothed vectorial sum+"};
            break;
        case Head::Behaviour:
            // write_row writes ten cells for this kind, so headings and cells line up when there
            // are ten names.
            for (const std::string& b : in.behaviour_names) c.headers.push_back(safe_cell_text(b));
            break;
        case Head::Bitwise:
            // Headings count from 1 and bits from 0: "Bitwise 1" belongs to bit 0, the first cell
            // write_row puts out.
            for (int b = 0; b < 16; ++b)
                c.headers.push_back("Bitwise " + std::to_string(b + 1) + " " +
                                    safe_cell_text(in.bitwise_labels[static_cast<std::size_t>(b)]));
            break;
        case Head::Differentials:
            for (const std::string& d : in.differential_names) c.headers.push_back("Diff_" + safe_cell_text(d));
            break;
    }
    // Both adjustments replace or cut finished headings, so they have to come after the switch.
    if (s_.master) master_headers(row_def.row, c.headers);
    if (s_.bookmark_master && s_.short_layout) shorten_for_bookmarks(row_def.row, c);
    cols_.push_back(std::move(c));
}

// Cuts a planned column down for the short bookmark layout. Count, channels and headings must
// change together, because write_row follows the kind and n while the header line follows the
// texts.
void TextTable::shorten_for_bookmarks(int row, Column& c) const {
    switch (row) {
        case 40:
        case 41:
        case 42:
        case 64:
            // The raw value only, without its smoothed copy.
            c.n = 1;
            // The raw channel comes first in these entries, so cutting count and headings to 1
            // keeps a matching pair: row 64 keeps channel 133 and "Mag heading".
            c.headers.resize(1);
            break;
        case 67:
            // Pitch and roll are first and third in the full entry, so the list is rebuilt instead
            // of cut. The divisor of 500 stays: a stored 22500 is written as 45.
            c.ch = {s_.store->channel(140), s_.store->channel(61)};
            c.n = 2;
            c.headers = {"Pitch angle", "Roll angle"};
            break;
        case 52:
            // The single-instance form already writes nothing but the position and passes through
            // unchanged.
            if (c.kind == Kind::GpsFull) {
                // A kind of its own is needed because the channels move up: longitude is ch[0]
                // here but ch[1] in the full form.
                c.kind = Kind::GpsPosition;
                c.ch = {s_.store->channel(79), s_.store->channel(80), s_.store->channel(81)};
                c.n = 3;
                c.headers = {"GPS Longitude", "GPS Latitude", "GPS Altitude"};
            }
            break;
        default: break;
    }
}

// Replaces headings for the master table. Channels, scale and cells stay as planned, so each
// replacement has to hold as many texts as the list it replaces.
void TextTable::master_headers(int row, std::vector<std::string>& h) const {
    const SaveInputs& in = *s_.in;
    const std::string ps = safe_cell_text(in.pressure_string);
    switch (row) {
        case 2: h = {"Total Event no."}; break;
        case 3: h = {"Event no."}; break;
        case 12: h = {in.keller ? ps : std::string("Pressure hbar")}; break;
        case 13: h = {"(2) " + ps, "Pressure diff (P1-P2) bar"}; break;
        case 30:
            // The size test guards the access to the second text. The first keeps the wording that
            // plan chose from the work-done setting.
            if (h.size() == 2) h[1] = "Acc smoothed vectorial sum+";
            break;
        case 44: h = {in.keller ? "Smth " + ps : std::string("Pressure sm")}; break;
        case 45: h = {"(2) Pressure sm", "Pressure diff (P1-P2) sm"}; break;
        default: break;
    }
}

// Gives the texts in the order write_header puts them out, one entry per heading and not per
// planned column.
std::vector<std::string> TextTable::headers() const {
    std::vector<std::string> all;
    for (const Column& c : cols_) all.insert(all.end(), c.headers.begin(), c.headers.end());
    return all;
}

void TextTable::write_header(TableWriter& w) const {
    for (const Column& c : cols_)
        for (const std::string& h : c.headers) w.cell_text(h);
    w.end_line();
}

namespace {
// Takes day, month and year from channels 17, 58 and 59, so 3 July 2016 becomes 03/07/2016. No tab
// is written, which lets the date stand alone or begin a Date-Time cell; the caller closes the
// cell.
void put_date(TableWriter& w, const ChannelStore& s, std::int64_t i) {
    w.put_int_width(s.at(17, i), 2);
    w.put_char('/');
    w.put_int_width(s.at(58, i), 2);
    w.put_char('/');
    w.put_int_width(s.at(59, i), 4);
}
// Hours, minutes and seconds are in channels 12, 11 and 10, in that order. As with the date, the
// caller closes the cell.
void put_time(TableWriter& w, const ChannelStore& s, std::int64_t i) {
    w.put_int_width(s.at(12, i), 2);
    w.put_char(':');
    w.put_int_width(s.at(11, i), 2);
    w.put_char(':');
    w.put_int_width(s.at(10, i), 2);
}
void put_time_ms(TableWriter& w, const ChannelStore& s, std::int64_t i) {
    put_time(w, s, i);
    w.put_char('.');
    // The padding matters after the point: 45 thousandths have to read .045 and not .45.
    w.put_int_width(s.at(40, i), 3);
}
// Reads an input array that may be empty or shorter than the table and gives zero outside it. The
// sign is tested before the cast to unsigned, so a negative index gives zero too.
template <class T>
T entry_or_zero(std::span<const T> a, std::int64_t k) {
    return k >= 0 && static_cast<std::uint64_t>(k) < a.size() ? a[static_cast<std::size_t>(k)] : T{};
}
}  // namespace

// Loads the second of sample `previous`, the last one already written, and so belongs before the
// first write_row. Without it the first row would count as a new second: if both samples fall in
// second 30, the position could be written twice for it. `previous` must be a valid index into the
// loaded channels. A table without the single-instance GPS column keeps no such memory, and the
// call changes nothing.
void TextTable::continue_after(std::int64_t previous) {
    for (const Column& c : cols_) {
        if (c.kind != Kind::GpsSingle) continue;
        prev_second_ = c.ch[0][previous];
        have_prev_second_ = true;
    }
}

// Writes the cells of one sample and ends the line. `i` counts within the loaded channels; s_.o is
// added where a number or an array runs over the whole file. Where optional input is too short,
// filler cells are still written, so that the columns after them stay in place.
void TextTable::write_row(TableWriter& w, std::int64_t i) {
    const ChannelStore& s = *s_.store;
    const SaveInputs& in = *s_.in;
    for (const Column& c : cols_) {
        switch (c.kind) {
            case Kind::Counter: w.cell_int(s_.counter); break;
            // With s_.o = 1000 the first row gets 1001 here and 1 as its local number.
            case Kind::TotalNo: w.cell_int(s_.o + i + 1); break;
            case Kind::LocalNo: w.cell_int(i + 1); break;
            case Kind::Behaviour:
                // These values come from the settings and not from the sample, so `i` plays no
                // part in them.
                for (std::size_t k = 0; k < 10; ++k)
                    w.cell_int(static_cast<std::int64_t>(in.behaviour_selected[k]) *
                               parse_int_or(in.behaviour_multipliers[k], 0));
                break;
            case Kind::IntChannels:
                for (int k = 0; k < c.n; ++k) w.cell_int(c.ch[static_cast<std::size_t>(k)][i]);
                break;
            case Kind::FileName: w.cell_text(s_.file_name_cell); break;
            case Kind::RawIdent: {
                // A sample outside the array gets index 0 and with it the first name. An index
                // outside the list of names gives an empty cell, which still keeps the column.
                std::int64_t idx = entry_or_zero(in.raw_ident_array, s_.o + i);
                const auto& names = in.merged_raw_file_filename_strings;
                w.cell_text(idx >= 0 && static_cast<std::uint64_t>(idx) < names.size()
                                ? std::string_view(names[static_cast<std::size_t>(idx)])
                                : std::string_view());
                break;
            }
            case Kind::Scaled:
                for (int k = 0; k < c.n; ++k) {
                    const auto kk = static_cast<std::size_t>(k);
                    real(w, (static_cast<double>(c.ch[kk][i]) - c.offset[kk]) / c.divisor);
                }
                break;
            case Kind::FlyCopies: {
                // The copies hold x, y and z of each sample side by side: sample 2 uses entries 6,
                // 7 and 8, so 9 entries are needed. If either copy is shorter, all six cells
                // become 0.
                const std::uint64_t need = static_cast<std::uint64_t>(3 * i + 3);
                if (in.flywire1_copy_save.size() >= need && in.flywire2_copy_save.size() >= need) {
                    for (int k = 0; k < 3; ++k) real(w, in.flywire1_copy_save[static_cast<std::size_t>(3 * i + k)]);
                    for (int k = 0; k < 3; ++k) real(w, in.flywire2_copy_save[static_cast<std::size_t>(3 * i + k)]);
                } else {
                    for (int k = 0; k < 6; ++k) w.cell_text("0");
                }
                break;
            }
            case Kind::DateTime:
                put_date(w, s, i);
                w.put_char(' ');
                put_time_ms(w, s, i);
                w.tab();
                break;
            case Kind::Date:
                put_date(w, s, i);
                w.tab();
                break;
            case Kind::SepDMY:
                w.cell_2d(s.at(17, i));
                w.cell_2d(s.at(58, i));
                // Unlike cell_2d, put_int_width writes no tab, so the cell is closed by hand.
                w.put_int_width(s.at(59, i), 4);
                w.tab();
                break;
            case Kind::Time:
                put_time(w, s, i);
                w.tab();
                break;
            case Kind::TimeMs:
                put_time_ms(w, s, i);
                w.tab();
                break;
            case Kind::TwoDigit:
                for (int k = 0; k < c.n; ++k) w.cell_2d(c.ch[static_cast<std::size_t>(k)][i]);
                break;
            // Full scale of 4096 counts is 6.6 volts, so a stored 2048 gives 3.3.
            case Kind::Battery: real(w, static_cast<double>(c.ch[0][i]) / 4096.0 * 6.6); break;
            case Kind::AccVecSum: {
                double a0 = c.ch[0][i] / 4096.0, a1 = c.ch[1][i] / 4096.0, a2 = c.ch[2][i] / 4096.0;
                double v = std::sqrt(a0 * a0 + a1 * a1 + a2 * a2);
                real(w, v);
                // Folds values below 1 upward, so that the cell shows the distance from 1 in
                // either direction as an excess: 0.8 gives 1.2, and 1.2 stays 1.2.
                real(w, v >= 1.0 ? v : 2.0 - v);
                break;
            }
            case Kind::AccSmVecSum: {
                double a0 = c.ch[0][i] / 4096.0, a1 = c.ch[1][i] / 4096.0, a2 = c.ch[2][i] / 4096.0;
                double vs = std::sqrt(a0 * a0 + a1 * a1 + a2 * a2);
                // The setting changes the first cell alone; the folded value below is still made
                // from the vector sum of the smoothed axes.
                real(w, in.vecsum_force_power_cb_val ? c.ch[3][i] / 4096.0 : vs);
                real(w, vs >= 1.0 ? vs : 2.0 - vs);
                break;
            }
            case Kind::TurningPoints:
                // Written as 0 or 1 whatever nonzero value the array holds. A sample beyond any of
                // these three arrays gets 0 in that cell.
                w.cell_int(entry_or_zero(in.turning_points_detected, i) != 0 ? 1 : 0);
                real(w, entry_or_zero(in.turning_points, i));
                real(w, entry_or_zero(in.turning_points_detected_angle, i));
                break;
            case Kind::SmoothedPressure:
                real(w, c.ch[0][i] / c.divisor);
                break;
            case Kind::GpsFull:
                w.cell_int(c.ch[0][i] > 0 ? 1 : 0);
                // This array starts at whole-file sample gps_full_sync_first, so that start is
                // taken off the whole-file index. With s_.o = 1000, i = 5 and a start of 1002 the
                // entry is 3; a sample before the start gives a negative index and so 0.
                w.cell_int(entry_or_zero(in.gps_full_sync_gps_number, s_.o + i - in.gps_full_sync_first));
                // Longitude and latitude are stored in ten-millionths of a degree: 515000000 gives
                // 51.5. Altitude and the two speeds use the 4096 scale.
                real(w, c.ch[1][i] / 10000000.0, 8);
                real(w, c.ch[2][i] / 10000000.0, 8);
                real(w, c.ch[3][i] / 4096.0, 8);
                real(w, c.ch[4][i] / 4096.0, 4);
                real(w, c.ch[5][i] / 4096.0, 4);
                break;
            case Kind::GpsPosition:
                real(w, c.ch[0][i] / 10000000.0, 8);
                real(w, c.ch[1][i] / 10000000.0, 8);
                real(w, c.ch[2][i] / 4096.0, 8);
                break;
            case Kind::BookmarkCells:
                w.cell_text(s_.category_cell);
                if (!s_.short_layout) w.cell_int(s_.bookmark_number);
                break;
            case Kind::GpsSingle: {
                const std::int32_t second = c.ch[0][i];
                // The position appears at most once per run of rows with the same second. For
                // seconds 30, 30, 31 the first and third rows qualify, the first because nothing
                // came before it or the remembered second differed.
                const bool new_second = !have_prev_second_ || second != prev_second_;
                // Remembered before channel 18 is tested, so the first row of a second uses it up:
                // if that row does not hold 4095, the later rows of the same second get NA as
                // well.
                prev_second_ = second;
                have_prev_second_ = true;
                if (new_second && c.ch[1][i] == 4095) {
                    real(w, c.ch[2][i] / 10000000.0, 8);
                    real(w, c.ch[3][i] / 10000000.0, 8);
                    real(w, c.ch[4][i] / 4096.0, 8);
                } else {
                    w.cell_text("NA");
                    w.cell_text("NA");
                    w.cell_text("NA");
                }
                break;
            }
            case Kind::Bitwise: {
                // Made unsigned so that the shift brings in zeros for a negative value too. The
                // lowest bit comes first: 5 gives 1, 0, 1 and then zeros.
                const std::uint32_t bits = static_cast<std::uint32_t>(c.ch[0][i]);
                for (int b = 0; b < 16; ++b) w.cell_int((bits >> b) & 1u);
                break;
            }
            case Kind::DeadReckoning:
                // The array holds four entries per sample, of which the first three are written:
                // sample 2 uses entries 8, 9 and 10.
                for (int k = 0; k < 3; ++k) real(w, entry_or_zero(in.new_3d_dr_array_export, 4 * i + k), 16);
                break;
            case Kind::Differentials:
                for (std::size_t d = 0; d < in.differential_names.size(); ++d) {
                    // The loop runs over the names, as the headings do, so a missing or short
                    // plane gives 0 and the number of cells still matches.
                    float v = d < in.differential_planes.size() ? entry_or_zero(in.differential_planes[d], i) : 0.0f;
                    real(w, v);
                }
                break;
        }
    }
    // Each cell has already written its own tab, so a row ends with a tab followed by the line
    // end, just like the header line.
    w.end_line();
}

}  // namespace vekt
