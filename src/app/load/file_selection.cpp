// The data-file selection step.
#include "app/load/file_selection.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <utility>
#include <vector>

#include "app/common/pipeline_hooks.h"
#include "app/common/workbench.h"
#include "controls/control_access.h"
#include "app/load/header_pass.h"
#include "input/file_families.h"
#include "input/header_analysis.h"
#include "input/printable_text.h"
#include "platform/paths.h"
#include "controls/control_table.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

constexpr std::array<DialogEntry, 17> entries{{
    {1, "data files (*.dat)", "*.dat", EntryFlag::ByExtension, false},
    {2, "txt files (*.txt)", "*.txt", EntryFlag::None, true},
    {3, "raw files (*.raw)", "*.raw", EntryFlag::ByExtension, true},
    {4, "issue1 files (*.old)", "*.old", EntryFlag::ByExtension, false},
    {5, "cyto files (*.cyt)", "*.cyt", EntryFlag::None, false},
    {6, "Vicon files (*.vic)", "*.vic", EntryFlag::None, false},
    {7, "col file (*.txt)", "*.txt", EntryFlag::ColFile, true},
    {8, "Goose accx csv file (accx ###.csv)", "*.csv", EntryFlag::ByExtension, false},
    {9, "Binatone VeDBA file (*.csv)", "*.csv", EntryFlag::ByExtension, false},
    {10, "EEG files (*.data)", "*.data", EntryFlag::None, false},
    {11, "CAP files (*.cap)", "*.cap", EntryFlag::ByExtension, false},
    {12, "CAT files (*.cat)", "*.cat", EntryFlag::ByExtension, false},
    {13, "SAS files (*.csv)", "*.csv", EntryFlag::ByExtension, true},
    {14, "vekt files (*.vekt)", "*.vekt", EntryFlag::ByExtension, true},
    {15, "orvena files (*.orv)", "*.orv", EntryFlag::ByExtension, true},
    {16, "LAS files(*.ldat)", "*.ldat", EntryFlag::Lidar, true},
    {17, "KSA files (*.ksa)", "*.ksa", EntryFlag::ByExtension, true},
}};

// The dialog takes "Caption (patterns)" entries; captions that do not end in their own pattern
// get it appended so the desktop dialog filters by the right pattern.
std::vector<std::string> dialog_filters() {
    std::vector<std::string> out;
    for (const DialogEntry& e : entries) {
        std::string text(e.text);
        std::string tail = "(" + std::string(e.pattern) + ")";
        if (text.size() < tail.size() || text.compare(text.size() - tail.size(), tail.size(), tail) != 0) {
            text += " " + tail;
        }
        out.push_back(text);
    }
    return out;
}

// The blank panels that hide the pages without meaning for column data, with their places.
struct CoverPanel {
    ControlId name;
    int x, y;
};
constexpr CoverPanel column_covers[] = {
    {ctl::rect_nw, 1, 1},  {ctl::rect_xcorr, 1, 1}, {ctl::rect_pd, 0, 0},  {ctl::rect_sf, 0, 0},    {ctl::rect_lm, 0, 0},
    {ctl::rect_slide, 8, 3}, {ctl::rect_simfft, 6, 6}, {ctl::rect_fftrc, 4, 3}, {ctl::rect_agd, 0, 2}, {ctl::rect_mo, 6, 0},
    {ctl::rect_do, 4, 3},  {ctl::rect_fao, 0, 0},   {ctl::rect_ms, 3, 11}, {ctl::rect_gps, 3, 3},   {ctl::rect_gpsl, 0, 0},
    {ctl::rect_el, 3, 2},  {ctl::rect_en, 5, 2},    {ctl::rect_cl, 3, 2},  {ctl::rect_sl, 6, 0},    {ctl::rect_scr, 3, 0},
    {ctl::rect_sd, 2, 2},  {ctl::rect_gpstort, 2, 0}, {ctl::rect_vv, 10, 6}, {ctl::rect_ffts, 0, 3}, {ctl::rect_fw, 3, 8},
    {ctl::rect_cyto, 0, 2}, {ctl::rect_cm, 3, 2},
};

std::int64_t found_count(const ControlModel& c) {
    const std::string& t = c.text(ctl::textBox4);
    std::int64_t v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return (r.ec == std::errc() && r.ptr == t.data() + t.size()) ? v : 0;
}

