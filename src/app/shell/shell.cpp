/*
 * Turns presses and edits on the window frame into changes of ShellState, control states and
 * request flags; no window is touched here. Size changes are written to the ShellState fields and
 * announced with geometry_changed. Closing, hiding and resetting share view_off, which shuts the
 * 3D view first. Entering and leaving full view form a pair: the first stores the sizes the second
 * puts back. The working-folder step takes its facts about the chosen file from a replaceable
 * function, so it does not depend on the file-selection code directly.
 */
#include "app/common/page_names.h"
#include "app/shell/shell.h"

#include <algorithm>
#include <string>

#include "app/load/file_selection.h"
#include "app/common/workbench.h"
#include "platform/paths.h"
#include "app/view/frame_request.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// "Hide data": the view closes (its surface goes, the window shrinks back to the controls), so
// nothing of the data it showed stays on screen.
void view_off(Workbench& wb) {
    // Each flag is tested on its own, so a call with the view already closed changes nothing and
    // requests no state change.
    if (wb.vis.render3d) go_no_go_3d(wb);
    if (!wb.shell.render3d) return;
    wb.shell.render3d = false;
    wb.requests.opengl_state_change = true;
}

// Window size and limits of the control strip before any load (pixels).
constexpr int strip_width = 1150;
// The strip size serves both as the starting size and as the minimum, so the window cannot be made
// smaller than its controls.
constexpr int strip_height = 247;
// The view cover sits this far below the window top when the control pages show.
constexpr int cover_top_with_pages = 212;
constexpr int cover_top_full_view = 2;
// The full view grows the cover and the window by this much.
constexpr int full_view_growth = 216;

}  // namespace

// This default fills in only first_split_loaded; every file-kind flag stays false and the event
// counts stay 0. A replacement must be callable, since both "Set" handlers call it without testing
// for an empty function.
std::function<WorkingDirectoryContext(const Workbench&)> working_directory_context = [](const Workbench& wb) {
    WorkingDirectoryContext c;
    c.first_split_loaded = wb.base.store.first_split_loaded;
    return c;
};

// Stops what is moving on screen but does not end the program; that is left to the caller. The
// autospin check box and its mirror are set together so that they agree.
void close_program_button_function(Workbench& wb) {
    trace(wb, "close_program_button_function");
    wb.controls.set_checked(ctl::opengl_autospin, false);
    wb.mirrors.opengl_autospin_val = 0;
    view_off(wb);
    wb.shell.render_timer_running = false;
}

void close_program_button_Click(Workbench& wb) {
    trace(wb, "close_program_button_Click");
    // Outside analysis the program quits at once, without a question. In analysis the view and the
    // render timer stop before the question appears, whatever the answer will be, and a Yes is
    // passed on through the close_app_cb check box instead of quit_now.
    if (!wb.shell.in_analyis_mode) {
        wb.shell.quit_now = true;
        return;
    }
    close_program_button_function(wb);
    Answer a = wb.prompts().ask_yes_no("Are you sure that you would like to close the program?", "Application exit?",
                                       MessageIcon::Question);
    if (a == Answer::Yes) wb.controls.set_checked(ctl::close_app_cb, true);
}

void form_transparency_TextChanged(Workbench& wb) {
    trace(wb, "form_transparency_TextChanged");
    // The cap of 60 keeps the window visible: "75" is written back as "60" and gives an opacity of
    // 0.4. Text that is not a number counts as 0, which is fully opaque.
    int v = std::clamp(parse_int_or(wb.controls.text(ctl::form_transparency), 0), 0, 60);
    wb.controls.set_text(ctl::form_transparency, std::to_string(v));
    wb.shell.window_opacity = 1.0 - v / 100.0;
}

void line_thickness_tb_TextChanged(Workbench& wb) {
    trace(wb, "line_thickness_tb_TextChanged");
    int v = parse_int_or(wb.controls.text(ctl::line_thickness_tb), 1);
    // Only the lower end is limited: "0" and "-3" both become 1, and there is no upper limit.
    if (v < 1) v = 1;
    wb.controls.set_text(ctl::line_thickness_tb, std::to_string(v));
    wb.shell.thickness_value = v;
    ++wb.requests.redraw_screen;
}

