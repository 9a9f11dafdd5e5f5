/*
 * Keeps the bookmark table, its controls and the drawn bands in step while bookmarks are added,
 * edited, merged, deleted or jumped to. Handlers that add, remove or recolour bookmarks change the
 * table first and then call clear_and_regenerate_channel78_with_sorted_bookmarks, which sorts,
 * refills the combo, shows the selected bookmark and repaints the loaded split through
 * refresh_split. Since the combo is filled from the sorted table, a combo position doubles as a
 * table row, which holds only while a change of rows is followed by that rebuild. Bookmarks are
 * stored in whole-file samples, while bands and the trace window count from the start of the
 * split.
 */
#include "app/annotate/bookmark_actions.h"

#include <algorithm>
#include <utility>
#include <cmath>

#include "annotate/bookmark_channels.h"
#include "input/clock.h"
#include "app/common/view_requests.h"
#include "app/common/workbench.h"
#include "store/split_state.h"
#include "controls/control_access.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

BookmarkTable& table(Workbench& wb) { return wb.bookmarks.table; }

// At least 1, so that code working with the split size does not meet zero or a negative value
// before a file has set it.
std::int64_t split_size(const Workbench& wb) { return std::max<std::int64_t>(1, wb.split.initial_events_per_file); }

// Samples in the store are not enough: the loop must also have reached its running phase, so
// actions that need the current split do nothing before that.
bool split_loaded(const Workbench& wb) { return wb.store.target_events > 0 && wb.loop.phase == LoopPhase::Running; }

// The clamp makes the result usable as an index into the categories without a further check; a
// selection below 0 counts as category 0.
int category_of_combo(const Workbench& wb) {
    return std::clamp(wb.controls.selected(ctl::bookmark_category_combo), 0, bookmark_category_total - 1);
}

// A colour box: 0..255, 0 when unparsable or negative, 255 above; the clamped value is written back.
int clamp_colour_box(Workbench& wb, const std::string& name) {
    const int v = std::clamp(control_int_or(wb.controls, name, 0), 0, 255);
    set_control_text(wb.controls, name, std::to_string(v));
    return v;
}

void redraw(Workbench& wb) {
    wb.requests.opengl_state_change = true;
    wb.requests.redraw_screen = 1;
}

// Channels, trace bands and navigator coverage of the split starting at whole-file `first`.
void refresh_split(Workbench& wb, std::int64_t first) {
    if (wb.store.target_events <= 0) return;
    const BookmarkTable& t = table(wb);
    const bool by_category = control_checked(wb.controls, ctl::colour_2D_by_category_cb);
    fill_bookmarker_channel_with_markers(wb.store, t, first, by_category);
    fill_between_bookmarks_channel78(wb.store, t, first);
    const std::int64_t n = wb.store.target_events;
    TraceViewState& tv = wb.vis.trace_view;
    // The bands are rebuilt from nothing on each call, so a deleted bookmark or one of a category
    // switched off disappears simply by not being added again.
    tv.bookmark_bands.clear();
    for (const Bookmark& b : t) {
        const int c = std::clamp(b.category, 0, bookmark_category_total - 1);
        const BookmarkCategory& cat = t.categories[static_cast<std::size_t>(c)];
        // Both ends are inclusive, so a bookmark that shares a single sample with the split still
        // gets a band.
        if (!cat.enabled_2d || b.stop < first || b.start > first + n - 1) continue;
        BookmarkBand band;
        // Clips the bookmark to the split and makes it split-relative: with first = 1000 and n =
        // 500, a bookmark 900..1100 becomes the band 0..100.
        band.first = std::max<std::int64_t>(b.start, first) - first;
        band.last = std::min<std::int64_t>(b.stop, first + n - 1) - first;
        if (by_category) {
            // Category colours are held as 0..255 and need scaling, whereas a bookmark's own
            // colour is already 0..1. The opacity comes from the bookmark in both cases.
            for (int k = 0; k < 3; ++k) band.rgba[static_cast<std::size_t>(k)] = static_cast<float>(cat.rgb[static_cast<std::size_t>(k)]) / 255.0f;
        } else {
            for (int k = 0; k < 3; ++k) band.rgba[static_cast<std::size_t>(k)] = static_cast<float>(b.colour[static_cast<std::size_t>(k)]);
        }
        band.rgba[3] = static_cast<float>(b.colour[3]);
        band.tag = cat.name;
        tv.bookmark_bands.push_back(band);
    }
    tv.hist_of_bookmarks_split = hist_of_bookmarks(t, first, first + n - 1);
    redraw(wb);
}

