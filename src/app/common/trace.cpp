/*
 * Records routine names in two independent outputs: a numbered list kept as text in the workbench
 * and copied to a control, and time-stamped lines on the platform console. Each call to trace
 * tests both switches afresh, so either output can be turned on or off during a run. The console
 * also receives the channel 112 listing.
 */
#include "app/common/trace.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "app/common/workbench.h"
#include "controls/control_names.h"

namespace vekt {

std::string format_trace_line(std::int64_t t, const char* routine) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    // The zone offset is already in t, so the UTC conversion keeps it from being applied twice; t
    // = 0 prints 01/01/1970 00:00:00.
    gmtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &tm);
    return std::string(buf) + " " + routine;
}

void trace(Workbench& wb, const char* routine) {
    if (wb.controls.checked(ctl::debug_capture_fn)) {
        ++wb.trace.debug_textbox_counter;
        wb.trace.debug_textbox_fn_list = std::to_string(wb.trace.debug_textbox_counter) + " " + routine + "\r\n" +
                                         wb.trace.debug_textbox_fn_list;
        wb.controls.set_text(ctl::debug_textbox_fn_list, wb.trace.debug_textbox_fn_list);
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

void debug_clear_Click(Workbench& wb) {
    trace(wb, "debug_clear_Click");
    // Replacing the text after the trace call also drops this click's own line, but the counter
    // runs on: if the click was number 7, the next line is 8.
    wb.trace.debug_textbox_fn_list = " ";
    wb.controls.set_text(ctl::debug_textbox_fn_list, " ");
}

void debug_console_fns_CheckedChanged(Workbench& wb) {
    wb.mirrors.debug_console_fns_val = wb.controls.checked(ctl::debug_console_fns) ? 1 : 0;
}

void bring_up_console_fn() {}

void debug_console_CheckedChanged(Workbench& wb) {
    (void)wb;
    bring_up_console_fn();
}

void button3_Click(Workbench& wb) {
    trace(wb, "button3_Click");
    if (wb.platform.console == nullptr) return;
    // The white lines as the trace window holds them (offsets from its left edge).
    const std::int64_t left = wb.traces.window.Left_extreme_value;
    std::int64_t a = wb.traces.window.values_slider_value + left;
    std::int64_t b = wb.traces.window.values2_slider_value + left;
    // Only samples the loaded split holds.
    const std::int64_t n = std::min<std::int64_t>(wb.store.target_events, wb.store.capacity_per_channel);
    // With 100 samples, white lines at -5 and 150 list 0 to 99; with none, b is -1 and the loop is
    // skipped.
    a = std::max<std::int64_t>(a, 0);
    b = std::min<std::int64_t>(b, n - 1);
    for (std::int64_t i = a; i <= b; ++i) {
        wb.platform.console->write_line(std::to_string(i) + ": " + std::to_string(wb.store.at(112, i)));
    }
}

}  // namespace vekt
