/*
 * Builds the main window's non-widget state and turns a failed allocation into an orderly end of
 * the program. Each fixed array is sized through take(), which catches the bad_alloc, has the
 * array named in an error prompt and returns false. That result travels up through
 * allocate_fixed_buffers() to construct_main_window_state(), while the shell flags carry the
 * request to stop.
 */
#include "app/shell/startup.h"

#include <new>

#include "app/shell/reset.h"
#include "app/common/workbench.h"

namespace vekt {

namespace {

// A fill that is passed takes part in deducing T together with the vector, so the 1.0 given for
// the colour array fits a vector of double and nothing else.
template <class T>
bool take(Workbench& wb, std::vector<T>& v, std::size_t n, const char* name, T fill = T{}) {
    try {
        v.assign(n, fill);
        return true;
    } catch (const std::bad_alloc&) {
        report_allocation_failure(wb, name, false);
        return false;
    }
}

}  // namespace

void report_allocation_failure(Workbench& wb, const std::string& array_name, bool loading) {
    const std::string prefix = loading ? "Please lower the number of events you are trying to load. Memory allocation error:  "
                                       : "Memory allocation error:  ";
    wb.prompts().message(prefix + array_name, "", MessageIcon::Error);
    // The window ends the program after the current handler; nothing else runs on a half-built load.
    wb.shell.exit_app = true;
    wb.shell.quit_now = true;
}

bool allocate_fixed_buffers(Workbench& wb) {
    FixedBuffers& f = wb.fixed;
    if (f.allocated) return true;
    // The && chain stops at the first array that fails, so the user sees one message. Arrays sized
    // before it keep their memory, and a later call assigns them again because allocated is still
    // false.
    const bool ok = take(wb, f.fft_hist_array, 100'000, "fft_hist_array") &&
                    take<std::uint8_t>(wb, f.memblock, 512, "memblock") &&
                    take<std::uint8_t>(wb, f.command_line, 113, "command_line") &&
                    take(wb, f.realtime_acc, 300, "realtime_acc") && take(wb, f.realtime_spdacc, 300, "realtime_spdacc") &&
                    take(wb, f.realtime_mag, 300, "realtime_mag") && take(wb, f.realtime_spdmag, 300, "realtime_spdmag") &&
                    take(wb, f.realtime_acc_median, 300, "realtime_acc_median") &&
                    take(wb, f.realtime_mag_median, 300, "realtime_mag_median") &&
                    take(wb, f.realtime_calibration, 120'000, "realtime_calibration") &&
                    take(wb, f.realtime_calibration_colour, 160'000, "realtime_calibration_colour", 1.0);
    if (!ok) return false;
    f.realtime_average_position_counter = 0;
    f.realtime_calibration_running = 0;
    f.realtime_calibration_index = 0;
    f.allocated = true;
    return true;
}

bool construct_main_window_state(Workbench& wb, int desktop_width, int desktop_height) {
    trace(wb, "Form1");
    const ScreenLimits s = screen_limits(desktop_width, desktop_height);
    wb.shell.windows_max_horiz_res = s.windows_max_horiz_res;
    wb.shell.windows_max_vert_res = s.windows_max_vert_res;
    reset_base_variables(wb);
    return allocate_fixed_buffers(wb);
}

}  // namespace vekt
