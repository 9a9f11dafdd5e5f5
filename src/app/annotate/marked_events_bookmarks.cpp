/*
 * Turns runs of equal marked-event values into bookmarks, and bookmarks back into marked-event
 * values. Going one way, runs are collected first, then bookmarks_from_runs filters them, appends
 * rows to the bookmark table and regenerates the channels once at the end. Going the other way,
 * bookmark_range picks table rows, mark_bookmark writes the value into both the whole-file marks
 * and the loaded split's channel, and show_marks makes the result visible. A marked value v
 * corresponds to category index v - 1 in the first direction, while the second uses either a typed
 * value or the category's position among the enabled ones.
 */
#include "app/annotate/marked_events_bookmarks.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "app/annotate/bookmark_actions.h"
#include "annotate/marked_events.h"
#include "app/annotate/marked_events_actions.h"
#include "app/common/workbench.h"
#include "app/load/time_base.h"
#include "controls/control_access.h"
#include "controls/control_table.h"
#include "controls/control_groups.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

constexpr const char* autocreate_page = "Autocreate Bookmarks";

// True only when the channel matrix really holds all channels for target_events samples, so a
// count set without its data does not pass. The factors are widened before multiplying, which
// keeps the product out of narrower integer arithmetic.
bool split_loaded(const Workbench& wb) {
    const ChannelStore& s = wb.store;
    return s.target_events > 0 &&
           s.graph_data.size() >= static_cast<std::size_t>(number_of_channels) * static_cast<std::size_t>(s.target_events);
}

// A view into the store, not a copy: it must not be kept across anything that resizes the channel
// data. Without a split it is empty, because the channel pointer would have nothing behind it.
std::span<const std::int32_t> marks_channel(const Workbench& wb) {
    if (!split_loaded(wb)) return {};
    return {wb.store.channel(ch::marked_events), static_cast<std::size_t>(wb.store.target_events)};
}

// Each accepted run becomes a bookmark of category value - 1 (whole-file samples); the table is
// sorted and the split's channels refilled afterwards. Stops at a full table.
template <class Accept>
void bookmarks_from_runs(Workbench& wb, const std::vector<MarkedRun>& runs, std::int64_t first, Accept accept,
                         const char* full_message) {
    // Run positions are relative to the scanned span, and `first` moves them to whole-file
    // samples: with first 5000, a run 10..19 of value 3 becomes the bookmark 5010..5019 of
    // category 2. `accept` has to refuse value 0, which would give category -1.
    BookmarkTable& t = wb.bookmarks.table;
    for (const MarkedRun& r : runs) {
        if (!accept(r)) continue;
        if (!bookmarks_autocreate_add_bookmark(wb, first + r.first, first + r.last, full_message)) break;
        // Relies on the new bookmark being the last row, so sorting has to wait until the loop is
        // done; sorting inside it would put the category on another bookmark.
        t[t.size() - 1].category = r.value - 1;
    }
    // Also reached after a break, so the bookmarks added before the table filled up are still
    // sorted and drawn.
    clear_and_regenerate_channel78_with_sorted_bookmarks(wb, -1);
}

// Value 0 means unmarked, so the gaps between bands arrive as runs too and are dropped here.
bool class_1_to_9(const MarkedRun& r) { return r.value >= 1 && r.value <= 9; }

// The range boxes as rows a..b of the table (0-based); the texts are written back. False on an
// empty table.
bool bookmark_range(Workbench& wb, std::size_t& a, std::size_t& b) {
    const auto n = static_cast<std::int64_t>(wb.bookmarks.table.size());
    std::int64_t from = control_int_or(wb.controls, ctl::bookmark_export_start, 50);
    std::int64_t to = control_int_or(wb.controls, ctl::bookmark_export_stop, 50);
    // With 20 rows, the entries 0 and 50 become 1 and 20, giving a = 0 and b = 19. On an empty
    // table both ends become 0, because the limit n is applied after the lower bound of 1.
    from = std::min(std::max<std::int64_t>(from, 1), n);
    to = std::min(to, n);
    wb.controls.set_text(ctl::bookmark_export_start, std::to_string(from));
    wb.controls.set_text(ctl::bookmark_export_stop, std::to_string(to));
    // `to` has no lower bound of its own, so a zero or negative stop ends here as a reversed
    // range. The outputs a and b stay untouched on false.
    if (n == 0 || to < from) return false;
    a = static_cast<std::size_t>(from - 1);
    b = static_cast<std::size_t>(to - 1);
    return true;
}

