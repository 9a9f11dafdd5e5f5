/*
 * Connects the split size and file count boxes to the split rules, which work on plain text and
 * know no controls.
 */
#include "app/load/split_controls.h"

#include "controls/control_model.h"
#include "controls/control_names.h"

namespace vekt {

void apply_split_size(ControlModel& controls, SplitState& split, const LayoutFlags& flags, bool whole_file) {
    const SplitSizeDecision d =
        decide_split_size(controls.text(ctl::eventsperfile), controls.text(ctl::textBox4), flags, whole_file);
    controls.set_text(ctl::eventsperfile, d.box_text);
    // Picks the overload that takes a decision, so this is not a recursive call.
    apply_split_size(d, split);
}

void recalc_file_count(ControlModel& controls) {
    controls.set_text(ctl::xfiles, file_count_text(controls.text(ctl::textBox4), controls.text(ctl::eventsperfile)));
}

}  // namespace vekt
