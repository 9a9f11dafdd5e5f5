// Controls of the window frame, the start pages' shell controls, the display options that size
// the window, the trace and the progress display.
#include <stdexcept>
#include <string>

#include "app/annotate/file_annotations.h"
#include "app/common/long_step.h"
#include "app/common/workbench.h"
#include "app/common/page_names.h"
#include "app/load/load_pipeline.h"
#include "app/shell/reset.h"
#include "app/shell/shell.h"
#include "app/common/trace.h"
#include "app/shell/resolution_template.h"
#include "app/common/mirrors.h"
#include "app/common/control_areas.h"
#include "app/view/frame_request.h"
#include "controls/control_names.h"

namespace vekt {

namespace {
ControlDef with_click(ControlDef d, Handler h) {
    d.on_click = std::move(h);
    return d;
}
ControlDef with_change(ControlDef d, Handler h) {
    d.on_change = std::move(h);
    return d;
}
ControlDef read_only(ControlDef d) {
    d.initial.enabled = false;
    return d;
}
ControlDef group(std::string name, std::string caption, std::string page, bool visible = true) {
    ControlDef d = label(std::move(name), std::move(caption), std::move(page), visible);
    d.kind = ControlKind::Group;
    return d;
}
}  // namespace

void add_shell_controls(ControlTable& t) {
    // Window frame (no page): top right of the window.
    t.add(with_click(button(ctl::close_program_button, "Close application", ""), close_program_button_Click));
    t.add(with_click(button(ctl::shrink_form, "Hide to sys-tray", ""), shrink_form_Click));
    t.add(with_click(button(ctl::reveal_form, "Reveal controls", "", false), reveal_form_Click));
    ControlDef& top = t.add(with_change(check_box(ctl::stay_on_top, "Keep on top", "", true, false), stay_on_top_changed));
    top.mirror = bind_value(&ShellMirrors::stay_on_top_val);
    top.watched = true;
    ControlDef& close_cb = t.add(check_box(ctl::close_app_cb, "Close", "", false, false));
    close_cb.mirror = bind_value(&ShellMirrors::close_app_cb_val);
    close_cb.watched = true;
    // Hidden configuration: the number of visualisation slots.
    t.add(text_box(ctl::numvisualisations, "Visualisations", "", "18", false));
    // Cover rectangles over pages that a file kind does not use; the reset hides them all.
    for (ControlId r : cover_rectangles()) t.add(group(r, "", "", false));

    // Display options: window transparency, trace thickness, the view size and its template.
    t.add(with_change(text_box(ctl::form_transparency, "Control panel transparency %", "Display options", "0"),
                      form_transparency_TextChanged));
    t.add(with_change(text_box(ctl::line_thickness_tb, "2D trace line thickness", "Display options", "1"),
                      line_thickness_tb_TextChanged));
    t.add(label(ctl::res_width1_label, "Width (max )", "Display options"));
    t.add(text_box(ctl::width_textbox, "View width", "Display options", "50")).on_set = view_size_box_set;
    t.add(label(ctl::res_height1_label, "Height (max )", "Display options"));
    t.add(text_box(ctl::height_textbox, "View height", "Display options", "50")).on_set = view_size_box_set;
    t.add(label(ctl::res_width2_label, "Width (max )", "Display options"));
    t.add(text_box(ctl::main_form_max_width_tb, "Main window maximum width", "Display options", "50"));
    t.add(label(ctl::res_height2_label, "Height (max )", "Display options"));
    t.add(text_box(ctl::main_form_max_height_tb, "Main window maximum height", "Display options", "50"));
    t.add(with_click(button(ctl::save_resolution_template_button, "Store as default resolution", "Display options"),
                     save_resolution_template_button_Click));
    ControlDef& spin = t.add(check_box(ctl::opengl_autospin, "Autospin", "3 Dimensions", false));
    spin.mirror = bind_value(&ShellMirrors::opengl_autospin_val);

    // Start pages: the start panel and the working folder boxes of the merge pages.
    t.add(group(ctl::primary_panel, "Load a data file", "Load a data file"));
    t.add(text_box(ctl::merge_file_set_working_directory_tb, "Working directory", "Merge .raw files", ""));
    t.add(text_box(ctl::merge_csv_files_working_directory_tb, "Working directory", "Merge CSV Tab files", ""));
    t.add(with_click(button(ctl::button37, "Return to main app", "Merge .raw files", false), return_to_main_app));
    t.add(with_click(button(ctl::button38, "Return to main app", "Convert CSV Tab files", false), return_to_main_app));
    t.add(with_click(button(ctl::button39, "Return to main app", "Merge CSV Tab files", false), return_to_main_app));
    t.add(with_click(button(ctl::button40, "Return to main app", "Merge ML Ethograms", false), return_to_main_app));

    // "File select/Load": working folder and load progress.
    t.add(text_box(ctl::textBox3, "Working directory", pages::load, "Directory"));
    t.add(with_click(button(ctl::set_working_dir_button, "Set", pages::load), set_working_dir_button_Click));
    t.add(progress_bar(ctl::progressBar1, "Split file progress", pages::load));
    t.add(progress_bar(ctl::progressBar2, "Total progress", pages::load));
    t.add(read_only(text_box(ctl::saved_events_count, "Events in memory:", pages::load, "0")));

    // Function trace, hidden on "Input/Output".
    t.add(check_box(ctl::debug_capture_fn, "Capture fns", "Input/Output", false, false));
    ControlDef& fns = t.add(with_change(check_box(ctl::debug_console_fns, "List fns", "Input/Output", true, false),
                                        debug_console_fns_CheckedChanged));
    fns.mirror = bind_value(&ShellMirrors::debug_console_fns_val);
    t.add(with_change(check_box(ctl::debug_console, "Console", "Input/Output", false, false), debug_console_CheckedChanged));
    t.add(read_only(text_box(ctl::debug_textbox_fn_list, "Function list", "Input/Output", "", false)));
    t.add(with_click(button(ctl::debug_clear, "Clear", "Input/Output", false), debug_clear_Click));
    t.add(with_click(button(ctl::button3, "Spill 112", "Input/Output", false), button3_Click));

    // Behaviour builder: help and the time-series bars.
    t.add(with_click(button(ctl::button2, "Help", "Behaviour builder"), button2_Click));
    t.add(progress_bar(ctl::time_series_progress_bar, "Time series progress", "Behaviour builder", false));
    t.add(progress_bar(ctl::time_series_progress_bar_full, "Time series progress (whole file)", "Behaviour builder", false));

    // Realtime serial page: the port list the reset fills; the page's actions are its own area's.
    t.add(combo_box(ctl::Serial_combobox_realtime, "COM port", "Wireless", {}, 0));
    t.add(button(ctl::realtime_set_events_buffer, "Set buffer", "Wireless"));
    t.add(check_box(ctl::serial_listen_realtime, "Listen", "Wireless", false));
    // Interval of the render timer, milliseconds (5..1000; anything else renders every 50 ms).
    t.add(text_box(ctl::opengl_polling_interval, "Render interval (ms)", "3 Dimensions", "30"));
}

namespace {

// "Load new file": the file's unsaved bookmarks, marks and flags are offered to be saved first.
// While a save is still being written by a long step the file stays loaded; when the step ends
// the press is taken up again (and asks again only about what is still unsaved).
void load_new_file_button_Click(Workbench& wb) {
    const bool loaded = wb.loop.phase == LoopPhase::Running;
    const LongStep* running = wb.loop.long_step.get();
    if (loaded && !offer_to_save_file_annotations(wb)) {
        if (wb.loop.long_step && wb.loop.long_step.get() != running) wb.loop.after_long_step = load_new_file_button_Click;
        return;
    }
    load_new_file(wb);
}

}  // namespace

void attach_shell_handlers(ControlTable& t) {
    // Replaces the load area's own handler, which knows nothing of the annotations.
    ControlDef* reset = t.find(ctl::reset_load_file_button);
    if (reset == nullptr) throw std::logic_error("undeclared control: reset_load_file_button");
    reset->on_click = load_new_file_button_Click;
    const std::pair<ControlId, Handler> clicks[] = {
        {ctl::set_working_directory_button, set_working_directory_button_Click},
        {ctl::bookmark_help_button, bookmark_help_Click},
    };
    for (const auto& [name, handler] : clicks) {
        ControlDef* d = t.find(name);
        if (d == nullptr) throw std::logic_error(std::string("undeclared control: ") + std::string(name));
        if (d->on_click) throw std::logic_error(std::string("a second click handler for ") + std::string(name));
        d->on_click = handler;
    }
}

}  // namespace vekt