// Writes `value` over a bookmark: every sample into the whole-file marks, the samples inside the
// loaded split into channel 87.
void mark_bookmark(Workbench& wb, const Bookmark& bm, int value) {
    auto& g = wb.store.marked_events_global;
    // The stop sample is inclusive. An empty whole-file array makes last -1, so the loop does not
    // run.
    const std::int64_t last = std::min<std::int64_t>(bm.stop, static_cast<std::int64_t>(g.size()) - 1);
    for (std::int64_t i = std::max<std::int64_t>(bm.start, 0); i <= last; ++i)
        g[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
    if (!split_loaded(wb)) return;
    const std::int64_t first = split_first_sample(wb.split);
    // Both ends become split-relative. For a split of 500 samples starting at 1000, the bookmark
    // 1400..1600 gives 400..499, and the bookmark 100..200 gives 0..-800, which writes nothing.
    // The channel has to be changed along with the whole-file array, since a later write back
    // copies the channel over it and would restore the old marks.
    const std::int64_t a = std::max(bm.start, first) - first;
    const std::int64_t e = std::min(bm.stop, first + wb.store.target_events - 1) - first;
    std::int32_t* ch = wb.store.channel(ch::marked_events);
    for (std::int64_t i = a; i <= e; ++i) ch[i] = value;
}

// Position of each category among those enabled for 2D, from 1 in category order; 0 when off.
std::array<int, bookmark_category_total> enabled_numbers(const BookmarkTable& t) {
    // With only categories 0, 3 and 5 enabled, the result holds 1, 2 and 3 at those indexes and 0
    // elsewhere. Switching a category on or off therefore renumbers the enabled ones above it.
    std::array<int, bookmark_category_total> n{};
    int next = 0;
    for (std::size_t c = 0; c < n.size(); ++c)
        if (t.categories[c].enabled_2d) n[c] = ++next;
    return n;
}

void show_marks(Workbench& wb) {
    // The checkbox and the trace state's copy of it are set together, and before the refresh, so
    // new marks appear even if their display had been switched off.
    wb.controls.set_checked(ctl::exp_builder_marked_events_cb, true);
    wb.traces.exp_builder_marked_events_cb_val = true;
    refresh_marked_events(wb);
}

// Indexed by category number, so the order of the boxes must follow the category order.
const ControlId category_2d_boxes[bookmark_category_total] = {
    ctl::bookmark_categ_2d_cb_a, ctl::bookmark_categ_2d_cb_b, ctl::bookmark_categ_2d_cb_c, ctl::bookmark_categ_2d_cb_d,
    ctl::bookmark_categ_2d_cb_e, ctl::bookmark_categ_2d_cb_f, ctl::bookmark_categ_2d_cb_g, ctl::bookmark_categ_2d_cb_h,
    ctl::bookmark_categ_2d_cb_i, ctl::bookmark_categ_2d_cb_j, ctl::bookmark_categ_2d_cb_k, ctl::bookmark_categ_2d_cb_l,
    ctl::bookmark_categ_2d_cb_m, ctl::bookmark_categ_2d_cb_n};

}  // namespace

void autocreate_bookmarks_from_marked_events_split(Workbench& wb) {
    const std::span<const std::int32_t> ch = marks_channel(wb);
    // Also keeps the inclusive end, size - 1, from becoming -1.
    if (ch.empty()) return;
    bookmarks_from_runs(wb, marked_event_runs(ch, 0, static_cast<std::int64_t>(ch.size()) - 1), split_first_sample(wb.split),
                        class_1_to_9, "Bookmark count limit reached");
}

void autocreate_bookmarks_from_marked_events_value_white_lines(Workbench& wb) {
    // Anything outside 0..9 falls back to 1 and is shown in the box. 0 is left standing, but the
    // filter below refuses it, so it creates no bookmarks.
    int v = control_int_or(wb.controls, ctl::autocreate_bookmarks_from_ME_value_n_btw_white_lines_tb, 1);
    if (v < 0 || v > 9) v = 1;
    wb.controls.set_text(ctl::autocreate_bookmarks_from_ME_value_n_btw_white_lines_tb, std::to_string(v));
    std::int64_t a = 0, b = 0;
    if (!marked_events_white_line_range(wb, a, b)) return;
    bookmarks_from_runs(wb, marked_event_runs(marks_channel(wb), a, b), split_first_sample(wb.split),
                        [v](const MarkedRun& r) { return r.value == v && v > 0; }, "Bookmark count limit reached");
}