// Resets the range to the whole table. As it runs in each rebuild of the list, a range the user
// typed lasts only until the next rebuild, and handlers must read the boxes before they trigger
// one.
void set_range_boxes(Workbench& wb) {
    const std::size_t n = table(wb).size();
    set_control_text(wb.controls, ctl::bookmark_export_start, n == 0 ? "" : "1");
    set_control_text(wb.controls, ctl::bookmark_export_stop, n == 0 ? "" : std::to_string(n));
    set_control_text(wb.controls, ctl::number_of_bookmarks_tb, std::to_string(n));
}

// 1-based range boxes as 0-based rows a..b inside the table; false on an empty table.
bool range_rows(Workbench& wb, std::size_t& a, std::size_t& b) {
    const auto n = static_cast<std::int64_t>(table(wb).size());
    if (n == 0) return false;
    const std::int64_t from = std::clamp<std::int64_t>(control_int_or(wb.controls, ctl::bookmark_export_start, 50), 1, n);
    const std::int64_t to = std::clamp<std::int64_t>(control_int_or(wb.controls, ctl::bookmark_export_stop, 50), from, n);
    a = static_cast<std::size_t>(from - 1);
    b = static_cast<std::size_t>(to - 1);
    return true;
}

// After a deletion: previous selection when it still exists, else the first bookmark or none.
void after_deletion(Workbench& wb, int previous) {
    const int n = static_cast<int>(table(wb).size());
    clear_and_regenerate_channel78_with_sorted_bookmarks(wb, n == 0 ? -2 : (previous < n ? previous : 0));
}

}  // namespace

std::int64_t bookmark_split_first(const Workbench& wb) { return split_first_sample(wb.split); }

// Returns the table row of the combo's selection, or -1 when the list is empty or the value lies
// outside it. Callers test for a negative result before they index the table.
int selected_bookmark(const Workbench& wb) {
    const ControlState& s = wb.controls.state(ctl::bookmark_combo);
    if (s.items.empty()) return -1;
    return s.value >= 0 && s.value < static_cast<int>(s.items.size()) ? s.value : -1;
}

std::string selected_category_name(const Workbench& wb) {
    return wb.bookmarks.table.categories[static_cast<std::size_t>(category_of_combo(wb))].name;
}

void fill_bookmark_lines(Workbench& wb) {
    if (split_loaded(wb)) refresh_split(wb, bookmark_split_first(wb));
}

// `select` is a row in the sorted table, -1 for the last row or -2 for none; callers pass -2 when
// the table is empty. With 5 bookmarks, -1 gives row 4, and so does 9, as rows past the end are
// clamped. The sort comes first because the item texts carry the row number and the combo must
// follow the table's order.
void clear_and_regenerate_channel78_with_sorted_bookmarks(Workbench& wb, int select) {
    BookmarkTable& t = table(wb);
    t.sort_by_start();
    std::vector<std::string> items;
    items.reserve(t.size());
    for (std::size_t k = 0; k < t.size(); ++k) items.push_back(bookmark_listing_item(k, t[k], split_size(wb)));
    const int n = static_cast<int>(items.size());
    wb.controls.set_items(ctl::bookmark_combo, std::move(items));
    set_range_boxes(wb);
    int sel = select == -1 ? n - 1 : select;
    sel = n == 0 || sel < 0 ? -1 : std::min(sel, n - 1);
    // The combo is set to 0 even when nothing is selected; with an empty list selected_bookmark
    // still answers -1.
    wb.controls.set_selected(ctl::bookmark_combo, std::max(0, sel));
    // The selection is shown here; the change pass must not show it again over later edits.
    wb.mirrors.bookmark_combo_val = std::max(0, sel);
    // Shows the bookmark's values in the edit boxes, so any box a handler still needs has to be
    // read before the rebuild.
    if (sel >= 0) bookmark_combo_val_changed(wb);
    fill_bookmark_lines(wb);
}

