#include "app/export/bookmark_export.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/annotate/bookmark_actions.h"
#include "app/common/view_requests.h"
#include "app/common/file_reports.h"
#include "app/common/workbench.h"
#include "app/export/batch_export.h"
#include "input/raw_file.h"
#include "app/common/long_step.h"
#include "app/common/multisession.h"
#include "app/export/save.h"
#include "platform/paths.h"
#include "controls/control_access.h"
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
        request_view(wb, ViewRequest::WholeSplitWindow);
        TraceWindow& w = wb.traces.window;
        w.values_slider_value = x.start - first - w.Left_extreme_value;
        w.values2_slider_value = x.stop - first - w.Left_extreme_value;
        request_view(wb, ViewRequest::WhiteLineReadouts);
        bm.bookmark_row = static_cast<std::int64_t>(k);
        bm.first = x.start - first;
        bm.last = x.stop - first;
        save(wb, save_inputs_from_controls(wb));
        bm.bookmark_row = -1;
        x.exported = true;
    }
}

// One converted file of bookmarks ("M", or "F" when a fly-wire file is loaded): made on the window
// thread with the header, the sample spans of the split to copy and the offsets in force; the
// blocks are filled from the store afterwards, wherever the copying runs.
struct BookmarkFile {
    std::filesystem::path path;
    RawFileContent content;
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;  // first and last sample of the split
    std::array<double, 3> mag_offsets{};
    std::vector<std::size_t> rows;
};

// The file of the loaded split's candidates `rows`; none when the name is unusable or the user
// keeps an existing file (the candidates then count as exported, so that a run moves on).
std::optional<BookmarkFile> plan_bookmark_file(Workbench& wb, const std::vector<std::size_t>& rows, std::int64_t first) {
    BookmarkTable& t = table(wb);
    const std::string folder = control_text(wb.controls, ctl::textBox3);
    const std::string base = control_text(wb.controls, ctl::split_filename);
    const std::string counter = control_text(wb.controls, ctl::split_counter);
    const auto path = output_file_in_folder(folder, base, "_multi_raw_from_bookmarks_", counter, ".raw");
    if (!path) {
        wb.prompts().message("The file name \"" + base + "\" cannot be used: it must not contain a folder or \"..\".");
        return std::nullopt;
    }
    std::error_code ec;
    if (std::filesystem::exists(*path, ec) &&
        wb.prompts().ask_yes_no("Overwrite existing raw bookmark file? " + path->string(), "Overwrite?") != Answer::Yes) {
        for (std::size_t k : rows) t[k].exported = true;  // declined: the run moves on
        return std::nullopt;
    }
    BookmarkFile out;
    out.path = *path;
    out.rows = rows;
    out.mag_offsets = {wb.derived.magxoff, wb.derived.magyoff, wb.derived.magzoff};
    RawFileHeader& h = out.content.header;
    h.letter = wb.input.flags.fly_wire_loaded ? 'F' : 'M';
    for (std::size_t c = 0; c < bookmark_category_total; ++c) {
        h.category_names[c] = raw_category_name(t.categories[c].name);
        for (std::size_t v = 0; v < 3; ++v)
            h.category_colours[3 * c + v] = static_cast<std::uint8_t>(std::clamp(t.categories[c].rgb[v], 0, 255));
    }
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
        out.spans.emplace_back(x.start - first, x.stop - first);
    }
    h.count = static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
    return out;
}

// Copies the spans' samples out of the store, the magnetometer less its offsets. `going(percent)`
// hears of every new percent; when it answers false the copying ends and this returns false.
bool fill_bookmark_blocks(const ChannelStore& store, BookmarkFile& f, const std::function<bool(int)>& going) {
    const auto channels = raw_body_channels(f.content.header.letter);
    auto& blocks = f.content.blocks;
    blocks.assign(channels.size(), {});
    std::int64_t total = 0, done = 0;
    for (const auto& [a, b] : f.spans) total += b - a + 1;
    for (auto& block : blocks) block.reserve(static_cast<std::size_t>(total));
    for (const auto& [a, b] : f.spans) {
        for (std::int64_t i = a; i <= b; ++i) {
            for (std::size_t c = 0; c < channels.size(); ++c) {
                const int ch = channels[c];
                const std::int32_t v = store.at(ch, i);
                blocks[c].push_back(ch >= 3 && ch <= 5 ? offset_free(v, f.mag_offsets[static_cast<std::size_t>(ch - 3)]) : v);
            }
            // Every 64k samples: what is left of the step is the writing of the file.
            if ((++done & 0xffff) != 0) continue;
            if (!going(static_cast<int>(99 * done / std::max<std::int64_t>(1, total)))) return false;
        }
    }
    return true;
}