void autocreate_bookmarks_from_marked_events_all_white_lines(Workbench& wb) {
    std::int64_t a = 0, b = 0;
    // A false result also covers the case of no loaded split, so marks_channel is not empty below.
    if (!marked_events_white_line_range(wb, a, b)) return;
    // Accepts as many values as there are categories, not just 1..9, so the highest accepted value
    // lands exactly on the last category index.
    bookmarks_from_runs(wb, marked_event_runs(marks_channel(wb), a, b), split_first_sample(wb.split),
                        [](const MarkedRun& r) { return r.value >= 1 && r.value <= bookmark_category_total; },
                        "Bookmark count limit reached");
}

void autocreate_bookmarks_from_marked_events_whole_file(Workbench& wb) {
    // Brings the loaded split's edits into the whole-file array first; otherwise the scan would
    // miss marks changed in the channel.
    marked_events_write_back(wb);
    const auto& g = wb.store.marked_events_global;
    // The shorter of the two lengths bounds the scan, so it stays inside the array even when that
    // does not cover the whole recording.
    const std::int64_t n = std::min<std::int64_t>(wb.split.total_events, static_cast<std::int64_t>(g.size()));
    if (n <= 0) return;
    const std::int64_t split_size = wb.split.initial_events_per_file;
    std::int64_t refused = 0;
    bookmarks_from_runs(
        wb, marked_event_runs(std::span<const std::uint8_t>(g).first(static_cast<std::size_t>(n)), 0, n - 1), 0,
        [&](const MarkedRun& r) {
            // The value test comes first so that unmarked stretches are not counted as refused.
            // Runs after a full table are never tested, so the count covers only those reached.
            if (!class_1_to_9(r)) return false;
            Bookmark b;
            b.start = r.first;
            b.stop = r.last;
            if (bookmark_fits_a_split(b, split_size, wb.split.total_events)) return true;
            ++refused;
            return false;
        },
        "Bookmarks create limit reached");
    if (refused > 0) wb.prompts().message("Failed to create " + std::to_string(refused) + " Bookmark(s)");
}

void convert_bookmark_category_to_marked_events(Workbench& wb) {
    int v = control_int_or(wb.controls, ctl::bookmarks_me_value_tb, 1);
    if (v < 1 || v > 9) v = 1;
    wb.controls.set_text(ctl::bookmarks_me_value_tb, std::to_string(v));
    // Must follow set_text: the other value boxes take over this box's text, which by now is the
    // corrected one.
    marked_event_value_box_changed(wb, ctl::bookmarks_me_value_tb);
    std::size_t a = 0, b = 0;
    if (bookmark_range(wb, a, b)) {
        const int category = wb.controls.selected(ctl::bookmark_category_combo);
        for (std::size_t k = a; k <= b; ++k)
            if (wb.bookmarks.table[k].category == category) mark_bookmark(wb, wb.bookmarks.table[k], v);
    }
    show_marks(wb);
}

void mark_events_for_first_nine_enabled_categories(Workbench& wb) {
    std::size_t a = 0, b = 0;
    if (bookmark_range(wb, a, b)) {
        // Computed once, since marking does not alter which categories are enabled. Where
        // bookmarks overlap, the later row's number replaces the earlier one.
        const auto numbers = enabled_numbers(wb.bookmarks.table);
        for (std::size_t k = a; k <= b; ++k) {
            const Bookmark& bm = wb.bookmarks.table[k];
            // The clamp only keeps the array index valid. Number 0 (category off) and numbers
            // above 9 are skipped below, so 0 never erases marks here.
            const int number = numbers[static_cast<std::size_t>(std::clamp(bm.category, 0, bookmark_category_total - 1))];
            if (number >= 1 && number <= 9) mark_bookmark(wb, bm, number);
        }
        marked_events_write_back(wb);
    }
    show_marks(wb);
}