// Paints a split that is still being loaded, so it calls refresh_split directly rather than
// through the split_loaded test in fill_bookmark_lines. The combo list is left as it is.
void post_load_bookmarks(Workbench& wb) {
    // The pipeline runs this before the split box turns 1-based: the split being loaded is
    // split_loaded_tb_value + 1.
    table(wb).sort_by_start();
    refresh_split(wb, split_start(wb.split, wb.split.split_loaded_tb_value + 1));
}

// Without a known file length nothing is removed, since there would be nothing to measure the
// bookmarks against. The list is rebuilt before the message appears, so the controls already agree
// with the table while the user reads it.
void drop_bookmarks_outside_the_file(Workbench& wb) {
    BookmarkTable& t = table(wb);
    const std::int64_t total = wb.split.total_events;
    if (t.empty() || total <= 0) return;
    const std::int64_t S = split_size(wb);
    // The message names the first few; a long list would not fit on the screen.
    constexpr std::size_t named_at_most = 20;
    std::string named;
    std::size_t removed = 0;
    t.erase_if([&](std::size_t, const Bookmark& b) {
        if (bookmark_fits_a_split(b, S, total)) return false;
        // The counter rises for each removed bookmark, but only the first 20 are named, in 1-based
        // positions. With 23 removed the text ends in "and 3 more".
        if (removed++ < named_at_most)
            named += (named.empty() ? "" : ", ") + std::string("D'point ") + std::to_string(b.start + 1) + " to " +
                     std::to_string(b.stop + 1);
        return true;
    });
    if (removed == 0) return;
    if (removed > named_at_most) named += " and " + std::to_string(removed - named_at_most) + " more";
    clear_and_regenerate_channel78_with_sorted_bookmarks(wb, t.empty() ? -2 : 0);
    const bool one = removed == 1;
    wb.prompts().message(std::to_string(removed) + (one ? " bookmark removed as it does not" : " bookmarks removed as they do not") +
                         " lie within a split of this data file (" + std::to_string(total) + " samples, split size " +
                         std::to_string(S) + "): " + named);
}

// Appends one bookmark with the colour boxes and category as they stand, taking the two ends in
// either order. It neither sorts nor refreshes the list, so a caller can add many in a row and
// must rebuild once afterwards. When the table is full it shows `limit_message` and returns false,
// and nothing is added.
bool bookmarks_autocreate_add_bookmark(Workbench& wb, std::int64_t start, std::int64_t stop, const char* limit_message) {
    BookmarkTable& t = table(wb);
    if (t.full()) {
        wb.prompts().message(limit_message);
        return false;
    }
    Bookmark b;
    b.start = std::min(start, stop);
    b.stop = std::max(start, stop);
    b.enabled = 1;
    constexpr ControlId boxes[3] = {ctl::bookmark_combo_x, ctl::bookmark_combo_y, ctl::bookmark_combo_z};
    for (int k = 0; k < 3; ++k) {
        const int v = control_int_or(wb.controls, boxes[k], 255);
        // Box values 0..255 are stored as 0..1, so 255 becomes 1.0; an unreadable box counts as
        // 255.
        b.colour[static_cast<std::size_t>(k)] = std::clamp(v, 0, 255) / 255.0;
    }
    b.colour[3] = 0.5;
    b.category = category_of_combo(wb);
    t.add(b);
    return true;
}

void bookmark_add_button_Click(Workbench& wb) {
    if (!split_loaded(wb)) return;
    const TraceWindow& w = wb.traces.window;
    // The sliders count from the left edge of the window, and that edge counts from the start of
    // the split. With the split at 10000, the edge at 200 and sliders at 50 and 20, the bookmark
    // covers 10220..10250.
    const std::int64_t base = bookmark_split_first(wb) + w.Left_extreme_value;
    const std::int64_t a = base + std::min(w.values_slider_value, w.values2_slider_value);
    const std::int64_t e = base + std::max(w.values_slider_value, w.values2_slider_value);
    if (!bookmarks_autocreate_add_bookmark(wb, a, e, "Bookmarks create limit reached")) return;
    clear_and_regenerate_channel78_with_sorted_bookmarks(wb, -1);
}