// Writes the filled file; what part of a file could not be written whole goes, as a reader would
// take it for the whole.
bool write_bookmark_file(const BookmarkFile& f) {
    if (write_raw_file(f.path.string(), f.content)) return true;
    std::error_code ec;
    std::filesystem::remove(f.path, ec);
    return false;
}

// The candidates of a written (or unwritable) file count as exported; a written file is announced
// and raises the counter.
void conclude_bookmark_file(Workbench& wb, const BookmarkFile& f, bool written) {
    BookmarkTable& t = table(wb);
    // After a long step the table may have changed meanwhile: rows past its end are gone.
    for (std::size_t k : f.rows)
        if (k < t.size()) t[k].exported = true;
    if (!written) {
        wb.prompts().message("Unable to write " + f.path.string());
        return;
    }
    if (wb.platform.tray != nullptr) wb.platform.tray->show_file_balloon("VEKT", "File(s) created", 3000, f.path.string());
    raise_export_counter(wb);
}

// The loaded split's candidates of the range; empty when there are none.
std::vector<std::size_t> split_candidates(Workbench& wb, std::int64_t first) {
    std::size_t a = 0, e = 0;
    std::vector<std::size_t> rows;
    if (!export_range(wb, a, e) || wb.store.target_events <= 0) return rows;
    const std::int64_t last = first + wb.store.target_events - 1;
    BookmarkTable& t = table(wb);
    for (std::size_t k = a; k <= e; ++k)
        if (wanted(wb, t[k]) && t[k].start >= first && t[k].stop <= last) rows.push_back(k);
    return rows;
}

// Writes the loaded split's candidates into one converted file, or into the multisession tables.
// Returns the bookmarks written.
std::size_t export_loaded_split(Workbench& wb) {
    const std::int64_t first = split_first_sample(wb.split);
    const std::vector<std::size_t> rows = split_candidates(wb, first);
    if (rows.empty()) return 0;
    BookmarkState& run = wb.bookmarks;
    if (wb.multisession.bookmark.bookmarks_export_as_text_multisession) {
        export_rows_to_multisession(wb, rows, first);
        run.export_run_bookmarks += static_cast<std::int64_t>(rows.size());
        return rows.size();
    }
    std::optional<BookmarkFile> f = plan_bookmark_file(wb, rows, first);
    if (!f) return 0;
    fill_bookmark_blocks(wb.store, *f, [](int) { return true; });
    const bool written = write_bookmark_file(*f);
    conclude_bookmark_file(wb, *f, written);
    if (!written) return 0;
    run.export_run_bookmarks += static_cast<std::int64_t>(rows.size());
    run.export_run_file_splits.push_back(wb.split.split_loaded_tb_value);
    return rows.size();
}

