// Controls of the "Bookmarks" page. Rows that the window already declared for the reset and the
// exports (the action lists, the category and "Enabled" lists, "Help", the integral set-up) are
// brought onto the page here; the other rows are appended.
#include <string>
#include <tuple>

#include "app/annotate/band_heights.h"
#include "app/annotate/bookmark_actions.h"
#include "annotate/bookmark_table.h"
#include "app/annotate/bookmark_io.h"
#include "app/common/workbench.h"
#include "app/common/control_areas.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

const char* const page = bookmark_page;

// Takes over a row that was declared earlier, moves it to this page and shows it, then hands it
// back so that the caller can set caption, items and mirror. A name nobody has declared throws
// instead of adding a row, so the earlier declarations must have run before
// `add_bookmark_controls`. Callers finish with the returned reference before the next `add`, so
// nothing here relies on rows keeping their address.
ControlDef& adopt(ControlTable& t, ControlId name) {
    ControlDef* d = t.find(name);
    if (d == nullptr) throw std::logic_error(std::string("undeclared control: ") + std::string(name));
    d->page = page;
    d->initial.visible = true;
    return *d;
}

// The position in this list is the category number. The category list and the label boxes both
// start from it, so entry k and label k agree.
std::vector<std::string> category_names() {
    std::vector<std::string> v;
    for (const BookmarkCategory& c : default_bookmark_categories()) v.push_back(c.name);
    return v;
}

// Declared ahead because `add_bookmark_controls` stores its address; the body follows in the
// second unnamed namespace, which is the same one.
void do_load_save_action(Workbench& wb);

}  // namespace