void bookmark_combo_val_changed(Workbench& wb) {
    const int k = selected_bookmark(wb);
    if (k < 0) return;
    const Bookmark& b = table(wb)[static_cast<std::size_t>(k)];
    constexpr ControlId boxes[3] = {ctl::bookmark_combo_x, ctl::bookmark_combo_y, ctl::bookmark_combo_z};
    for (int c = 0; c < 3; ++c)
        set_control_text(wb.controls, boxes[c], std::to_string(std::lround(b.colour[static_cast<std::size_t>(c)] * 255.0)));
    wb.controls.set_selected(ctl::bookmark_enabled, b.enabled != 0 ? 1 : 0);
    // The mirror is set together with the control, as for the combo, so that the value shown here
    // does not count as a new change.
    wb.mirrors.bookmark_enabled_val = b.enabled != 0 ? 1 : 0;
    const int cat = std::clamp(b.category, 0, bookmark_category_total - 1);
    wb.controls.set_selected(ctl::bookmark_category_combo, cat);
    constexpr ControlId cboxes[3] = {ctl::bookmark_categ_combo_x, ctl::bookmark_categ_combo_y, ctl::bookmark_categ_combo_z};
    for (int c = 0; c < 3; ++c)
        set_control_text(wb.controls, cboxes[c],
                    std::to_string(table(wb).categories[static_cast<std::size_t>(cat)].rgb[static_cast<std::size_t>(c)]));
    // Both swatches are painted from the text boxes, so this has to follow the writes above.
    bookmark_colour_view_Click(wb);
    bookmark_categ_colour_view_Click(wb);
    // "Jump to bookmark (if in split)": the window around the bookmark, white lines at its edges.
    if (control_checked(wb.controls, ctl::bookmark_show_live_cb) && split_loaded(wb)) {
        const std::int64_t first = bookmark_split_first(wb);
        const std::int64_t n = wb.store.target_events;
        // Jumps only when the whole bookmark lies in the loaded split; one that crosses an edge or
        // lies elsewhere leaves the window alone. go_to_bookmark_split is the way to reach another
        // split.
        if (b.start >= first && b.stop < first + n) {
            TraceWindow& w = wb.traces.window;
            // Leaves 100 samples on either side, cut at the split's edges: with first = 1000 and n
            // = 500, bookmark 1050..1100 gives a window of 0..200.
            w.Left_extreme_value = std::max<std::int64_t>(0, b.start - first - 100);
            w.Right_extreme_value = std::min<std::int64_t>(n - 1, b.stop - first + 100);
            w.values_slider_value = 0;
            w.values2_slider_value = 0;
            set_control_value(wb.controls, ctl::Left_extreme, static_cast<int>(w.Left_extreme_value));
            set_control_value(wb.controls, ctl::Right_extreme, static_cast<int>(w.Right_extreme_value));
            request_view(wb, ViewRequest::WindowFromLeftBar);
            redraw(wb);
        }
    }
}

// Only the flag in the table changes; with no bookmark selected the choice is ignored. The list is
// not rebuilt, so the selection stays where it is.
void bookmark_enabled_changed(Workbench& wb) {
    const int k = selected_bookmark(wb);
    const int on = wb.controls.selected(ctl::bookmark_enabled) == 1 ? 1 : 0;
    if (k >= 0) table(wb)[static_cast<std::size_t>(k)].enabled = on;
}

