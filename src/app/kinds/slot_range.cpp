/*
 * Settles which samples a slot's build may read: the white lines or the slot's own range, cut to
 * the loaded samples or refused.
 */
#include "app/kinds/slot_range.h"

#include <algorithm>

#include "app/common/workbench.h"

namespace vekt {

TraceWindow::Lines slot_lines(const Workbench& wb, const Visualisation& z) {
    if (z.use_white_lines) return wb.traces.window.white_line_samples();
    return {z.event_start, z.event_end};
}

bool slot_samples(const Workbench& wb, const Visualisation& z, std::int64_t& first, std::int64_t& last, std::string& why) {
    const ChannelStore& st = wb.store;
    const std::int64_t T = st.target_events;
    if (T <= 0 || st.graph_data.empty()) {
        why = "No data loaded: nothing drawn";
        return false;
    }
    const TraceWindow::Lines lines = slot_lines(wb, z);
    first = lines.first;
    last = lines.last;
    // Refusal comes before the clamps: with T = 100, a range of 90 to 120 becomes 90 to 99, but
    // one starting at 100 is turned down.
    if (first >= T || first > last) {
        why = "The range lies outside the loaded split: nothing drawn";
        return false;
    }
    first = std::max<std::int64_t>(first, 0);
    last = std::clamp<std::int64_t>(last, first, T - 1);
    return true;
}

}  // namespace vekt