void add_bookmark_controls(ControlTable& t) {
    // Listing and range.
    ControlDef& listing = t.add(combo_box(ctl::bookmark_combo, "Bookmarks", page, {}, 0));
    listing.mirror = bind_value(&BookmarkMirrors::bookmark_combo_val);
    // The listing and the "Enabled" list get `watched` together with a reaction. The category,
    // load/save and delete lists are given only a mirror here, and their choice is taken up by the
    // "Set" or "Do action" button beside them.
    listing.watched = true;
    listing.reaction = bookmark_combo_val_changed;
    // Disabled for typing: the count is put there by the refresh that follows a change of the
    // table.
    t.add(text_box(ctl::number_of_bookmarks_tb, "Total", page, "0")).initial.enabled = false;
    t.add(text_box(ctl::bookmark_export_start, "Range", page, ""));
    t.add(text_box(ctl::bookmark_export_stop, "To:", page, ""));
    t.add(button(ctl::bookmark_add_button, "Bookmark white lines", page)).on_click = bookmark_add_button_Click;
    t.add(button(ctl::go_to_bookmark_split_button, "Go to Bookmark's split", page)).on_click = go_to_bookmark_split;

    ControlDef& enabled = adopt(t, ctl::bookmark_enabled);
    enabled.caption = "Enabled";
    // "No" comes first so that the entry number reads as a truth value: 0 is off, 1 is on, and the
    // list starts at "Yes".
    enabled.initial.items = {"No", "Yes"};
    enabled.initial.value = 1;
    enabled.mirror = bind_value(&BookmarkMirrors::bookmark_enabled_val);
    enabled.watched = true;
    enabled.reaction = bookmark_enabled_changed;

    // Bookmark colour and category.
    t.add(text_box(ctl::bookmark_combo_x, "Red", page, "180"));
    t.add(text_box(ctl::bookmark_combo_y, "Green", page, "100"));
    t.add(text_box(ctl::bookmark_combo_z, "Blue", page, "100"));
    t.add(button(ctl::bookmark_colour_set_button, "Set", page)).on_click = set_bookmarking_colours;
    ControlDef& category = adopt(t, ctl::bookmark_category_combo);
    category.caption = "Category";
    category.initial.items = category_names();
    category.mirror = bind_value(&BookmarkMirrors::bookmark_category_combo_val);
    t.add(button(ctl::bookmark_category_set_button, "Set", page)).on_click = bookmark_category_set;
    t.add(text_box(ctl::bookmark_categ_combo_x, "Category red", page, "80"));
    t.add(text_box(ctl::bookmark_categ_combo_y, "Category green", page, "80"));
    t.add(text_box(ctl::bookmark_categ_combo_z, "Category blue", page, "80"));
    t.add(button(ctl::bookmarking_categ_colours_set, "Set", page)).on_click = bookmarking_categ_colours_set_Click;
    t.add(check_box(ctl::bookmark_lock_cb, "Lock to current Bookmark", page, true));
    // Shares the listing's reaction, so ticking the box handles the current entry again without
    // another selection.
    t.add(check_box(ctl::bookmark_show_live_cb, "Jump to bookmark (if in split)", page, false)).on_change = bookmark_combo_val_changed;
    t.add(check_box(ctl::colour_2D_by_bookmark_cb, "Colour 2D by bookmark colour", page, true)).on_change = category_display_changed;
    t.add(check_box(ctl::colour_2D_by_category_cb, "Colour 2D by category colour", page, false)).on_change = category_display_changed;

    // Actions.
    ControlDef& load_save = adopt(t, ctl::load_save_bookmark_action_combo);
    load_save.caption = "Load / save";
    // The order is fixed by the `switch` in `do_load_save_action`: 0 loads, 1 saves, 2 exports
    // everything, 3 exports one category. An entry inserted in between would shift the actions
    // after it.
    load_save.initial.items = {"Load bookmarks (*.bmk) / behaviour ethogram (*.csv)", "Save bookmarks (*.bmk)",
                               "Export bookmarked data in range (*.raw format)",
                               "Export bookmarked data in range + category: Category A (*.raw format)"};
    load_save.mirror = bind_value(&BookmarkMirrors::load_save_bookmark_action_combo_val);
    t.add(button(ctl::load_save_bookmark_do_action_button, "Do action", page)).on_click = do_load_save_action;
    ControlDef& del = adopt(t, ctl::delete_bookmark_actions_combo);
    del.caption = "Delete";
    // `delete_bookmark_do_action` gets no argument and has to find out the choice itself, so check
    // it before reordering or inserting entries.
    del.initial.items = {"Delete bookmarks < size (datapoints)", "Delete bookmarks in range and category: Category A",
                         "Delete bookmarks in range", "Delete ALL bookmarks", "Delete current selected bookmark"};
    del.mirror = bind_value(&BookmarkMirrors::delete_bookmark_actions_combo_val);
    t.add(text_box(ctl::bookmark_delete_less_size_tb, "Size (datapoints)", page, "50"));
    t.add(button(ctl::delete_bookmark_do_action_button, "Do action", page)).on_click = delete_bookmark_do_action;
    // Wrapped in a lambda because `clear_all_bookmarks` takes a second argument, which a click
    // handler cannot supply.
    t.add(button(ctl::bookmark_clear_button, "Clear", page)).on_click = [](Workbench& wb) { clear_all_bookmarks(wb, true); };
    t.add(text_box(ctl::bookmarks_merge_within_proximity_tb, "Proximity", page, "5"));
    t.add(button(ctl::bookmarks_merge_within_proximity_button, "Merge bookmarks, proximity :", page)).on_click =
        bookmarks_merge_within_proximity_button_Click;
    std::vector<std::string> minutes;
    // The entries run from 1 to 60 while the selection counts from 0, so minutes are the entry
    // number plus one: "5" is entry 4, and the initial entry 0 means one minute.
    for (int k = 1; k <= 60; ++k) minutes.push_back(std::to_string(k));
    t.add(combo_box(ctl::bookmarks_autocreate_hours_combo, "Minutes per bookmark", page, minutes, 0)).mirror =
        bind_value(&BookmarkMirrors::bookmarks_autocreate_hours_combo_val);
    t.add(button(ctl::bookmarks_autocreate_go_button,
                 "Create bookmarks from next integer minute at left white line of this length", page))
        .on_click = bookmarks_autocreate_go_button_actual;
    // Only the page and the visibility change; caption and click handler stay as they were
    // declared.
    adopt(t, ctl::bookmark_help_button);

    ControlDef& populate = adopt(t, ctl::bookmarks_populate_behaviour_cb);
    populate.caption = "Populate (export) behaviour channel with category number (just prior to each save)";

    // Category labels and their display switches.
    const auto names = category_names();
    // Control names are built from the category number: k = 0 gives `bm_categ_a` with caption
    // "Label A", k = 13 gives `bm_categ_n` with "Label N". They must match the `ctl::bm_categ_*`
    // names that `take_categories` writes to. The unchecked `names[k]` also needs at least
    // `bookmark_category_total` default categories.
    for (int k = 0; k < bookmark_category_total; ++k) {
        const std::string letter(1, static_cast<char>('a' + k));
        t.add(text_box("bm_categ_" + letter, "Label " + std::string(1, static_cast<char>('A' + k)), page,
                       names[static_cast<std::size_t>(k)]));
        t.add(check_box("bookmark_categ_2d_cb_" + letter, "2D?", page, true)).on_change = category_display_changed;
        t.add(check_box("bookmark_categ_cb_" + letter, "3D?", page, true)).on_change = category_display_changed;
    }
    // The label boxes have no handler of their own, so typed text waits there until this button is
    // pressed. Loading a file with categories ends in the same function.
    t.add(button(ctl::update_bookmark_categories_list, "Update categories using these labels", page)).on_click =
        update_bookmark_categories_list_function;

    t.add(button(ctl::bookmark_set_height_button, "Set visual height of Bookmarks", page)).on_click =
        bookmark_set_height_button_Click;
}