namespace {
// Box k names category k, so the order here must match the category numbers stored in the
// bookmarks.
const ControlId category_boxes[bookmark_category_total] = {
    ctl::bm_categ_a, ctl::bm_categ_b, ctl::bm_categ_c, ctl::bm_categ_d, ctl::bm_categ_e, ctl::bm_categ_f, ctl::bm_categ_g,
    ctl::bm_categ_h, ctl::bm_categ_i, ctl::bm_categ_j, ctl::bm_categ_k, ctl::bm_categ_l, ctl::bm_categ_m, ctl::bm_categ_n};

// The selection is read before the items are replaced and put back afterwards, so a renamed entry
// does not move the user's choice. This relies on the new list keeping the old order.
void set_items_keeping_selection(Workbench& wb, const std::string& name, std::vector<std::string> items) {
    const int sel = wb.controls.selected(name);
    wb.controls.set_items(name, std::move(items));
    wb.controls.set_selected(name, sel);
}
}  // namespace

// Copies the names typed by the user into the table, then rewrites the controls that show them.
// Bookmarks refer to a category by number, so renaming one needs no change to the bookmarks
// themselves.
void update_bookmark_categories_list_function(Workbench& wb) {
    BookmarkTable& t = table(wb);
    std::vector<std::string> names;
    for (int k = 0; k < bookmark_category_total; ++k) {
        std::string n = control_text(wb.controls, category_boxes[k]);
        t.categories[static_cast<std::size_t>(k)].name = n;
        names.push_back(std::move(n));
    }
    for (ControlId combo : {ctl::bookmark_category_combo, ctl::time_series_expression_builder_bookmark_category_combo,
                              ctl::expression_build_bookmark_categories_combo})
        set_items_keeping_selection(wb, combo, names);
    // Read only after the names are stored and the category combo is refilled, so the labels below
    // carry the new name.
    const std::string name = selected_category_name(wb);
    set_items_keeping_selection(wb, ctl::load_save_bookmark_action_combo,
                                {"Load bookmarks (*.bmk) / behaviour ethogram (*.csv)", "Save bookmarks (*.bmk)",
                                 "Export bookmarked data in range (*.raw format)",
                                 "Export bookmarked data in range + category: " + name + " (*.raw format)"});
    set_items_keeping_selection(wb, ctl::delete_bookmark_actions_combo,
                                {"Delete bookmarks < size (datapoints)", "Delete bookmarks in range and category: " + name,
                                 "Delete bookmarks in range", "Delete ALL bookmarks", "Delete current selected bookmark"});
    set_control_text(wb.controls, ctl::bookmarks_mark_events_category_button,
                "\"Mark Events\" for all Bookmarks of category: " + name + " in range to its enabled number");
}

namespace {
// Sorts, rebuilds, and keeps the selected bookmark selected when "Lock to current Bookmark" is on.
void after_edit(Workbench& wb, int k) {
    const bool lock = control_checked(wb.controls, ctl::bookmark_lock_cb);
    // With the lock off the last bookmark becomes the selected one, and the edit boxes then show
    // its values instead of those just edited.
    clear_and_regenerate_channel78_with_sorted_bookmarks(wb, lock ? k : -1);
}
}  // namespace

namespace {
// A swatch painted with the colour of its three boxes (clamped as "Set" clamps them).
void paint_swatch(Workbench& wb, ControlId swatch, ControlId r, ControlId g, ControlId b) {
    // Packs the channels as 0xRRGGBB: 255, 128 and 0 give 0xFF8000. The clamp to 0..255 keeps one
    // channel from spilling into the next.
    const int rgb = (clamp_colour_box(wb, r) << 16) | (clamp_colour_box(wb, g) << 8) | clamp_colour_box(wb, b);
    wb.controls.set_background(swatch, rgb);
}
}  // namespace

void bookmark_colour_view_Click(Workbench& wb) {
    paint_swatch(wb, ctl::bookmark_colour_swatch, ctl::bookmark_combo_x, ctl::bookmark_combo_y, ctl::bookmark_combo_z);
}

void bookmark_categ_colour_view_Click(Workbench& wb) {
    paint_swatch(wb, ctl::bookmark_categ_colour_swatch, ctl::bookmark_categ_combo_x, ctl::bookmark_categ_combo_y,
                 ctl::bookmark_categ_combo_z);
}

