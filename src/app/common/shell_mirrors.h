#pragma once
// Settings mirrors of the window-frame controls.
namespace vekt {

struct ShellMirrors {
    int stay_on_top_val = 1;
    int close_app_cb_val = 0;
    int opengl_autospin_val = 0;
    int debug_console_fns_val = 0;
};

}  // namespace vekt
