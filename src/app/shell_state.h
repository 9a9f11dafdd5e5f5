#pragma once
// Window-frame state of the application shell.
#include <cstdint>
#include <string>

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
};

}  // namespace vekt