// These switches affect how existing bands are drawn, not which bands exist, so a redraw is enough
// and refresh_split is not needed.
void bookmark_display_changed(Workbench& wb) {
    const ControlModel& c = wb.controls;
    BookmarkDisplay& d = wb.vis.trace_view.bookmark_display;
    d.limit_lines = control_checked(c, ctl::bookmark_limit_lines_cb);
    d.fill = control_checked(c, ctl::bookmark_fill_between_limit_lines_cb);
    d.tags = control_checked(c, ctl::bookmark_tags_cb);
    d.hidden = control_checked(c, ctl::bookmarks_hide_cb);
    d.enhance = control_checked(c, ctl::bookmark_enhance_cb);
    redraw(wb);
}

// The boxes are clamped before the selection is checked, so they show valid values even when there
// is no bookmark to colour. The selected category is stored along with the colour.
void set_bookmarking_colours(Workbench& wb) {
    const int r = clamp_colour_box(wb, ctl::bookmark_combo_x);
    const int g = clamp_colour_box(wb, ctl::bookmark_combo_y);
    const int bl = clamp_colour_box(wb, ctl::bookmark_combo_z);
    const int k = selected_bookmark(wb);
    if (k < 0) return;
    Bookmark& b = table(wb)[static_cast<std::size_t>(k)];
    b.colour = {r / 255.0, g / 255.0, bl / 255.0, 0.5};
    b.category = category_of_combo(wb);
    after_edit(wb, k);
}

void bookmarking_categ_colours_set_Click(Workbench& wb) {
    const int r = clamp_colour_box(wb, ctl::bookmark_categ_combo_x);
    const int g = clamp_colour_box(wb, ctl::bookmark_categ_combo_y);
    const int bl = clamp_colour_box(wb, ctl::bookmark_categ_combo_z);
    // The colour belongs to the category and so to all bookmarks in it, and it appears in the
    // bands only while colouring by category is on. The category is taken from the combo before
    // after_edit, which may move that combo to another bookmark's category.
    table(wb).categories[static_cast<std::size_t>(category_of_combo(wb))].rgb = {r, g, bl};
    after_edit(wb, selected_bookmark(wb));
}

void bookmark_category_set(Workbench& wb) {
    const int k = selected_bookmark(wb);
    if (k < 0) return;
    table(wb)[static_cast<std::size_t>(k)].category = category_of_combo(wb);
    after_edit(wb, k);
    // Requested after the table has been updated and sorted, so the request is made with the new
    // category already in place.
    request_view(wb, ViewRequest::RebuildAfterBookmarkCategory);
}

void bookmarks_delete_current_button_action(Workbench& wb) {
    const int k = selected_bookmark(wb);
    if (k < 0) return;
    table(wb).clear_mag_correction_flags();
    table(wb).erase(static_cast<std::size_t>(k));
    // The following bookmark moves up into row k and becomes the selected one; after deleting the
    // last row the selection goes back to the first.
    after_deletion(wb, k);
}

// Lengths count both ends: with a limit of 100, bookmark 0..98 (99 samples) goes and 0..99 stays.
// A limit of 0, which also stands for a negative or unreadable box, erases nothing, though the
// flags are cleared and the list is rebuilt all the same.
void bookmark_delete_less_size_button_action(Workbench& wb) {
    if (table(wb).empty()) return;
    const std::int64_t L = std::max(0, control_int_or(wb.controls, ctl::bookmark_delete_less_size_tb, 0));
    const int previous = selected_bookmark(wb);
    table(wb).clear_mag_correction_flags();
    if (L > 0) table(wb).erase_if([L](std::size_t, const Bookmark& b) { return b.stop - b.start + 1 < L; });
    after_deletion(wb, previous);
}

void bookmark_delete_bookmarks_in_range_button_action(Workbench& wb) {
    std::size_t a = 0, b = 0;
    // The rows are fixed before the question is asked, so the numbers the user confirms are the
    // ones erased. An empty table ends here without a question.
    if (!range_rows(wb, a, b)) return;
    const Answer ans = wb.prompts().ask_yes_no(
        "Delete bookmarks " + std::to_string(a + 1) + " to " + std::to_string(b + 1) + "?", "Delete ?");
    if (ans != Answer::Yes) return;
    const int previous = selected_bookmark(wb);
    table(wb).clear_mag_correction_flags();
    table(wb).erase_range(a, b);
    after_deletion(wb, previous);
}