void shrink_form_Click(Workbench& wb) {
    trace(wb, "shrink_form_Click");
    // Without a tray there would be nothing to double-click to bring the window back.
    if (wb.platform.tray == nullptr || !wb.platform.tray->available()) {
        wb.prompts().message(no_tray_text, "Hide to sys-tray", MessageIcon::Information);
        return;
    }
    view_off(wb);
    wb.shell.window_hidden = true;
    wb.platform.tray->show_balloon(tray_balloon_title, tray_restore_text, 3000);
}

void notifyIcon1_MouseDoubleClick(Workbench& wb) {
    trace(wb, "notifyIcon1_MouseDoubleClick");
    // Only the window returns. The view that hiding closed stays closed until it is opened again.
    wb.shell.window_hidden = false;
}

void reveal_form_Click(Workbench& wb) {
    trace(wb, "reveal_form_Click");
    ShellState& sh = wb.shell;
    sh.min_width = strip_width;
    sh.min_height = strip_height;
    if (sh.render3d) {
        // The size of the shown view, not the screen-derived boxes of the display options.
        const int w = wb.vis.opengl_3d_width_val;
        const int h = wb.vis.opengl_3d_height_val;
        // The strip width is the lower limit, and wider views get 40 pixels extra: an 800 x 600
        // view gives a window of 1150 x 860, a 1200 x 600 view one of 1240 x 860.
        sh.window_width = w < strip_width ? strip_width : w + 40;
        sh.window_height = h + 260;
    } else {
        sh.window_width = strip_width;
        sh.window_height = strip_height;
    }
    sh.geometry_changed = true;
    wb.controls.set_visible(ctl::reveal_form, false);
}

void reset_load_file_button_Click(Workbench& wb) {
    trace(wb, "reset_load_file_button_Click");
    wb.shell.exit_main_loop = true;
    view_off(wb);
    // Nothing is loaded any more: "Show data" comes back with the next load.
    wb.controls.set_visible(ctl::go_3d, false);
}

void start_load_window_geometry(Workbench& wb) {
    ShellState& sh = wb.shell;
    sh.max_width = 8000;
    sh.max_height = 8000;
    sh.min_width = strip_width;
    sh.min_height = strip_height;
    sh.window_width = strip_width;
    sh.window_height = strip_height;
    sh.geometry_changed = true;
}

void stay_on_top_changed(Workbench& wb) {
    wb.shell.keep_on_top = wb.controls.checked(ctl::stay_on_top);
}

// Cancelling the dialog keeps the current folder, but the steps after it still run and set the
// buttons from ctx and the number in textBox4. Apart from the file choice and GPS recovery cases,
// the step only switches controls on; a condition that fails leaves its button as it was.
void set_working_directory_actual(Workbench& wb, const WorkingDirectoryContext& ctx) {
    trace(wb, "set_working_directory_actual");
    ShellState& sh = wb.shell;
    sh.directory_set = true;
    auto enable = [&wb](const auto& name, bool on) { wb.controls.set_enabled(name, on); };
    const std::string initial = sh.working_directory.empty() ? paths::home_folder() : sh.working_directory;
    FileChoice choice;
    if (wb.platform.files != nullptr) choice = wb.platform.files->choose_folder("Set working directory", initial);
    if (choice.accepted) {
        sh.working_directory = choice.path;
        for (ControlId box : {ctl::textBox3, ctl::primary_panel_working_dir_tb, ctl::merge_file_set_working_directory_tb,
                                ctl::merge_csv_files_working_directory_tb}) {
            wb.controls.set_text(box, choice.path);
        }
        sh.working_directory_button_lime = true;
        // Once a folder is chosen the file choice is locked, except for motion-capture files,
        // whose buttons stay as they are.
        if (!ctx.vic) {
            for (ControlId b : file_choice_buttons()) enable(b, false);
        }
    }
    // An empty or unreadable box counts as 0, so neither the conversion buttons nor the export by
    // days is enabled from it.
    const long long found = parse_int_or(wb.controls.text(ctl::textBox4), 0);
    // Tested before the count, so a GPS recovery file keeps conversion, next portion and saving
    // disabled even when found is above 0.
    if (ctx.GPS_recovery) {
        enable(ctl::input_progress_groupbox, true);
        enable(ctl::convertnow, false);
        enable(ctl::next_portion, false);
        enable(ctl::save_data_button, false);
    } else if (found > 0) {
        if (ctx.finger_acc || ctx.col_file || ctx.acc_pressure || ctx.cat_file || ctx.cap_file) {
            wb.controls.set_visible(ctl::finger_set_frequency_groupbox, true);
        }
        enable(ctl::input_progress_groupbox, true);
        // With a first split already loaded, these three buttons keep the state the running load
        // gave them.
        if (!ctx.first_split_loaded) {
            enable(ctl::convertnow, true);
            enable(ctl::next_portion, false);
            enable(ctl::save_data_button, true);
        }
    }
    // Merging needs events in both files: counts of 120 and 0 do not enable the button unless
    // merge_multi is set.
    if ((ctx.file_a_events > 0 && ctx.file_b_events > 0) || ctx.merge_multi) enable(ctl::merge_file_go, true);
    const bool by_days_unsuitable =
        ctx.finger_acc || ctx.raw || ctx.old_issue || ctx.cyto || ctx.vic || ctx.col_file || ctx.csv;
    // Pressure, KSA and cap files are not in the list above, so they can still be exported by
    // days.
    if (!by_days_unsuitable && found > 0) enable(ctl::load_export_by_days_button, true);
}

