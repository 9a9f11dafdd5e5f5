/*
 * Notes routine names in two independent places: a numbered list held in the workbench, newest
 * entry first, and time-stamped console lines. Each has its own switch, so either can be on alone.
 */
#include "app/trace.h"

#include <chrono>
#include <ctime>

#include "app/workbench.h"

namespace vekt {

// gmtime_r applies no time zone, so t must already hold the wall-clock seconds wanted; 0 prints as
// 01/01/1970 00:00:00.
std::string format_trace_line(std::int64_t t, const char* routine) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &tm);
    return std::string(buf) + " " + routine;
}

void trace(Workbench& wb, const char* routine) {
    // The index_of() test keeps checked() from being asked about a box that the table does not
    // hold.
    if (wb.controls.index_of("debug_capture_fn") >= 0 && wb.controls.checked("debug_capture_fn")) {
        ++wb.trace.debug_textbox_counter;
        wb.trace.debug_textbox_fn_list = std::to_string(wb.trace.debug_textbox_counter) + " " + routine + "\r\n" +
                                         wb.trace.debug_textbox_fn_list;
    }
    if (wb.mirrors.debug_console_fns_val != 0 && wb.platform.console != nullptr) {
        auto now = wb.platform.clock != nullptr ? wb.platform.clock->now() : std::chrono::system_clock::now();
        std::time_t tt = std::chrono::system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&tt, &local);
        // Seconds since the epoch of the local wall-clock time, so the line shows local time.
        std::int64_t local_seconds = static_cast<std::int64_t>(tt) + local.tm_gmtoff;
        wb.platform.console->write_line(format_trace_line(local_seconds, routine));
    }
}

}  // namespace vekt