void mark_events_for_selected_category(Workbench& wb) {
    const int category = std::clamp(wb.controls.selected(ctl::bookmark_category_combo), 0, bookmark_category_total - 1);
    // A category that is off has number 0, and marking with 0 would erase. enabled_numbers reads
    // the table's flags and not the boxes, so category_display_changed has to run between the tick
    // and the count.
    if (!wb.controls.checked(category_2d_boxes[category])) {
        wb.controls.set_checked(category_2d_boxes[category], true);
        category_display_changed(wb);
    }
    const int number = enabled_numbers(wb.bookmarks.table)[static_cast<std::size_t>(category)];
    // With categories 0 to 9 all enabled, index 9 gets number 10, which is beyond the marked-event
    // values 1..9, so nothing is written.
    if (number > 9) {
        wb.prompts().message(
            "The selected category has too many enabled categories below it to turn this type into Marked Events. Please "
            "disable some categories and retry");
    } else {
        std::size_t a = 0, b = 0;
        if (bookmark_range(wb, a, b))
            for (std::size_t k = a; k <= b; ++k)
                if (wb.bookmarks.table[k].category == category) mark_bookmark(wb, wb.bookmarks.table[k], number);
    }
    show_marks(wb);
}

void copy_marked_event_labels_to_bookmark_categories(Workbench& wb) {
    static constexpr ControlId names[9] = {ctl::bm_categ_a, ctl::bm_categ_b, ctl::bm_categ_c, ctl::bm_categ_d, ctl::bm_categ_e,
                                         ctl::bm_categ_f, ctl::bm_categ_g, ctl::bm_categ_h, ctl::bm_categ_i};
    // Label k goes to category index k, the same pairing of value and category as in
    // bookmarks_from_runs. The category list is updated once, after all nine names are in place.
    for (int k = 0; k < 9; ++k)
        set_control_text(wb.controls, names[k], control_text(wb.controls, marked_event_label_boxes[static_cast<std::size_t>(k)]));
    update_bookmark_categories_list_function(wb);
}

void add_marked_event_bookmark_controls(ControlTable& t) {
    // The handler is attached to the row stored in the table, through the reference that add
    // returns. The lambda holds `t` by reference and is used only within this call.
    const auto click = [&t](ControlDef d, Handler h) { t.add(std::move(d)).on_click = std::move(h); };
    click(button(ctl::autocreate_bookmarks_from_ME_split_button, "Autocreate Bookmarks in split for bands of Marked Events 1-9",
                 autocreate_page),
          autocreate_bookmarks_from_marked_events_split);
    click(button(ctl::autocreate_bookmarks_from_ME_value_n_btw_white_lines_button,
                 "Autocreate Bookmarks for bands between the white lines of Marked Events value:", autocreate_page),
          autocreate_bookmarks_from_marked_events_value_white_lines);
    // Has no change handler: the text is read and corrected when the button above is clicked.
    t.add(text_box(ctl::autocreate_bookmarks_from_ME_value_n_btw_white_lines_tb,
                   "Autocreate Bookmarks for bands between the white lines of Marked Events value:", autocreate_page, "1"));
    click(button(ctl::autocreate_bookmarks_from_ME_all_btw_white_lines_button,
                 "Autocreate Bookmarks for bands between the white lines of all Marked Events values", autocreate_page),
          autocreate_bookmarks_from_marked_events_all_white_lines);
    click(button(ctl::autocreate_bookmarks_from_ME_whole_file_button,
                 "Autocreate Bookmarks, whole file, for bands of Marked Events 1-9", autocreate_page),
          autocreate_bookmarks_from_marked_events_whole_file);

    ControlDef& value = t.add(text_box(ctl::bookmarks_me_value_tb, "Marked Event value", bookmark_page, "1"));
    value.on_change = [](Workbench& wb) { marked_event_value_box_changed(wb, ctl::bookmarks_me_value_tb); };
    click(button(ctl::bookmarks_convert_category_to_me_button, "Convert selected category to Marked Event value -->",
                 bookmark_page),
          convert_bookmark_category_to_marked_events);
    click(button(ctl::bookmarks_mark_events_first_nine_button,
                 "\"Mark Events\" for the first 9 enabled categories for Bookmarks in range", bookmark_page),
          mark_events_for_first_nine_enabled_categories);
    click(button(ctl::bookmarks_mark_events_category_button,
                 "\"Mark Events\" for all Bookmarks of category: Category A in range to its enabled number", bookmark_page),
          mark_events_for_selected_category);
    click(button(ctl::copy_me_labels_to_bookmark_categories_button, "Copy Marked Events Labels across to Bookmark Categories 1-9",
                 bookmark_page),
          copy_marked_event_labels_to_bookmark_categories);
}

}  // namespace vekt