void reject_file(Workbench& wb) {
    ControlModel& c = wb.controls;
    c.set_enabled(ctl::convertnow, false);
    // One message: the rejection, with the header pass's reason when it gave one. Names and
    // header bytes come from the file and are escaped before they are shown.
    const std::string reason = std::exchange(wb.input.rejection_reason, {});
    const std::string unopened = std::exchange(wb.input.open_failure, {});
    if (!unopened.empty()) {
        // The file was never read, so nothing is known of its contents: only why it did not open.
        wb.prompts().message(printable_text(unopened), "Data file", MessageIcon::Warning);
    } else if (reason.empty()) {
        wb.prompts().message(incompatible_file_message);
    } else {
        wb.prompts().message(std::string(incompatible_file_message) + "\n" + printable_text(reason), "Data file",
                             MessageIcon::Warning);
    }
    clear_layout_flags(wb.input.flags);
    wb.input.vic_this_time = false;
    c.set_visible(ctl::label393, false);
    c.set_visible(ctl::scale_column_acc_tb, false);
    wb.input.heading_or_magnetometry_present = true;
    c.set_text(ctl::select_file_to_convert_button, "Select data file");
    c.set_enabled(ctl::select_file_to_convert_button, true);
    c.set_enabled(ctl::set_working_directory_button, false);
}

}  // namespace

const std::array<DialogEntry, 17>& data_file_dialog_entries() { return entries; }

std::span<const ControlId> file_choice_buttons() {
    static constexpr ControlId buttons[] = {
        ctl::select_file_to_convert_button,  ctl::quick_select_file_to_convert_button, ctl::select_file_by_type_button_vekt,
        ctl::select_file_by_type_button_txt, ctl::select_file_by_type_button_col,      ctl::select_file_by_type_button_raw,
        ctl::select_file_by_type_button_orv, ctl::select_file_by_type_button_cat,      ctl::select_file_by_type_button_cap,
        ctl::select_file_by_type_button_sas,
    };
    return buttons;
}

std::string data_file_filter_string() {
    std::string s;
    for (const DialogEntry& e : entries) {
        if (!s.empty()) s += '|';
        s += e.text;
        s += '|';
        s += e.pattern;
    }
    return s;
}

void clear_layout_flags(LayoutFlags& flags) { flags = LayoutFlags{}; }

