#include "app/export/event_range_export.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "app/common/trace.h"
#include "app/common/workbench.h"
#include "app/export/batch_export.h"
#include "export/batch_rules.h"
#include "controls/control_access.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// The whole-file number of the sample under the left white line of the loaded split.
std::int64_t left_line_sample(const Workbench& wb) {
    const TraceWindow& w = wb.traces.window;
    const std::int64_t n = std::max(1, wb.split.split_loaded_tb_value);
    return whole_file_sample(wb.split, n, w.Left_extreme_value + w.values_slider_value);
}

bool parse_sample(const std::string& text, std::int64_t& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    while (b < e && *b == ' ') ++b;
    while (e > b && e[-1] == ' ') --e;
    if (b == e) return false;
    const auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

}  // namespace

void save_total_set_start(Workbench& wb) {
    const std::int64_t x = left_line_sample(wb);
    wb.exporting.save_total_event_start = x;
    set_control_text(wb.controls, ctl::save_total_event_start_tb, std::to_string(x));
}

void save_total_set_stop(Workbench& wb) {
    const std::int64_t x = left_line_sample(wb);
    wb.exporting.save_total_event_stop = x;
    set_control_text(wb.controls, ctl::save_total_event_stop_tb, std::to_string(x));
}

void save_total_event_start_tb_set_button_Click(Workbench& wb) { save_total_set_start(wb); }
void save_total_event_stop_tb_set_button_Click(Workbench& wb) { save_total_set_stop(wb); }

void save_total_event_button_actual(Workbench& wb) {
    trace(wb, "save_total_event_button_actual");
    ExportState& ex = wb.exporting;
    if (wb.requests.load_and_save_all_data) {
        wb.prompts().message("An export is running; press \"Stop export\" to end it first.");
        return;
    }
    std::int64_t S = 0, P = 0;
    if (!parse_sample(control_text(wb.controls, ctl::save_total_event_start_tb), S) ||
        !parse_sample(control_text(wb.controls, ctl::save_total_event_stop_tb), P) || S < 0 || P < 0) {
        wb.prompts().message("Please set the first and the last Datapoint with the \"Set\" buttons.");
        return;
    }
    const std::int64_t total = wb.split.total_events;
    if (P <= S) {
        // The stop Datapoint ends the range (it is not written), so it must lie after the start.
        wb.prompts().message("The stop Datapoint must come after the start Datapoint.");
        return;
    }
    if (S >= total) {
        wb.prompts().message("The range from Datapoint " + std::to_string(S) + " to " + std::to_string(P) +
                             " holds no data of this file (" + std::to_string(total) + " Datapoints).");
        return;
    }
    // The stop split is the one holding the last sample written, P - 1; a stop past the file
    // ends at the file's end.
    if (P > total) P = total;
    const EventRangeSplits sp = event_range_splits(S, P - 1, wb.split.initial_events_per_file);
    set_control_text(wb.controls, ctl::textBox15, "a" + std::to_string(sp.first) + "-" + std::to_string(sp.last));
    ex.save_specific_events = true;
    ex.save_specific_events_stop_early = false;
    ex.save_specific_events_start_split = static_cast<std::int32_t>(sp.first);
    ex.save_specific_events_stop_split = static_cast<std::int32_t>(sp.last);
    ex.save_total_event_start = S;
    ex.save_total_event_stop = P;
    ex.export_total_event_to_total_event = true;
    export_all_data_actual(wb);
    if (!wb.requests.load_and_save_all_data) {
        // The run did not start: the range must not cut a later export.
        ex.save_specific_events = false;
        ex.export_total_event_to_total_event = false;
    }
}

void save_total_event_button_Click(Workbench& wb) { save_total_event_button_actual(wb); }

}  // namespace vekt