void set_working_directory_button_Click(Workbench& wb) {
    trace(wb, "set_working_directory_button_Click");
    // The context is built anew at each press, so it reflects the file selected at that moment.
    set_working_directory_actual(wb, working_directory_context(wb));
}

void set_working_dir_button_Click(Workbench& wb) {
    trace(wb, "set_working_dir_button_Click");
    set_working_directory_actual(wb, working_directory_context(wb));
}

const std::vector<std::string>& start_pages() {
    static const std::vector<std::string> p = {"Load a data file", "Merge .raw files", "Convert CSV Tab files",
                                               "Merge CSV Tab files", "Merge ML Ethograms"};
    return p;
}

const std::vector<std::string>& input_output_pages() {
    // The order matters: tabControl2_SelectedIndexChanged tests positions 3 and 4, and
    // return_to_main_app goes to position 2. Moving an entry means changing those numbers too.
    static const std::vector<std::string> p = {pages::load, pages::save, "What to save",
                                               "Merge QM files", "Convert/Merge CSV/Tab files", "Cut files",
                                               "cut csv / tab delim files", "Wireless", "Network in/out"};
    return p;
}

void tabControl14_SelectedIndexChanged(Workbench& wb, int index) {
    trace(wb, "tabControl14_SelectedIndexChanged");
    // While a file is analysed its start page cannot start another load.
    if (index == 0 && wb.base.store.analysing_data) index = 1;
    wb.shell.start_page_index = index;
}

void tabControl2_SelectedIndexChanged(Workbench& wb, int index) {
    trace(wb, "tabControl2_SelectedIndexChanged");
    wb.shell.io_page_index = index;
    // Both merge pages lead to the start pages, opened at "Merge .raw files" in either case.
    if (index == 3 || index == 4) {
        wb.shell.start_pages_visible = true;
        wb.shell.start_page_index = 1;
    }
}

void return_to_main_app(Workbench& wb) {
    trace(wb, "return_to_main_app");
    wb.shell.start_pages_visible = false;
    wb.shell.main_page = "Input/Output";
    wb.shell.io_page_index = 2;  // "What to save"
}

