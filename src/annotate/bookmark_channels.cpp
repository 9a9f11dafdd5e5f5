/*
 * Paints bookmark rows into integer channels of the loaded split, one value per sample. Each fill
 * clears its own channels first, so it can be rerun after the table changes and leaves no old
 * marks. Whole-file positions become split indexes by subtracting the split's first sample, either
 * through the shared clipping helper or after a test that the row lies inside.
 */
#include "annotate/bookmark_channels.h"

#include <algorithm>

#include "store/channel_store.h"
#include "store/zero_channels.h"

namespace vekt {

namespace {
// The bookmark's samples within the split, as split indexes [a, e]; false when none.
bool clip(const Bookmark& b, std::int64_t first, std::int64_t n, std::int64_t& a, std::int64_t& e) {
    // With a split of 500 samples from 1000, a bookmark 900..1100 gives [0, 100]. One lying
    // outside the split, or with stop before start, ends with a > e and is rejected.
    a = std::max<std::int64_t>(b.start, first) - first;
    e = std::min<std::int64_t>(b.stop, first + n - 1) - first;
    return n > 0 && a <= e;
}
}  // namespace

void fill_bookmarker_channel_with_markers(ChannelStore& st, const BookmarkTable& t, std::int64_t split_first,
                                          bool colour_by_category) {
    const std::int64_t n = st.target_events;
    std::int32_t* number = st.channel(bmch::number);
    std::int32_t* category = st.channel(bmch::category);
    std::int32_t* colour = st.channel(bmch::colour);
    for (int c : {bmch::number, bmch::category, bmch::colour}) clear_channel(st, c);
    for (std::size_t k = 0; k < t.size(); ++k) {
        const Bookmark& b = t[k];
        // The clamp only protects the lookup in the category table; channel 144 receives the row's
        // own category.
        const int c = std::clamp(b.category, 0, bookmark_category_total - 1);
        if (!t.categories[static_cast<std::size_t>(c)].enabled_2d) continue;
        std::int64_t a = 0, e = 0;
        if (!clip(b, split_first, n, a, e)) continue;
        const std::int32_t packed = colour_by_category ? pack_category_colour(t.categories[static_cast<std::size_t>(c)].rgb)
                                                       : pack_bookmark_colour(b.colour);
        // Capped at 65534 so that a high row number is not taken for the overlap value. Skipped
        // rows still count, so the number follows the table position.
        const auto mark = static_cast<std::int32_t>(std::min<std::size_t>(k + 1, bmch::overlap - 1));
        for (std::int64_t i = a; i <= e; ++i) {
            // Relies on the clear above: 0 means not yet covered, and a third bookmark finds a
            // non-zero value and leaves the overlap mark in place.
            number[i] = number[i] == 0 ? mark : bmch::overlap;
            category[i] = b.category;
            colour[i] = packed;
        }
    }
}

void fill_between_bookmarks_channel78(ChannelStore& st, const BookmarkTable& t, std::int64_t split_first) {
    const std::int64_t n = st.target_events;
    std::int32_t* between = st.channel(bmch::between);
    clear_channel(st, bmch::between);
    // Written as k + 1 < size because size - 1 would wrap round on an empty table.
    for (std::size_t k = 0; k + 1 < t.size(); ++k) {
        Bookmark gap;
        // The gap includes the earlier bookmark's last sample but not the next one's first: stop
        // 100 and start 200 mark 100..199.
        gap.start = t[k].stop;
        gap.stop = t[k + 1].start - 1;
        std::int64_t a = 0, e = 0;
        if (gap.stop < gap.start || !clip(gap, split_first, n, a, e)) continue;
        std::fill(between + a, between + e + 1, 255);
    }
}

void populate_behaviour_channel72_with_bookmark_categories(ChannelStore& st, const BookmarkTable& t,
                                                           std::int64_t split_first) {
    const std::int64_t n = st.target_events;
    std::int32_t* behaviour = st.channel(bmch::behaviour);
    clear_channel(st, bmch::behaviour);
    for (const Bookmark& b : t) {
        if (b.start < split_first || b.stop >= split_first + n || b.stop < b.start) continue;
        std::fill(behaviour + (b.start - split_first), behaviour + (b.stop - split_first) + 1, b.category + 1);
    }
}

void clear_save_and_bookmark_markers(ChannelStore& st) {
    for (int c : {bmch::save_marks, bmch::number, bmch::between}) clear_channel(st, c);
}

}  // namespace vekt
