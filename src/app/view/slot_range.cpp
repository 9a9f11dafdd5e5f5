/*
 * Works out which samples a slot's build may read and gives a reason when there are none.
 */
#include "app/view/slot_range.h"

#include <algorithm>

#include "app/common/workbench.h"

namespace vekt {

bool slot_samples(const Workbench& wb, const Visualisation& z, std::int64_t& first, std::int64_t& last, std::string& why) {
    const ChannelStore& st = wb.store;
    const std::int64_t T = st.target_events;
    if (T <= 0 || st.graph_data.empty()) {
        why = "No data loaded: nothing drawn";
        return false;
    }
    first = z.event_start;
    last = z.event_end;
    if (z.use_white_lines) {
        const TraceWindow& w = wb.traces.window;
        // The white lines are offsets from the left extreme and may have crossed, so the smaller
        // one starts the range.
        first = w.Left_extreme_value + std::min(w.values_slider_value, w.values2_slider_value);
        last = w.Left_extreme_value + std::max(w.values_slider_value, w.values2_slider_value);
    }
    if (first >= T || first > last) {
        why = "The range lies outside the loaded split: nothing drawn";
        return false;
    }
    // With T = 1000, a range of -5 to 1200 becomes 0 to 999.
    first = std::max<std::int64_t>(first, 0);
    last = std::clamp<std::int64_t>(last, first, T - 1);
    return true;
}

}  // namespace vekt