void enter_full_view(Workbench& wb) {
    trace(wb, "enter_full_view");
    ShellState& sh = wb.shell;
    // A second entry would store the already enlarged sizes as the ones to go back to.
    if (sh.full_view) return;
    for (ControlId c : {ctl::shrink_form, ctl::close_program_button, ctl::go_3d, ctl::sync_2d_3d_cb,
                          ctl::enable_3d_rotation_button, ctl::abort_3d_rotation_button, ctl::slide_external_button,
                          ctl::slide_loop_cb, ctl::slide_pause_external_button, ctl::capture_opengl_image2,
                          ctl::capture_opengl_image_invert, ctl::export_captured_opengl2, ctl::stay_on_top,
                          ctl::capture_opengl_invert_immediate_cb, ctl::capture_opengl_immediate_cb}) {
        wb.controls.set_visible(c, false);
    }
    sh.full_view = true;
    // Stored before the growth below: a window height of 247 is kept here and becomes 463, and
    // leaving puts 247 back.
    sh.saved_window_height = sh.window_height;
    sh.saved_cover_height = sh.cover_height;
    sh.cover_x = 10;
    sh.cover_y = cover_top_full_view;
    sh.cover_height += full_view_growth;
    sh.window_height += full_view_growth;
    sh.geometry_changed = true;
    // The view grows into the room the pages leave (the window fits it to the screen).
    VisState& vs = wb.vis;
    vs.full_opengl = true;
    sh.saved_view_height = vs.opengl_3d_height_val;
    // Only the height grows: a view 600 high asks for 816 at the same width. The 600 was stored
    // just before, because the request may change the value it was read from.
    request_view_size(wb, vs.opengl_3d_width_val, vs.opengl_3d_height_val + full_view_growth);
}

void leave_full_view(Workbench& wb) {
    trace(wb, "leave_full_view");
    ShellState& sh = wb.shell;
    // Without a matching entry the stored sizes would be unset or out of date, so nothing is
    // restored.
    if (!sh.full_view) return;
    for (ControlId c : {ctl::shrink_form, ctl::close_program_button, ctl::go_3d, ctl::stay_on_top}) {
        wb.controls.set_visible(c, true);
    }
    sh.full_view = false;
    sh.cover_x = 10;
    sh.cover_y = cover_top_with_pages;
    // Back to the sizes before entering, so repeated toggles never creep.
    sh.window_height = sh.saved_window_height;
    sh.cover_height = sh.saved_cover_height;
    sh.geometry_changed = true;
    VisState& vs = wb.vis;
    vs.full_opengl = false;
    // A stored height of 0 means there was no view size to return to, so none is requested. The
    // width is the present one, as entering does not store it.
    if (sh.saved_view_height > 0) request_view_size(wb, vs.opengl_3d_width_val, sh.saved_view_height);
}

int render_interval_ms(const std::string& text) {
    const int v = parse_int_or(text, -1);
    // Values out of range fall back to 50 instead of moving to the nearest limit: "5" gives 5, but
    // "4", "2000" and unreadable text all give 50.
    return v >= 5 && v <= 1000 ? v : 50;
}

const HelpPage& expression_builder_help() {
    static const HelpPage p{"Expression builder help page", 1115, 575, {"capture.bmp", "capture2.bmp"}};
    return p;
}

const HelpPage& bookmark_help() {
    static const HelpPage p{"Bookmarking help page",
                            874,
                            673,
                            {"bookmark_help1.bmp", "bookmark_help2.bmp", "bookmark_help3.bmp", "bookmark_help4.bmp",
                             "bookmark_help5.bmp"}};
    return p;
}

void button2_Click(Workbench& wb) {
    trace(wb, "button2_Click");
    // Only the shell's flag is cleared, not the check box, so the next change of the box sets the
    // flag from its tick again.
    wb.shell.keep_on_top = false;
    // One field holds the request, 3 for this page and 4 for the bookmark help, so a later press
    // replaces one not yet taken up.
    wb.shell.help_requested = 3;
}

void bookmark_help_Click(Workbench& wb) {
    trace(wb, "bookmark_help_Click");
    wb.shell.keep_on_top = false;
    wb.shell.help_requested = 4;
}

// Goes on after a picture that fails, so the count can be lower than the list: with two of five
// missing it returns 3 and shows one message. The message flag is local, so opening the page again
// reports again.
int load_help_pictures(Workbench& wb, const HelpPage& page, const std::function<bool(const std::string&)>& load) {
    trace(wb, "load_help_pictures");
    int loaded = 0;
    bool reported = false;
    for (const std::string& name : page.pictures) {
        if (load(name)) {
            ++loaded;
        } else if (!reported) {
            // Unsaved marks must survive a missing file: report it and keep running.
            wb.prompts().message(missing_files_text, page.title, MessageIcon::Warning);
            reported = true;
        }
    }
    return loaded;
}

}  // namespace vekt
