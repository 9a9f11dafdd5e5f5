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

}  // namespace vekt::testing
