// The header pass: dispatch by file kind, shared helpers and the end of the pass.
#include "input/header_analysis.h"

#include <charconv>
#include <filesystem>
#include <new>

#include "ui/control_access.h"
#include "input/header_internal.h"
#include "input/keller_range.h"
#include "input/sector_geometry.h"
#include "store/split_state.h"

namespace vekt {

namespace header {

std::string to_text(std::int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

void Context::progress(std::int64_t n) { wb.controls.set_text("textBox4", to_text(n)); }

bool allocate_planes(Context& cx, std::int64_t n, std::uint8_t month_fill, std::uint8_t year_fill, bool filled_later) {
    ChannelStore& store = cx.wb.store;
    try {
        if (filled_later) {
            store.day_counter_info.allocate_uninitialised(n);
        } else {
            store.day_counter_info.allocate(n, month_fill, year_fill);
        }
    } catch (const std::bad_alloc&) {
        store.day_counter_info.release();
        cx.fail("Please lower the number of events you are trying to load. Memory allocation error:  day counter");
        return false;
    }
    try {
        allocate_zeroed(store.marked_events_global, n);
    } catch (const std::bad_alloc&) {
        store.day_counter_info.release();
        store.marked_events_global.clear();
        cx.fail("Please lower the number of events you are trying to load. Memory allocation error:  marked_events_global");
        return false;
    }
    return true;
}

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int month_length(int month, int year) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 31;
    return month == 2 && leap_year(year) ? 29 : days[month - 1];
}

void PlaneClock::next_day() {
    ++day;
    if (keeps_calendar && day > month_length(month, year)) {
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
}

void PlaneClock::next_minute() {
    if (++minute < 60) return;
    minute = 0;
    if (++hour < 24) return;
    hour = 0;
    next_day();
}

}  // namespace header

namespace {

// Layouts whose slow sensors the decoders interpolate.
bool interpolated_layout(const LayoutFlags& f) {
    if (f.orv_file) return !f.orvena2 || (!f.orvena20_865Hz && !f.orvena20_acc_1000Hz);
    return f.calc_pressure_mag_on_load || f.calc_mini_pressure_on_load || f.graphene_bendy_sensor ||
           f.structure_type_SAU || f.ksa_file || f.pebble_acc_mag_temp_pressure_40130404 || f.new_flywire_2;
}

}  // namespace

int sector_samples(const LayoutFlags& flags) { return sector_geometry(sector_kind(flags)).samples; }

int sector_tick_offset(const LayoutFlags& flags, int k) {
    const SectorGeometry& g = sector_geometry(sector_kind(flags));
    if (k < 0 || k >= g.samples) return -1;
    return g.tick[static_cast<std::size_t>(k)];
}

double range_code_to_g(const std::string& code, bool sixteen_bit) {
    struct Row {
        const char* code;
        double twelve_bit, sixteen_bit;
    };
    static constexpr Row rows[] = {
        {"02", 0.001, 0.000061}, {"04", 0.002, 0.000122}, {"08", 0.004, 0.000244}, {"16", 0.012, 0.000732}};
    for (const Row& r : rows) {
        if (code == r.code) return sixteen_bit ? r.sixteen_bit : r.twelve_bit;
    }
    return 0;
}

GpsFix decode_gps_fix_record(const std::uint8_t* r) {
    auto digit = [r](int i) { return static_cast<int>(r[i]) - '0'; };
    auto number = [&](int from, int n) {
        int v = 0;
        for (int i = 0; i < n; ++i) v = v * 10 + digit(from + i);
        return v;
    };
    GpsFix fix;
    const int hours = number(0, 2), minutes = number(2, 2), seconds = number(4, 2);
    fix.accum_time = hours * 3600 + minutes * 60 + seconds;
    const double lat_min = number(11, 2) + number(13, 4) / 10000.0;
    fix.latitude = number(9, 2) + lat_min / 60.0;
    if (r[17] == 'S') fix.latitude = -fix.latitude;
    const double lon_min = number(21, 2) + number(23, 4) / 10000.0;
    fix.longitude = number(18, 3) + lon_min / 60.0;
    if (r[27] == 'W') fix.longitude = -fix.longitude;
    fix.height = number(30, 4) + digit(34) / 10.0;
    return fix;
}

void analyse_textfile(Workbench& wb) {
    InputState& in = wb.input;
    LayoutFlags& f = in.flags;
    ControlModel& c = wb.controls;
    f.dud_file = f.acc_mag_32gb = f.acc = f.mag = f.tmp = f.prs = f.anlg = false;
    f.gps_transfer = f.gps = f.mag_speed_sensor = f.structure_type_SAU = f.inputcorrect = false;
    in.byte_length = 5;
    in.samples_per_sector = 0;
    in.structure_code.clear();
    in.rejection_reason.clear();
    in.do_not_calc_heading = false;
    // The 18-second clock belongs to comma files only; their pass ticks the box again.
    set_checked_if(c, "load_goose_ECG_data", false);
    in.total_samples = 0;
    in.freq_ctr = 0;
    in.hours_est = 0;
    in.start_date_known = false;
    in.audio_trigger_samples.clear();
    in.non_data_units.clear();
    in.gps_fixes.clear();
    in.command_string_actual.clear();
    in.command_string_actual_special.clear();
    // The planes of the previous file go; their memory is reused when the new file fits in it.
    wb.store.day_counter_info.clear();
    wb.store.marked_events_global.clear();
    wb.whole = WholeFileArrays{};  // the flags and cascade nodes of the previous file
    c.set_text("textBox4", "0");

    const std::string path = c.text("textBox2");
    MappedFile file;
    if (!file.open(path)) {
        wb.input.rejection_reason = unable_to_open_message;
        return;
    }
    header::Context cx{wb, file, std::filesystem::path(path).filename().string()};

    try {
        if (f.col_file) {
            header::analyse_column_text(cx);
        } else if (f.lidar) {
            header::analyse_lidar(cx);
        } else if (f.csv) {
            header::analyse_comma_text(cx);
        } else if (f.finger_acc) {
            header::analyse_hex_text(cx);
        } else if (f.raw || f.rawpartial) {
            header::analyse_raw(cx);
        } else if (f.vekt_file) {
            header::analyse_vekt(cx);
        } else if (f.orv_file) {
            header::analyse_orv(cx);
        } else if (f.ksa_file) {
            f.kitchen_sink = true;
            header::analyse_ksa(cx);
        } else if (f.old) {
            cx.count = in.old_issue_samples;
        } else if (f.cap_file || f.cat_file) {
            header::analyse_cap_cat(cx);
        } else {
            header::analyse_logger_text(cx);
        }
    } catch (const std::bad_alloc&) {
        // A file whose counts need more memory than there is: report it and keep running.
        wb.store.day_counter_info.release();
        wb.store.marked_events_global = {};
        in.col_store = {};
        in.lidar = LidarData{};
        cx.fail("Please lower the number of events you are trying to load. Memory allocation error:  memblock - real QM data");
    }
    if (cx.failed) cx.count = 0;
    in.total_samples = cx.count;
    c.set_text("textBox4", header::to_text(cx.count));
    if (!f.col_file && !f.lidar && !f.csv) {
        in.hours_est = in.freq_ctr > 0 ? static_cast<double>(cx.count) / in.freq_ctr / 3600.0 : 0.0;
        const std::int64_t split = std::max<std::int64_t>(1, parse_int_or(c.text("eventsperfile"), 1000000));
        c.set_text("xfiles", header::to_text(count_split_lengths(cx.count, split)));
    }
    if (f.keller) {
        wb.shell.pressure_string = "Pressure bar";
        if (cx.count > 0) ask_keller_depth_choice(wb);
    }
    if (!f.col_file && cx.count > 0) c.set_enabled("convertnow", true);
    if (interpolated_layout(f)) c.set_visible("interpolate_cb", true);
    if (in.gps_data_preloaded) f.gps = true;
}

}  // namespace vekt
