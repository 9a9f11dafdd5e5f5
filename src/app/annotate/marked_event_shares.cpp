/*
 * Both functions pass the loaded split's first sample and length, the first also the edges of the
 * visible window, to the overloads of the same name that work on wb.traces.shares.
 */
#include "app/annotate/marked_event_shares.h"

#include "app/common/workbench.h"
#include "store/split_state.h"
#include "vis/marked_event_shares.h"

namespace vekt {

void create_marked_events_new_vis(Workbench& wb) {
    const TraceWindow& w = wb.traces.window;
    create_marked_events_new_vis(wb.traces.shares, wb.store, w.Left_extreme_value, w.Right_extreme_value,
                                 split_first_sample(wb.split), wb.split.total_events);
}

void update_full_data_marked_events_pie(Workbench& wb) {
    update_full_data_marked_events_pie(wb.traces.shares, wb.store, split_first_sample(wb.split), wb.split.total_events);
}

}  // namespace vekt
