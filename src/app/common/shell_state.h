#pragma once
// Window-frame state of the application shell.
#include <cstdint>
#include <string>
#include <vector>

#include "controls/control_settings_file.h"

namespace vekt {

struct ShellState {
    // Screen limits, read once when the main window is built.
    std::int32_t windows_max_horiz_res = 0;
    std::int32_t windows_max_vert_res = 0;
    std::string pressure_string = "Pressure hbar";
    std::string date_time_string = "Kelvorant Graphing Tool, 2025 (Ver: 04/Mar/2025)";

    bool in_analyis_mode = false;  // a file is being analysed
    bool render3d = false;         // the view is shown
    bool directory_set = false;
    bool exit_main_loop = false;   // "Load new file" requested
    bool exit_app = false;         // program end requested
    bool quit_now = false;         // the window frame should end the program at once
    std::int32_t thickness_value = 1;
    double window_opacity = 1.0;
    bool window_hidden = false;

    // Window geometry the frame applies after each handler (pixels; 0 = no limit set).
    std::int32_t window_width = 1151;
    std::int32_t window_height = 251;
    std::int32_t min_width = 0;
    std::int32_t min_height = 0;
    std::int32_t max_width = 1151;
    std::int32_t max_height = 251;
    bool keep_on_top = true;
    bool control_box_removed = false;  // no title-bar close: "Close application" ends the program
    bool geometry_changed = false;     // window size or limits changed since last applied

    // Start pages (tabControl14) in front of the main pages (tabControl1).
    bool start_pages_visible = true;
    int start_page_index = 0;  // "Load a data file"
    int io_page_index = 0;     // "File select/Load" on "Input/Output"
    std::string main_page;     // page of tabControl1 in front; empty = leave as is

    // Full view: the view cover fills the window; the sizes before entering are restored on leave.
    bool full_view = false;
    std::int32_t cover_x = 10, cover_y = 212, cover_width = 1, cover_height = 1;
    std::int32_t saved_window_height = 0, saved_cover_height = 0;
    std::int32_t saved_view_height = 0;  // the view's height before entering, pixels

    std::string working_directory;            // where exports go
    bool working_directory_button_lime = false;
    bool render_timer_running = false;        // timer1
    int render_timer_interval_ms = 1000;
    // Set while the load pipeline's main loop runs; it then ends the program itself after a Yes
    // to the close question (writing the split back first). Without it the window ends at once.
    bool main_loop_running = false;
    int help_requested = 0;  // 3: expression builder help, 4: bookmark help; the window opens it

    // Settings folder; empty means the user's configuration folder (platform/paths.h).
    std::string settings_folder;

    // List choices of the last restored settings file whose lists were still too short; applied
    // after the next load (and written again by "Save settings" until then).
    std::vector<ControlSetting> deferred_settings;
};

}  // namespace vekt