namespace {
// Loading and saving run at once, whereas both exports only raise a request flag and return. A
// selection outside 0 to 3, such as -1 for none, does nothing.
void do_load_save_action(Workbench& wb) {
    switch (wb.controls.selected(ctl::load_save_bookmark_action_combo)) {
        case 0: load_bookmarks(wb); break;
        case 1: save_bookmarks(wb); break;
        case 2: wb.requests.export_all_bookmarks_as_raw_val = true; break;
        case 3: bookmark_export_category_action(wb); break;
        default: break;
    }
}
}  // namespace

// Adopts no rows, so unlike `add_bookmark_controls` it does not depend on controls declared
// before.
void add_bookmark_display_controls(ControlTable& t) {
    t.add(button(ctl::bookmark_colour_view_button, "View", page)).on_click = bookmark_colour_view_Click;
    t.add(label(ctl::bookmark_colour_swatch, "Bookmark colour", page));
    t.add(button(ctl::bookmark_categ_colour_view_button, "View", page)).on_click = bookmark_categ_colour_view_Click;
    t.add(label(ctl::bookmark_categ_colour_swatch, "Category colour", page));
    // How the bands are drawn in the traces.
    for (const auto& [name, caption, on] : {
             // Each row gives name, caption and initial state, and all share one handler, so
             // another switch needs only another row. The braced list requires every row to deduce
             // the same tuple type: keep the caption a string literal and the state a `bool`.
             std::tuple{ctl::bookmark_limit_lines_cb, "Show bookmark limit lines (2D)", true},
             std::tuple{ctl::bookmark_fill_between_limit_lines_cb, "Fill between bookmark lines", true},
             std::tuple{ctl::bookmark_tags_cb, "Show bookmark tags", false},
             std::tuple{ctl::bookmarks_hide_cb, "Hide bookmarks", false},
             std::tuple{ctl::bookmark_enhance_cb, "Enhance Bookmark fill", false},
         })
        t.add(check_box(name, caption, page, on)).on_change = bookmark_display_changed;
}

}  // namespace vekt
