#pragma once
// The exports of the by-days tests: the folder, the name stem "day" and only the whole-file
// Datapoint number, the date and the time.
#include <string>

#include "controls/control_model.h"
#include "export/save_choices.h"

namespace vekt::testing {

inline void choose_day_columns(ControlModel& m, const std::string& folder) {
    m.set_text("textBox3", folder);
    m.set_text("split_filename", "day");
    for (const SaveChoice& ch : save_choices()) m.set_checked(ch.box, false);
    m.set_checked("save_total_event_number", true);
    m.set_checked("save_date", true);
    m.set_checked("save_time", true);
}

// The first day's start typed into the by-days boxes: the time, the date and the sample it is at.
inline void type_day_start(ControlModel& m, const char* hours, const char* minutes, const char* seconds, const char* day,
                           const char* month, const char* year, const char* start_sample) {
    m.set_text("load_export_by_days_hours_tb", hours);
    m.set_text("load_export_by_days_minutes_tb", minutes);
    m.set_text("load_export_by_days_seconds_tb", seconds);
    m.set_text("load_export_by_days_days_tb", day);
    m.set_text("load_export_by_days_months_tb", month);
    m.set_text("load_export_by_days_years_tb", year);
    m.set_text("load_export_by_days_event_start_tb", start_sample);
}

}  // namespace vekt::testing
