/*
 * Turns a pointer position in the traces into the bookmark beneath it and stores a snapshot of
 * that bookmark in the indicator. The offset becomes a sample of the split, then of the whole
 * file, for which `bookmark_at_sample` finds the row through the start index. The optional mark
 * toggle changes the table itself, before the copy is taken.
 */
#include "app/annotate/bookmark_indicator.h"

#include <algorithm>
#include <cmath>

#include "app/common/workbench.h"
#include "vis/interaction_state.h"

namespace vekt {

std::optional<std::size_t> bookmark_at_sample(Workbench& wb, std::int64_t file_sample) {
    const BookmarkTable& t = wb.bookmarks.table;
    const std::int64_t base = split_first_sample(wb.split), end = base + wb.store.target_events;
    if (file_sample < base || file_sample >= end) return std::nullopt;  // a bookmark holding it would lie outside the split
    return wb.interaction().bookmark_start_index.first_holding(t, file_sample, [&t](const Bookmark& b) {
        // A negative category becomes a huge unsigned number, so the one bound check rejects it
        // too.
        const std::size_t c = static_cast<std::size_t>(b.category);
        return c < t.categories.size() && t.categories[c].enabled_2d;
    });
}

bool bookmark_indicator_lookup(Workbench& wb, double window_offset, bool toggle_mag_mark) {
    BookmarkIndicator& ind = wb.interaction().bookmark_2d_indicator;
    // Reset first, so that a failed lookup does not leave the previous bookmark behind.
    ind = BookmarkIndicator{};
    if (!std::isfinite(window_offset) || wb.store.target_events <= 0) return false;
    const std::int64_t T = wb.store.target_events;
    const std::int64_t in_split = wb.traces.window.Left_extreme_value + static_cast<std::int64_t>(std::floor(window_offset));
    if (in_split < 0 || in_split >= T) return false;
    const std::int64_t base = split_first_sample(wb.split);
    const auto row = bookmark_at_sample(wb, base + in_split);
    if (!row) return false;
    Bookmark& b = wb.bookmarks.table[*row];
    if (toggle_mag_mark) b.mag_correction = !b.mag_correction;
    ind.found = true;
    ind.row = static_cast<std::int64_t>(*row);
    // Clipped to the split, with an exclusive stop. With base 1000 and T 500, a bookmark 900 to
    // 1200 gives 0 and 201.
    ind.in_split_start = std::max<std::int64_t>(b.start - base, 0);
    ind.in_split_stop = std::min<std::int64_t>(b.stop - base + 1, T);
    ind.category = b.category;
    ind.start = b.start;
    ind.stop = b.stop + 1;
    ind.selected_mag_correction = b.mag_correction;
    ind.colour_sample = wb.store.channel(112)[in_split];
    return true;
}

}  // namespace vekt
