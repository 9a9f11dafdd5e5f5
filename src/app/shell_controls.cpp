// Controls of the window frame and the shell.
#include "app/shell.h"
#include "store/mirrors.h"
#include "ui/control_areas.h"

namespace vekt {

// Each reference returned by add() is filled in before the next add(), so nothing here depends on
// it staying valid while the table grows. Keep that order when adding a control.
void add_shell_controls(ControlTable& t) {
    ControlDef& close = t.add(button("close_program_button", "Close application", ""));
    close.on_click = close_program_button_Click;
    t.add(button("shrink_form", "Hide to sys-tray", ""));
    t.add(button("reveal_form", "Reveal controls", "", false));
    ControlDef& transp = t.add(text_box("form_transparency", "Control panel transparency %", "Display options", "0"));
    transp.on_change = form_transparency_TextChanged;
    ControlDef& thick = t.add(text_box("line_thickness_tb", "2D trace line thickness", "Display options", "1"));
    thick.on_change = line_thickness_tb_TextChanged;
    ControlDef& top = t.add(check_box("stay_on_top", "Keep on top", "", true, false));
    top.mirror = bind_value(&ShellMirrors::stay_on_top_val);
    top.watched = true;
    ControlDef& close_cb = t.add(check_box("close_app_cb", "Close", "", false, false));
    close_cb.mirror = bind_value(&ShellMirrors::close_app_cb_val);
    close_cb.watched = true;
    ControlDef& spin = t.add(check_box("opengl_autospin", "Autospin", "3 Dimensions", false));
    spin.mirror = bind_value(&ShellMirrors::opengl_autospin_val);
    // Has no mirror: trace() looks this box up by name on each call, so renaming it here alone
    // silently ends the capture.
    t.add(check_box("debug_capture_fn", "Capture fns", "Input/Output", false, false));
    ControlDef& fns = t.add(check_box("debug_console_fns", "List fns", "Input/Output", true, false));
    // trace() reads this mirrored value, not the box, to decide whether routine names go to the
    // console.
    fns.mirror = bind_value(&ShellMirrors::debug_console_fns_val);
    t.add(check_box("debug_console", "Console", "Input/Output", false, false));
}

}  // namespace vekt
