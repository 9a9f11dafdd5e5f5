#include "app/bookmark_export.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/bookmark_actions.h"
#include "app/workbench.h"
#include "app/batch_export.h"
#include "input/raw_file.h"
#include "app/multisession.h"
#include "app/save.h"
#include "platform/paths.h"
#include "controls/control_access.h"
#include "app/trace_window_actions.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

BookmarkTable& table(Workbench& wb) { return wb.bookmarks.table; }

std::int32_t offset_free(std::int32_t v, double off) {
    return static_cast<std::int32_t>(std::clamp(std::nearbyint(static_cast<double>(v) - off), -2147483648.0, 2147483647.0));
}

// Rows a..b (0-based) of the range boxes, clipped to the table.
bool export_range(Workbench& wb, std::size_t& a, std::size_t& b) {
    const auto n = static_cast<std::int64_t>(table(wb).size());
    if (n == 0) return false;
    const std::int64_t from = std::clamp<std::int64_t>(control_int_or(wb.controls, ctl::bookmark_export_start, 1), 1, n);
    const std::int64_t to = std::clamp<std::int64_t>(control_int_or(wb.controls, ctl::bookmark_export_stop, n), from, n);
    a = static_cast<std::size_t>(from - 1);
    b = static_cast<std::size_t>(to - 1);
    return true;
}

bool wanted(Workbench& wb, const Bookmark& x) {
    if (x.exported) return false;
    return !wb.bookmarks.export_category_only || x.category == wb.controls.selected(ctl::bookmark_category_combo);
}

// Table mode of a bookmark multisession: the white lines go on each candidate in turn, over a
// visible window showing the whole split, and `save` appends its rows.
void export_rows_to_multisession(Workbench& wb, const std::vector<std::size_t>& rows, std::int64_t first) {
    BookmarkTable& t = table(wb);
    BookmarkMultisessionState& bm = wb.multisession.bookmark;
    for (std::size_t k : rows) {
        Bookmark& x = t[k];
        wb.controls.set_selected(ctl::bookmark_category_combo, x.category);
        reset_slider_bars(wb);
        TraceWindow& w = wb.traces.window;
        w.values_slider_value = x.start - first - w.Left_extreme_value;
        w.values2_slider_value = x.stop - first - w.Left_extreme_value;
        update_text_value_boxes_with_slider_and_time_position(wb);
        bm.bookmark_row = static_cast<std::int64_t>(k);
        bm.first = x.start - first;
        bm.last = x.stop - first;
        save(wb, save_inputs_from_controls(wb));
        bm.bookmark_row = -1;
        x.exported = true;
    }
}

// Writes the loaded split's candidates into one converted file ("M", or "F" when a fly-wire
// file is loaded), or into the multisession tables. Returns the bookmarks written.
std::size_t export_loaded_split(Workbench& wb) {
    std::size_t a = 0, e = 0;
    if (!export_range(wb, a, e) || wb.store.target_events <= 0) return 0;
    const std::int64_t first = loaded_split_start(wb);
    const std::int64_t last = first + wb.store.target_events - 1;
    BookmarkTable& t = table(wb);
    std::vector<std::size_t> rows;
    for (std::size_t k = a; k <= e; ++k)
        if (wanted(wb, t[k]) && t[k].start >= first && t[k].stop <= last) rows.push_back(k);
    if (rows.empty()) return 0;
    if (wb.multisession.bookmark.bookmarks_export_as_text_multisession) {
        export_rows_to_multisession(wb, rows, first);
        return rows.size();
    }

    const std::string folder = control_text_or(wb.controls, ctl::textBox3, paths::home_folder());
    const std::string base = control_text_or(wb.controls, ctl::split_filename, "Filename");
    const std::string counter = control_text_or(wb.controls, ctl::split_counter, "0");
    const auto path = output_file_in_folder(folder, base, "_multi_raw_from_bookmarks_", counter, ".raw");
    if (!path) {
        wb.prompts().message("The file name \"" + base + "\" cannot be used: it must not contain a folder or \"..\".");
        return 0;
    }
    std::error_code ec;
    if (std::filesystem::exists(*path, ec) &&
        wb.prompts().ask_yes_no("Overwrite existing raw bookmark file? " + path->string(), "Overwrite?") != Answer::Yes) {
        for (std::size_t k : rows) t[k].exported = true;  // declined: the run moves on
        return 0;
    }
    RawFileContent f;
    RawFileHeader& h = f.header;
    h.letter = wb.input.flags.fly_wire_loaded ? 'F' : 'M';
    for (std::size_t c = 0; c < bookmark_category_total; ++c) {
        h.category_names[c] = raw_category_name(t.categories[c].name);
        for (std::size_t v = 0; v < 3; ++v)
            h.category_colours[3 * c + v] = static_cast<std::uint8_t>(std::clamp(t.categories[c].rgb[v], 0, 255));
    }
    const auto channels = raw_body_channels(h.letter);
    f.blocks.resize(channels.size());
    const double offs[3] = {wb.derived.magxoff, wb.derived.magyoff, wb.derived.magzoff};
    std::int64_t total = 0;
    for (std::size_t k : rows) {
        const Bookmark& x = t[k];
        RawBookmark rb;
        rb.enabled = x.enabled;
        rb.category = x.category;
        rb.order = x.order;
        rb.colour = x.colour;
        rb.samples = static_cast<std::int32_t>(x.stop - x.start + 1);
        total += rb.samples;
        h.bookmarks.push_back(rb);
        for (std::size_t c = 0; c < channels.size(); ++c) {
            const int ch = channels[c];
            std::vector<std::int32_t>& block = f.blocks[c];
            for (std::int64_t i = x.start - first; i <= x.stop - first; ++i) {
                const std::int32_t v = wb.store.at(ch, i);
                block.push_back(ch >= 3 && ch <= 5 ? offset_free(v, offs[ch - 3]) : v);
            }
        }
    }
    h.count = static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
    if (!write_raw_file(path->string(), f)) {
        wb.prompts().message("Unable to write " + path->string());
        for (std::size_t k : rows) t[k].exported = true;
        return 0;
    }
    for (std::size_t k : rows) t[k].exported = true;
    if (wb.platform.tray != nullptr) wb.platform.tray->show_file_balloon("VEKT", "File(s) created", 3000, path->string());
    set_text_if(wb.controls, ctl::split_counter, std::to_string(control_int_or(wb.controls, ctl::split_counter, 50) + 1));
    return rows.size();
}

}  // namespace