void bookmark_delete_bookmarks_in_range_category_button_action(Workbench& wb) {
    std::size_t a = 0, b = 0;
    if (!range_rows(wb, a, b)) return;
    const Answer ans = wb.prompts().ask_yes_no("Delete bookmarks " + std::to_string(a + 1) + " to " + std::to_string(b + 1) +
                                                   " in category: " + selected_category_name(wb) + " ?",
                                               "Delete ?");
    if (ans != Answer::Yes) return;
    const int previous = selected_bookmark(wb);
    const int cat = category_of_combo(wb);
    table(wb).clear_mag_correction_flags();
    // The row number and the category must both match, so bookmarks of other categories inside the
    // range survive. The category is compared by number, which keeps two categories of the same
    // name apart.
    table(wb).erase_if([&](std::size_t k, const Bookmark& bm) { return k >= a && k <= b && bm.category == cat; });
    after_deletion(wb, previous);
}

// With `query` false the table is emptied without asking, for callers that have no need of the
// user's consent.
void clear_all_bookmarks(Workbench& wb, bool query) {
    if (table(wb).empty()) return;
    if (query && wb.prompts().ask_yes_no("Are you sure that you would like to delete all bookmarks?",
                                         "Delete all bookmarks in memory?") != Answer::Yes)
        return;
    table(wb).clear();
    clear_and_regenerate_channel78_with_sorted_bookmarks(wb, -2);
    set_control_text(wb.controls, ctl::bookmark_export_start, "");
    set_control_text(wb.controls, ctl::bookmark_export_stop, "");
}

void delete_bookmark_do_action(Workbench& wb) {
    // The case numbers are the positions of the entries that
    // update_bookmark_categories_list_function puts into this combo, so reordering that list means
    // reordering these cases too.
    switch (wb.controls.selected(ctl::delete_bookmark_actions_combo)) {
        case 0: bookmark_delete_less_size_button_action(wb); break;
        case 1: bookmark_delete_bookmarks_in_range_category_button_action(wb); break;
        case 2: bookmark_delete_bookmarks_in_range_button_action(wb); break;
        case 3: clear_all_bookmarks(wb, true); break;
        case 4: bookmarks_delete_current_button_action(wb); break;
        default: break;
    }
}

void bookmarks_merge_within_proximity_button_Click(Workbench& wb) {
    BookmarkTable& t = table(wb);
    const std::int64_t P = control_int_or(wb.controls, ctl::bookmarks_merge_within_proximity_tb, 2);
    // Sorted before merging so that neighbouring rows are also neighbours in time. The proximity
    // is 2 when its box cannot be read.
    t.sort_by_start();
    const auto n = static_cast<std::int64_t>(t.size());
    const std::int64_t a = control_int_or(wb.controls, ctl::bookmark_export_start, 0);
    const std::int64_t b = control_int_or(wb.controls, ctl::bookmark_export_stop, 0);
    if (n > 1 && a >= 1 && a < b && b <= n) t.merge_neighbours(P);
    clear_and_regenerate_channel78_with_sorted_bookmarks(wb, -1);
}

