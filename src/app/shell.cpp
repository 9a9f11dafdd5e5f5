/*
 * Handles the close button and two number boxes of the main window. The box handlers parse the
 * text, force it into range, write the corrected number back and then store the value in the shell
 * state.
 */
#include "app/shell.h"

#include <algorithm>
#include <string>

#include "app/workbench.h"

namespace vekt {

void close_program_button_Click(Workbench& wb) {
    trace(wb, "close_program_button_Click");
    if (!wb.shell.in_analyis_mode) {
        // Outside analysis mode the program quits without asking; otherwise a Yes only ticks
        // close_app_cb and quit_now stays as it was.
        wb.shell.quit_now = true;
        return;
    }
    wb.controls.set_checked("opengl_autospin", false);
    wb.mirrors.opengl_autospin_val = 0;
    wb.shell.render3d = false;
    Answer a = wb.prompts().ask_yes_no("Are you sure that you would like to close the program?", "Application exit?",
                                       MessageIcon::Question);
    if (a == Answer::Yes) wb.controls.set_checked("close_app_cb", true);
}

void form_transparency_TextChanged(Workbench& wb) {
    trace(wb, "form_transparency_TextChanged");
    int v = std::clamp(parse_int_or(wb.controls.text("form_transparency"), 0), 0, 60);
    wb.controls.set_text("form_transparency", std::to_string(v));
    // The cap of 60 keeps opacity between 1.0 and 0.4, so the window stays visible.
    wb.shell.window_opacity = 1.0 - v / 100.0;
}

void line_thickness_tb_TextChanged(Workbench& wb) {
    trace(wb, "line_thickness_tb_TextChanged");
    int v = parse_int_or(wb.controls.text("line_thickness_tb"), 1);
    if (v < 1) v = 1;
    wb.controls.set_text("line_thickness_tb", std::to_string(v));
    wb.shell.thickness_value = v;
    ++wb.requests.redraw_screen;
}

}  // namespace vekt