std::string raw_category_name(const std::string& name) {
    std::string s = name;
    std::replace(s.begin(), s.end(), ',', ';');
    return s;
}

void export_all_bookmarks_all_splits_function(Workbench& wb) {
    export_loaded_split(wb);
    wb.bookmarks.export_visited_split = wb.split.split_loaded_tb_value;
}

std::int32_t bookmark_export_next_split(Workbench& wb, std::int32_t) {
    std::size_t a = 0, e = 0;
    // The batch driver counts 2n split numbers (the last one served by split 2n - 1) and ends a
    // run on any number above them.
    const std::int32_t past = static_cast<std::int32_t>(std::max<std::int64_t>(1, wb.split.max_halves)) + 2;
    // The run ends: the category choice belongs to this run only.
    const auto done = [&wb, past] {
        wb.bookmarks.export_category_only = false;
        return past;
    };
    if (!export_range(wb, a, e)) return done();
    BookmarkTable& t = table(wb);
    const std::int64_t S = std::max<std::int64_t>(1, wb.split.initial_events_per_file);
    const std::int64_t visited = wb.bookmarks.export_visited_split;
    for (std::size_t k = a; k <= e; ++k) {
        Bookmark& x = t[k];
        if (!wanted(wb, x)) continue;
        // A bookmark no split window holds whole can never be exported: it is passed over, so
        // the run cannot keep asking for the same split.
        const std::int64_t q = bookmark_split_number(x, S);
        if (!bookmark_fits_a_split(x, S, wb.split.total_events) || q == visited) {
            x.exported = true;
            continue;
        }
        return static_cast<std::int32_t>(std::min<std::int64_t>(q, past));
    }
    return done();
}

namespace {

// Runs the bookmark export over the file: at once when the file is one split, otherwise through
// the batch driver, which loads the split of each next bookmark.
void start_bookmark_export(Workbench& wb) {
    BookmarkTable& t = table(wb);
    t.sort_by_start();
    t.clear_exported_flags();
    if (wb.split.max_halves <= 1) {
        export_loaded_split(wb);
        wb.bookmarks.export_category_only = false;
        if (!wb.multisession.bookmark.bookmarks_export_as_text_multisession) wb.prompts().message("All done!");
        clear_and_regenerate_channel78_with_sorted_bookmarks(wb, selected_bookmark(wb));
        return;
    }
    ExportState& ex = wb.exporting;
    if (wb.requests.load_and_save_all_data) {
        wb.prompts().message("An export is running; press \"Stop export\" to end it first.");
        wb.bookmarks.export_category_only = false;
        return;
    }
    ex.batch_hooks.export_all_bookmarks_all_splits_function = export_all_bookmarks_all_splits_function;
    ex.batch_hooks.bookmark_next_split = bookmark_export_next_split;
    begin_batch_run(wb, 0);
    ex.export_all_bookmarks_all_splits = true;
    ex.terminate_export_all_bookmarks_function = false;
    wb.requests.load_and_save_all_data = true;
    ex.selecting_data_split_value_store = wb.requests.selecting_data_split_value;
    ex.export_all_data_first_pass = false;
    wb.bookmarks.export_visited_split = 0;
    if (!wb.loop.hooks.batch_step) wb.loop.hooks.batch_step = load_and_save_all_data_function;
    if (wb.loop.wake) wb.loop.wake();
}

}  // namespace

void export_all_bookmarks_as_raw(Workbench& wb) {
    BookmarkTable& t = table(wb);
    if (t.empty() || wb.loop.phase != LoopPhase::Running) {
        wb.bookmarks.export_category_only = false;
        return;
    }
    // A converted-file export while the tables are open would write rows instead.
    if (wb.exporting.bookmark_multisession_activated) {
        wb.prompts().message("Stop the bookmark multisession first.");
        wb.bookmarks.export_category_only = false;
        return;
    }
    wb.multisession.bookmark.bookmarks_export_as_text_multisession = false;
    start_bookmark_export(wb);
}

void export_bookmarks_to_multisession(Workbench& wb, bool by_category) {
    BookmarkTable& t = table(wb);
    if (t.empty() || wb.loop.phase != LoopPhase::Running) return;
    // Range boxes: an unparsable start counts as 1, an unparsable stop as 1; both are kept
    // inside the table and written back.
    const auto n = static_cast<std::int64_t>(t.size());
    const std::int64_t from = std::clamp<std::int64_t>(control_int_or(wb.controls, ctl::bookmark_export_start, 1), 1, n);
    const std::int64_t to = std::clamp<std::int64_t>(control_int_or(wb.controls, ctl::bookmark_export_stop, 1), 1, n);
    wb.controls.set_text(ctl::bookmark_export_start, std::to_string(from));
    wb.controls.set_text(ctl::bookmark_export_stop, std::to_string(to));
    wb.bookmarks.export_category_only = by_category;
    start_bookmark_export(wb);
}

}  // namespace vekt
