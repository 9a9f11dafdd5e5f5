#pragma once
// Conversions between marked events and bookmarks: bookmarks from runs of marked events (the
// "Autocreate Bookmarks" page) and marked events from bookmarks in the range boxes (the
// "Bookmarks" page).
namespace vekt {

struct Workbench;
class ControlTable;

// Bookmarks from runs of channel 87: the whole split (values 1..9), runs starting between the
// white lines of one value or of values 1..14, and whole-file runs of values 1..9 that lie inside
// one split window.
void autocreate_bookmarks_from_marked_events_split(Workbench& wb);
void autocreate_bookmarks_from_marked_events_value_white_lines(Workbench& wb);
void autocreate_bookmarks_from_marked_events_all_white_lines(Workbench& wb);
void autocreate_bookmarks_from_marked_events_whole_file(Workbench& wb);

// Marked events from the bookmarks in range: of the selected category with the page's value; of
// the first nine categories enabled for 2D, each with its enabled number; of the selected
// category (enabled first) with its enabled number.
void convert_bookmark_category_to_marked_events(Workbench& wb);
void mark_events_for_first_nine_enabled_categories(Workbench& wb);
void mark_events_for_selected_category(Workbench& wb);

// The nine marked-event labels become the names of bookmark categories 1..9.
void copy_marked_event_labels_to_bookmark_categories(Workbench& wb);

// The buttons of both pages and the page's marked-event value box.
void add_marked_event_bookmark_controls(ControlTable& t);

}  // namespace vekt
