// The header pass as the file-selection step runs it: clears the facts of the previous file,
// runs the reader of the chosen kind, and shows what it found.
#include <algorithm>
#include <filesystem>
#include <new>

#include "app/header_pass.h"
#include "app/workbench.h"
#include "controls/control_access.h"
#include "controls/control_edits.h"
#include "input/file_families.h"
#include "input/header_analysis.h"
#include "input/header_internal.h"
#include "app/keller_range.h"
#include "store/split_state.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// Layouts whose slow sensors the decoders interpolate.
bool interpolated_layout(const LayoutFlags& f) {
    if (f.orv_file) return !f.orvena2 || (!f.orvena20_865Hz && !f.orvena20_acc_1000Hz);
    return f.calc_pressure_mag_on_load || f.calc_mini_pressure_on_load || f.graphene_bendy_sensor ||
           f.structure_type_SAU || f.ksa_file || f.pebble_acc_mag_temp_pressure_40130404 || f.new_flywire_2;
}

}  // namespace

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
    in.pressure_in_bar = false;
    in.do_not_calc_heading = false;
    // The 18-second clock belongs to comma files only; their pass ticks the box again.
    set_checked_if(c, ctl::load_goose_ECG_data, false);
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
    wb.store.clear_time_planes();
    wb.store.marked_events_global.clear();
    wb.whole = WholeFileArrays{};  // the flags and cascade nodes of the previous file
    c.set_text(ctl::textBox4, "0");

    const std::string path = c.text(ctl::textBox2);
    MappedFile file;
    if (!file.open(path)) {
        wb.input.rejection_reason = unable_to_open_message;
        return;
    }
    ControlEdits shows;
    header::Context cx{in, shows, wb.store, wb.split, wb.prompts(), wb.platform.console, file,
                       std::filesystem::path(path).filename().string(), path};
    cx.rate_box = parse_int_or(c.text(ctl::freq_det_val), 1);
    cx.on_progress = [&c](std::int64_t n) { c.set_text(ctl::textBox4, header::to_text(n)); };

    try {
        const FileFamily* family = family_of(f);
        if (family != nullptr) family->analyse(cx);
        else header::analyse_logger_text(cx);
    } catch (const std::bad_alloc&) {
        // A file whose counts need more memory than there is: report it and keep running.
        wb.store.release_time_planes();
        wb.store.marked_events_global = {};
        in.col_store = {};
        in.lidar = LidarData{};
        cx.fail("Please lower the number of events you are trying to load. Memory allocation error:  memblock - real QM data");
    }
    apply_control_edits(c, shows);
    if (cx.failed) cx.count = 0;
    in.total_samples = cx.count;
    c.set_text(ctl::textBox4, header::to_text(cx.count));
    if (!f.col_file && !f.lidar && !f.csv) {
        in.hours_est = in.freq_ctr > 0 ? static_cast<double>(cx.count) / in.freq_ctr / 3600.0 : 0.0;
        const std::int64_t split = std::max<std::int64_t>(1, parse_int_or(c.text(ctl::eventsperfile), 1000000));
        c.set_text(ctl::xfiles, header::to_text(count_split_lengths(cx.count, split)));
    }
    if (f.keller) in.pressure_in_bar = true;
    if (in.pressure_in_bar) wb.shell.pressure_string = "Pressure bar";
    if (f.keller && cx.count > 0) ask_keller_depth_choice(wb);
    if (!f.col_file && cx.count > 0) c.set_enabled(ctl::convertnow, true);
    if (interpolated_layout(f)) c.set_visible(ctl::interpolate_cb, true);
    if (in.gps_data_preloaded) f.gps = true;
}

}  // namespace vekt