namespace {

// A header pass the user stopped: the choice is undone without the rejection message, and the
// file choice buttons are usable again.
void drop_cancelled_file(Workbench& wb) {
    ControlModel& c = wb.controls;
    const std::string name = wb.input.file_name;
    wb.input.rejection_reason.clear();
    clear_layout_flags(wb.input.flags);
    wb.input.vic_this_time = false;
    c.set_text(ctl::textBox4, "0");
    c.set_enabled(ctl::convertnow, false);
    c.set_visible(ctl::label393, false);
    c.set_visible(ctl::scale_column_acc_tb, false);
    wb.input.heading_or_magnetometry_present = true;
    for (ControlId b : file_choice_buttons()) c.set_enabled(b, true);
    c.set_text(ctl::select_file_to_convert_button, "Select data file");
    c.set_enabled(ctl::set_working_directory_button, false);
    wb.prompts().message("Analysis cancelled: " + name + " was not loaded. Choose a file to start again.",
                         "Data file", MessageIcon::Information);
}

// What follows the header pass of a chosen file; `load_after` for "Quick Select".
void after_header_pass(Workbench& wb, bool cancelled, bool load_after) {
    ControlModel& c = wb.controls;
    InputState& in = wb.input;
    if (cancelled) {
        drop_cancelled_file(wb);
        return;
    }
    const std::int64_t count = found_count(c);
    if (in.flags.dud_file) {
        // Records or sectors, but no recording in them: the selection stays usable and nothing
        // can be loaded from this file.
        clear_layout_flags(in.flags);
        c.set_text(ctl::textBox4, "0");
        c.set_enabled(ctl::convertnow, false);
        c.set_enabled(ctl::select_file_to_convert_button, true);
        c.set_text(ctl::select_file_to_convert_button, "Select file to convert");
        wb.prompts().message(no_qm_data_message);
        return;
    }
    if (count > 0) {
        for (ControlId b : {ctl::load_gps_raw_file, ctl::load_gps_multi_raw_file, ctl::preload_imasen_file_button,
                              ctl::load_dr_gps_raw_file, ctl::preload_elevation_data}) {
            set_control_enabled(c, b, false);
        }
        if (!in.flags.vic) {
            for (ControlId b : file_choice_buttons()) c.set_enabled(b, false);
            c.set_text(ctl::select_file_to_convert_button, "File analysed");
            c.set_enabled(ctl::set_working_directory_button, true);
        }
    }
    if (count < 1) reject_file(wb);
    // The load itself starts from the pipeline, which sees the request on its next pass.
    if (load_after) wb.input.load_requested = count > 0;
}

void select_data_file(Workbench& wb, bool load_after) {
    ControlModel& c = wb.controls;
    InputState& in = wb.input;
    // A new choice starts from clean flags: a flag of the previous file must never pick the reader.
    clear_layout_flags(in.flags);
    in.heading_or_magnetometry_present = true;
    in.vic_this_time = false;
    c.set_text(ctl::textBox4, "0");

    const int entry = std::clamp(in.select_data_file_selection, 1, 17);
    FileChoice choice = wb.platform.files->open_file("Select data file", dialog_filters(), paths::home_folder(), entry - 1);
    if (!choice.accepted || choice.path.empty()) {
        reject_file(wb);
        return;
    }
    // A motion-capture recording goes beside the logger file: it is read by its page, and the
    // file choice stays open for the logger file. One that holds no frames is incompatible.
    {
        std::string ext = std::filesystem::path(choice.path).extension().string();
        for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (ext == ".vic" && wb.loop.hooks.load_motion_capture) {
            std::string why = wb.loop.hooks.load_motion_capture(wb, choice.path);
            if (!why.empty()) {
                in.rejection_reason = std::move(why);
                reject_file(wb);
            }
            return;
        }
    }
    const int chosen = std::clamp(choice.filter_index + 1, 1, 17);
    const DialogEntry& e = entries[static_cast<std::size_t>(chosen - 1)];

    if (e.sets == EntryFlag::ColFile) {
        in.flags.col_file = true;
        c.set_visible(ctl::label393, true);
        c.set_visible(ctl::scale_column_acc_tb, true);
        in.heading_or_magnetometry_present = false;
    } else if (e.sets == EntryFlag::Lidar) {
        in.flags.lidar = true;
        in.heading_or_magnetometry_present = false;
    }

    if (e.working_folder) {
        const std::string folder = paths::desktop_folder();
        c.set_text(ctl::textBox3, folder);
        c.set_text(ctl::primary_panel_working_dir_tb, folder);
        set_control_text(c, ctl::merge_file_set_working_directory_tb, folder);
        set_control_text(c, ctl::merge_csv_files_working_directory_tb, folder);
        in.working_folder = folder;
    }

    const std::filesystem::path p(choice.path);
    const std::string name = p.filename().string();
    std::string folder = choice.path.substr(0, choice.path.size() - name.size());
    set_control_text(c, ctl::save_file_name_tb, name);
    c.set_text(ctl::qm_filename_tb, name);
    c.set_text(ctl::qm_filename_tb2, folder);
    c.set_text(ctl::textBox2, choice.path);
    in.file_path = choice.path;
    in.file_name = name;
    in.window_title = wb.shell.date_time_string + " : -------->" + name + " <--------";

    if (!in.flags.col_file && !in.flags.lidar) {
        sniff_file_family(name, in);
    } else if (in.flags.col_file) {
        set_control_visible(c, ctl::go_3d, false);
        // The split navigator's "Next" stays off until the file loads, as choosing its working
        // folder leaves it; a folder chosen for an earlier file is not asked for again.
        set_control_enabled(c, ctl::next_portion, false);
        for (const CoverPanel& cp : column_covers) set_control_visible(c, cp.name, true);
        in.column_cover_positions.clear();
        for (const CoverPanel& cp : column_covers) in.column_cover_positions.push_back({cp.name, cp.x, cp.y});
    }
    c.set_text(ctl::select_file_to_convert_button, "Analysing Stage 1/2");

    analyse_textfile_then(wb, [load_after](Workbench& w, bool cancelled) { after_header_pass(w, cancelled, load_after); });
}

}  // namespace

void select_data_file_actual(Workbench& wb) { select_data_file(wb, false); }

void quick_select_file_to_convert_button_Click(Workbench& wb) {
    wb.input.quick_load = true;
    wb.controls.set_enabled(ctl::convertnow, false);
    wb.input.select_data_file_selection = 2;
    select_data_file(wb, true);
}

void view_command_string_button_Click(Workbench& wb) {
    ControlModel& c = wb.controls;
    const bool showing = c.visible(ctl::view_command_string_tb);
    if (!showing) {
        c.set_text(ctl::view_command_string_button, "Close command string viewer");
        c.set_text(ctl::view_command_string_tb,
                   wb.input.command_string_actual + "\r\n" + wb.input.command_string_actual_special);
        c.set_visible(ctl::view_command_string_tb, true);
    } else {
        c.set_text(ctl::view_command_string_button, "View command string");
        c.set_visible(ctl::view_command_string_tb, false);
    }
}

}  // namespace vekt
