#pragma once
// The per-sample channels of the loaded split derived from the bookmark table. Every fill is
// clipped to the split's own samples (whole-file `split_first` .. split_first + target_events - 1),
// so a bookmark reaching past the split never writes into a neighbouring channel.
//   56  bookmark number + 1 covering the sample, 65535 where bookmarks overlap, 0 outside
//   144 category of the last covering bookmark
//   112 packed colour of the last covering bookmark
//   78  255 on samples between consecutive bookmarks (start order)
//   72  category + 1 of bookmarks lying wholly inside the split
#include <cstdint>

#include "annotate/bookmark_table.h"

namespace vekt {

struct ChannelStore;

namespace bmch {
inline constexpr int number = 56, category = 144, colour = 112, between = 78, behaviour = 72, save_marks = 46;
inline constexpr std::int32_t overlap = 65535;
}  // namespace bmch

// Channels 56, 144 and 112 from the bookmarks of 2D-enabled categories, in table order. With
// `colour_by_category` channel 112 takes the category colour instead of the bookmark's own.
void fill_bookmarker_channel_with_markers(ChannelStore& st, const BookmarkTable& t, std::int64_t split_first,
                                          bool colour_by_category);
// Channel 78: the gaps stop(k) .. start(k + 1) - 1 between consecutive bookmarks (table sorted).
void fill_between_bookmarks_channel78(ChannelStore& st, const BookmarkTable& t, std::int64_t split_first);
// Channel 72: category + 1 of each bookmark wholly inside the split.
void populate_behaviour_channel72_with_bookmark_categories(ChannelStore& st, const BookmarkTable& t,
                                                           std::int64_t split_first);
// Clears channels 46, 56 and 78.
void clear_save_and_bookmark_markers(ChannelStore& st);

}  // namespace vekt