std::string counted(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The closing words of an export over the splits: what it wrote, and where.
std::string bookmark_export_end(Workbench& wb, bool stopped) {
    const BookmarkState& run = wb.bookmarks;
    const BookmarkMultisessionState& bm = wb.multisession.bookmark;
    const std::string head = stopped ? "Export stopped: " : "";
    if (run.export_run_bookmarks == 0)
        return head + (stopped ? "nothing was exported." : "Nothing was exported: no bookmark of the range lies whole within one split.");
    const std::string bookmarks = counted(run.export_run_bookmarks, "bookmark", "bookmarks");
    if (bm.bookmarks_export_as_text_multisession) {
        std::string said = head + bookmarks + " added to the bookmark multisession tables: " +
                           counted(run.export_run_bookmarks, "row", "rows") + " in " +
                           std::filesystem::path(bm.header_path).filename().string();
        if (!bm.master_path.empty())
            said += " and " + counted(run.export_run_master_rows, "row", "rows") + " in " +
                    std::filesystem::path(bm.master_path).filename().string();
        return said + ".";
    }
    std::string splits;
    for (std::size_t k = 0; k < run.export_run_file_splits.size(); ++k)
        splits += (k ? ", " : "") + std::to_string(run.export_run_file_splits[k]);
    return head + bookmarks + " written into " +
           counted(static_cast<std::int64_t>(run.export_run_file_splits.size()), "file", "files") + " (split " + splits + ").";
}

// The end of an export of a file that is one split, run to the end or stopped; `said` closes it
// unless the multisession tables took the rows.
void end_one_split_export(Workbench& wb, const std::string& said = "All done!") {
    wb.bookmarks.export_category_only = false;
    if (!wb.multisession.bookmark.bookmarks_export_as_text_multisession) wb.prompts().message(said);
    clear_and_regenerate_channel78_with_sorted_bookmarks(wb, selected_bookmark(wb));
}

// The export of a file that is one split, as a long step: the samples are copied and the file
// written off the window thread, the save bar following the copying; "Stop export" ends the step
// before the file is written, so a stopped export leaves no file behind (an existing file of that
// name stays as it was).
class OneSplitBookmarkExport final : public LongStep {
public:
    OneSplitBookmarkExport(const ChannelStore& store, BookmarkFile file) : store_(store), file_(std::move(file)) {}

    void run() override {
        report();
        const bool filled = fill_bookmark_blocks(store_, file_, [this](int percent) {
            if (percent != percent_.exchange(percent)) report();
            return !stopped();
        });
        if (!filled || stopped()) return;
        written_ = write_bookmark_file(file_);
        percent_ = 100;
        ended_ = true;
    }

    void show(Workbench& wb) override { set_control_value(wb.controls, ctl::save_data_progress_bar, percent_.load()); }

    void finish(Workbench& wb) override {
        ControlModel& c = wb.controls;
        set_control_visible(c, ctl::stop_export_button, false);
        if (!ended_) {
            set_control_value(c, ctl::save_data_progress_bar, 0);
            end_one_split_export(wb, "Bookmark export stopped: " + file_.path.string() + " was not written.");
            return;
        }
        conclude_bookmark_file(wb, file_, written_);
        end_one_split_export(wb);
    }

private:
    const ChannelStore& store_;
    BookmarkFile file_;
    std::atomic<int> percent_{0};
    bool written_ = false;
    std::atomic<bool> ended_{false};
};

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

// The export of a file that is one split: the file's samples are copied on the long step; the
// multisession tables take their rows at once.
void start_one_split_export(Workbench& wb) {
    const std::int64_t first = split_first_sample(wb.split);
    const std::vector<std::size_t> rows = split_candidates(wb, first);
    if (rows.empty() || wb.multisession.bookmark.bookmarks_export_as_text_multisession) {
        export_loaded_split(wb);
        end_one_split_export(wb);
        return;
    }
    if (wb.loop.long_step) {
        // Another step holds the store until it ends.
        wb.bookmarks.export_category_only = false;
        wb.prompts().message("An export is running; press \"Stop export\" to end it first.");
        return;
    }
    std::optional<BookmarkFile> f = plan_bookmark_file(wb, rows, first);
    if (!f) {
        end_one_split_export(wb);
        return;
    }
    ControlModel& c = wb.controls;
    set_control_value(c, ctl::save_data_progress_bar, 0);
    set_control_visible(c, ctl::stop_export_button, true);
    set_control_enabled(c, ctl::stop_export_button, true);
    start_long_step(wb, std::make_shared<OneSplitBookmarkExport>(wb.store, std::move(*f)));
}

// Runs the bookmark export over the file: on a long step when the file is one split, otherwise through
// the batch driver, which loads the split of each next bookmark.
void start_bookmark_export(Workbench& wb) {
    BookmarkTable& t = table(wb);
    t.sort_by_start();
    t.clear_exported_flags();
    wb.bookmarks.export_run_bookmarks = 0;
    wb.bookmarks.export_run_master_rows = 0;
    wb.bookmarks.export_run_file_splits.clear();
    if (wb.split.max_halves <= 1) {
        start_one_split_export(wb);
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
    ex.batch_hooks.bookmark_export_end = bookmark_export_end;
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