// Cuts the recording from the cursor onwards into bookmarks that each last a chosen number of
// clock minutes, 1 to 60. A cut falls where the minute of the file's clock changes, so the length
// in samples may vary. The stretch before the first change and an unfinished one at the end get no
// bookmark.
void bookmarks_autocreate_go_button_actual(Workbench& wb) {
    if (!split_loaded(wb)) return;
    if (!table(wb).empty() &&
        wb.prompts().ask_yes_no("Recommended to pre-clear all bookmarks before this procedure. Proceed with autocreation?",
                                "Proceed?") != Answer::Yes)
        return;
    const int per = std::clamp(wb.controls.selected(ctl::bookmarks_autocreate_hours_combo) + 1, 1, 60);
    FileClock clock(wb.store);
    // The smaller of the two counts bounds the loop, so the clock is not asked for samples it does
    // not hold.
    const std::int64_t total = std::min<std::int64_t>(wb.split.total_events, clock.samples());
    const TraceWindow& w = wb.traces.window;
    std::int64_t i = bookmark_split_first(wb) + w.Left_extreme_value + std::min(w.values_slider_value, w.values2_slider_value);
    std::int64_t start = -1;
    int changes = 0;
    // At least 1, because the sample before i supplies the minute that the first comparison needs.
    i = std::max<std::int64_t>(i + 1, 1);
    std::uint8_t previous_minute = i - 1 < total ? clock.at(i - 1).minute : 0;
    for (; i < total; ++i) {
        const std::uint8_t minute = clock.at(i).minute;
        // The exchange stores the new minute and returns the old one, so each sample is compared
        // with the one just before it.
        if (minute == std::exchange(previous_minute, minute)) continue;
        if (start < 0) {
            start = i;
            continue;
        }
        // With per = 1 and minute changes at samples 600, 1200 and 1800, the first change only
        // sets the start, and the next two close 600..1199 and 1200..1799. With per = 2 the only
        // bookmark is 600..1799.
        if (++changes % per != 0) continue;
        // A full table ends the loop; the bookmarks made so far are kept and listed by the rebuild
        // below.
        if (!bookmarks_autocreate_add_bookmark(wb, start, i - 1)) break;
        start = i;
    }
    wb.prompts().message("Done!");
    clear_and_regenerate_channel78_with_sorted_bookmarks(wb, -1);
}

// Only files the request: the split number is set first and load_new_data then asks for the load,
// which does not happen inside this call. The number is capped to fit the 32-bit request field.
void go_to_bookmark_split(Workbench& wb) {
    const int k = selected_bookmark(wb);
    if (k < 0 || !split_loaded(wb)) return;
    const std::int64_t q = bookmark_split_number(table(wb)[static_cast<std::size_t>(k)], split_size(wb));
    wb.requests.selecting_data_split_value = static_cast<std::int32_t>(std::min<std::int64_t>(q, INT32_MAX));
    wb.requests.load_new_data = true;
}

void category_display_changed(Workbench& wb) {
    static const ControlId cb2d[bookmark_category_total] = {
        ctl::bookmark_categ_2d_cb_a, ctl::bookmark_categ_2d_cb_b, ctl::bookmark_categ_2d_cb_c, ctl::bookmark_categ_2d_cb_d,
        ctl::bookmark_categ_2d_cb_e, ctl::bookmark_categ_2d_cb_f, ctl::bookmark_categ_2d_cb_g, ctl::bookmark_categ_2d_cb_h,
        ctl::bookmark_categ_2d_cb_i, ctl::bookmark_categ_2d_cb_j, ctl::bookmark_categ_2d_cb_k, ctl::bookmark_categ_2d_cb_l,
        ctl::bookmark_categ_2d_cb_m, ctl::bookmark_categ_2d_cb_n};
    static const ControlId cb3d[bookmark_category_total] = {
        ctl::bookmark_categ_cb_a, ctl::bookmark_categ_cb_b, ctl::bookmark_categ_cb_c, ctl::bookmark_categ_cb_d,
        ctl::bookmark_categ_cb_e, ctl::bookmark_categ_cb_f, ctl::bookmark_categ_cb_g, ctl::bookmark_categ_cb_h,
        ctl::bookmark_categ_cb_i, ctl::bookmark_categ_cb_j, ctl::bookmark_categ_cb_k, ctl::bookmark_categ_cb_l,
        ctl::bookmark_categ_cb_m, ctl::bookmark_categ_cb_n};
    for (int k = 0; k < bookmark_category_total; ++k) {
        BookmarkCategory& c = table(wb).categories[static_cast<std::size_t>(k)];
        c.enabled_2d = control_checked(wb.controls, cb2d[k]);
        c.enabled_3d = control_checked(wb.controls, cb3d[k]);
    }
    // The bands depend on enabled_2d, so the flags are all stored before this one rebuild, which
    // repaints the split and keeps the selected bookmark.
    clear_and_regenerate_channel78_with_sorted_bookmarks(wb, selected_bookmark(wb));
}


}  // namespace vekt
