#pragma once
// The actions of the "Bookmarks" page: adding, selecting, recolouring, recategorising, deleting,
// merging, minute bookmarks, and bringing the listing, the channels of the loaded split, the
// trace bands and the navigator coverage up to date after every change of the table.
#include <cstdint>
#include <string>

namespace vekt {

struct Workbench;
struct Bookmark;

inline constexpr const char* bookmark_page = "Bookmarks";

// After any change of the table: sort, listing, count and range boxes, channels 56, 78, 112,
// 144 of the loaded split, trace bands and navigator coverage. `select` is the listing entry to
// select afterwards (clamped; -1 for the last one).
void clear_and_regenerate_channel78_with_sorted_bookmarks(Workbench& wb, int select = -1);
// Channels, bands and coverage of the loaded split (no sorting, no listing).
void fill_bookmark_lines(Workbench& wb);
// Post-load step of the pipeline: the table is sorted and the new split's channels are filled.
void post_load_bookmarks(Workbench& wb);
// At "Load data", once the file's samples and split size are fixed: bookmarks that no split
// window of the file holds (loaded before the file, or kept from another file) are removed, and
// one message names them.
void drop_bookmarks_outside_the_file(Workbench& wb);

// Appends a bookmark with the colour boxes' colour and the selected category. False (with
// `limit_message` shown) when the table is full.
bool bookmarks_autocreate_add_bookmark(Workbench& wb, std::int64_t start, std::int64_t stop,
                                       const char* limit_message = "Bookmark count limit reached");
// The bookmark button: the range between the white lines of the loaded split.
void bookmark_add_button_Click(Workbench& wb);

void bookmark_combo_val_changed(Workbench& wb);
void bookmark_enabled_changed(Workbench& wb);
void update_bookmark_categories_list_function(Workbench& wb);
void set_bookmarking_colours(Workbench& wb);
void bookmarking_categ_colours_set_Click(Workbench& wb);
void bookmark_category_set(Workbench& wb);
void bookmarks_delete_current_button_action(Workbench& wb);
void bookmark_delete_less_size_button_action(Workbench& wb);
void bookmark_delete_bookmarks_in_range_button_action(Workbench& wb);
void bookmark_delete_bookmarks_in_range_category_button_action(Workbench& wb);
void clear_all_bookmarks(Workbench& wb, bool query);
void delete_bookmark_do_action(Workbench& wb);
void bookmarks_merge_within_proximity_button_Click(Workbench& wb);
void bookmarks_autocreate_go_button_actual(Workbench& wb);
void go_to_bookmark_split(Workbench& wb);
void category_display_changed(Workbench& wb);
// "View" beside the bookmark colour boxes and beside the category colour boxes: the swatch takes
// the boxes' colour.
void bookmark_colour_view_Click(Workbench& wb);
void bookmark_categ_colour_view_Click(Workbench& wb);
// One of the switches of the bookmark bands changed.
void bookmark_display_changed(Workbench& wb);

// Selected listing entry (0-based), -1 when none.
int selected_bookmark(const Workbench& wb);
// Whole-file number of the loaded split's first sample.
std::int64_t bookmark_split_first(const Workbench& wb);
// The name of the category selected in `bookmark_category_combo`.
std::string selected_category_name(const Workbench& wb);

}  // namespace vekt
