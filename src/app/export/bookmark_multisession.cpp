/*
 * Runs a bookmark multisession, in which one or two text tables stay open while bookmarks from
 * successive exports are appended as rows. The start button opens a summary table and, unless
 * summaries alone are chosen, a master table of samples, writes their title lines and locks the
 * choices that shape the columns. A save button then goes through
 * export_bookmarks_to_multisession, and append_bookmark_multisession_rows adds the rows of the
 * bookmark described in the shared multisession state. The same button pressed again stops the
 * session, closes both tables and commits them under their final names. Titles and rows are built
 * from the same option functions, so those inputs have to stay unchanged between start and stop.
 */
#include "app/export/bookmark_multisession.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/annotate/bookmark_actions.h"
#include "app/export/bookmark_export.h"
#include "app/common/control_areas.h"
#include "app/export/export_control.h"
#include "app/common/multisession.h"
#include "app/export/multisession_tables.h"
#include "app/export/save.h"
#include "app/common/workbench.h"
#include "controls/control_access.h"
#include "app/export/save_choice_controls.h"
#include "export/save_choices.h"
#include "export/text_table.h"
#include "controls/control_names.h"
#include "platform/fresh_file.h"

namespace vekt {

namespace {

const char* const kPage = "Multisession";
const char* const kStartCaption = "Initialise BM multisession";

// Pairs a check box with its caption; add_bookmark_multisession_controls creates the boxes in
// array order. bookmark_table_options reads the same ids one by one, so a new statistic needs an
// entry in both places.
struct StatBox {
    ControlId name;
    const char* caption;
};
const StatBox kStatBoxes[] = {
    {ctl::bookmarks_header_paramaters_max_cb, "Max value"},
    {ctl::bookmarks_header_paramaters_min_cb, "Min value"},
    {ctl::bookmarks_header_paramaters_mean_cb, "Mean value"},
    {ctl::bookmarks_header_paramaters_median_cb, "Median value"},
    {ctl::bookmarks_header_paramaters_stdev_cb, "Standard deviation and Variance"},
    {ctl::bookmarks_header_paramaters_max_event_cb, "+ d'point/time/date of max..."},
    {ctl::bookmarks_header_paramaters_min_event_cb, "+ d'point/time/date of min..."},
    {ctl::bookmarks_header_paramaters_range_cb, "Range"},
};

// Controls a running bookmark multisession disables (and the stop enables again).
const ControlId kLockedWhileRunning[] = {
    ctl::bookmark_export_summaries_to_multisession_header_cb,
    ctl::initialise_multi_session_button,
    ctl::boar_output_format_cb,
};
// The export range and kind choices the multisession fixes to "between the white lines".
constexpr ControlId kRangeBoxes[] = {ctl::save_split_cb, ctl::extremes_cb, ctl::save_between_white_lines_cb, ctl::output_raw_cb};

void set_save_buttons(Workbench& wb, bool on) {
    set_control_enabled(wb.controls, ctl::bookmark_multisession_save_button, on);
    set_control_enabled(wb.controls, ctl::bookmark_multisession_save_category_button, on);
}

// "Between the white lines" as the only export range, with the choices enabled or not; the
// in-view record and the exclusivity check see the same.
void range_between_white_lines(Workbench& wb, bool enabled) {
    ControlModel& c = wb.controls;
    set_control_checked(c, ctl::save_between_white_lines_cb, true);
    set_control_checked(c, ctl::save_split_cb, false);
    set_control_checked(c, ctl::extremes_cb, false);
    set_control_checked(c, ctl::output_raw_cb, false);
    // All four boxes follow the flag together, so while a session runs the user cannot leave the
    // white-line range that was just ticked.
    for (ControlId b : kRangeBoxes) set_control_enabled(c, b, enabled);
    wb.mirrors.save_split_cb_val = 0;
    wb.mirrors.extremes_cb_value = 0;
    wb.mirrors.output_raw_cb_val = 0;
    wb.exporting.range_box_in_view = {false, true, false};
    wb.exporting.range_box_seen = {false, true, false};
}

// The running/stopped look of the page and the flags that go with it.
void show_running(Workbench& wb, bool running) {
    // The activated flag set below is what the start/stop button and the save buttons test, so it
    // changes together with the captions and locks here.
    ControlModel& c = wb.controls;
    wb.exporting.bookmark_multisession_activated = running;
    set_control_visible(c, ctl::bookmarks_set_header_paramaters_groupbox, !running);
    set_control_text(c, ctl::bookmark_initialise_multisession_button, running ? "Stop BM multisession" : kStartCaption);
    for (ControlId n : kLockedWhileRunning) set_control_enabled(c, n, !running);
    // The close button stays hidden while tables are open, because stop is what closes the streams
    // and commits the files.
    set_control_visible(c, ctl::close_program_button, !running);
    set_save_buttons(wb, running);
}

// Finishes one table and tells whether it reached its final name. A null stream counts as success,
// which is how a session without a master table passes through stop. The stream state is tested
// after the flush and again after the close, since buffered data can still fail at either point; a
// failed table is discarded rather than committed.
bool close_table(std::unique_ptr<FreshFileStream>& f, const std::string& path) {
    if (!f) return true;
    f->flush();
    bool good = f->good();
    f->close();
    good = good && !f->fail();
    // The stream object is gone before the part file is discarded or committed, and the null
    // pointer also makes later row appends skip this table.
    f.reset();
    if (!good) {
        discard_part(path);
        return false;
    }
    return commit_part(path) == 0;
}

// Shared by the title line in start and by each appended bookmark, so both describe the same
// columns. Callers that write rows fill in the first sample, category and bookmark number
// afterwards.
TextTableSetup bookmark_master_setup(Workbench& wb, const SaveInputs& in) {
    TextTableSetup s = multisession_master_setup(wb, in);
    s.bookmark_master = true;
    s.short_layout = wb.controls.checked(ctl::boar_output_format_cb);
    return s;
}

// The integral set-up of the start: the baseline box parsed (an unparsable text counts as 0 and
// is written back); with the integral chosen the first ticked list entry is integrated and the
// integral controls are fixed for the session; with none ticked the integral is switched off.
void integral_setup(Workbench& wb) {
    ControlModel& c = wb.controls;
    BookmarkMultisessionState& bm = wb.multisession.bookmark;
    const double baseline = parse_double_or(c.text(ctl::bm_integrate_baseline_tb), 0.0);
    bm.bm_integral_baseline_val = baseline;
    // The box is parsed a second time with a fallback no user would enter, because a fallback of 0
    // cannot be told from a typed 0. Text such as "abc" yields 1e300 here and is replaced by "0",
    // while a typed "0" is left alone.
    if (parse_double_or(c.text(ctl::bm_integrate_baseline_tb), 1e300) == 1e300) c.set_text(ctl::bm_integrate_baseline_tb, "0");
    // -1 means no integral and stays in force on both early returns below, including when the
    // short layout is chosen.
    bm.bm_integral_channel = -1;
    if (!c.checked(ctl::bm_integrate_cb) || c.checked(ctl::boar_output_format_cb)) return;
    const std::vector<bool>& ticks = c.state(ctl::bm_integrate_listbox).item_checked;
    const auto at = std::find(ticks.begin(), ticks.end(), true);
    if (at == ticks.end()) {
        c.set_checked(ctl::bm_integrate_cb, false);
        return;
    }
    // The channel is the zero-based position in the list: ticks of false, false, true, true give
    // 2, and the later tick is ignored.
    bm.bm_integral_channel = static_cast<int>(at - ticks.begin());
    for (ControlId n : {ctl::bm_integrate_cb, ctl::bm_integrate_listbox, ctl::bm_integrate_baseline_tb}) c.set_enabled(n, false);
}

// Opens a session. Each early return comes before show_running, so a bad name, a refused overwrite
// or a file that cannot be created leaves the session stopped with the state's paths untouched.
// Once the files are open the order matters: the state and integral choice are settled before the
// summary titles are built from them, and the streams are handed over last.
void start(Workbench& wb) {
    ControlModel& c = wb.controls;
    BookmarkMultisessionState& bm = wb.multisession.bookmark;
    const bool summaries_only = c.checked(ctl::bookmark_export_summaries_to_multisession_header_cb);
    const std::string folder = control_text(c, ctl::textBox3);
    const std::string name = control_text(c, ctl::split_filename);
    const std::string counter = control_text(c, ctl::split_counter);
    const auto header = output_file_in_folder(folder, name, "_bookmark_multi_header_", counter, ".txt");
    const auto master = output_file_in_folder(folder, name, "_bookmark_multi_master_", counter, ".txt");
    if (!header || !master) {
        wb.prompts().message("The file name \"" + name + "\" cannot be used: it must not contain a folder or \"..\".",
                             "Multisession", MessageIcon::Warning);
        return;
    }
    // Every table this start would replace is named in the question.
    std::error_code ec;
    std::string existing;
    if (std::filesystem::exists(*header, ec)) existing += header->filename().string();
    // The master is asked about only when this start will write one; an old master file is no
    // obstacle to a summaries-only session.
    if (!summaries_only && std::filesystem::exists(*master, ec))
        existing += (existing.empty() ? "" : " ") + master->filename().string();
    if (!existing.empty() && wb.prompts().ask_yes_no("Overwrite existing file? " + existing, "Overwrite?",
                                                     MessageIcon::Question) != Answer::Yes) {
        range_between_white_lines(wb, true);
        return;
    }
    // Both tables grow under their part names; the final names are handed to commit_part only when
    // stop closes them.
    auto hf = std::make_unique<FreshFileStream>(part_path(header->string()));
    std::unique_ptr<FreshFileStream> mf;
    // With summaries only, this stays null, and that null is what later tells the row writer and
    // stop that there is no master table.
    if (!summaries_only) mf = std::make_unique<FreshFileStream>(part_path(master->string()));
    if (!hf->is_open() || (mf && !mf->is_open())) {
        // Only what this attempt created goes: a file that could not be made was never ours.
        if (hf->is_open()) discard_part(header->string());
        if (mf && mf->is_open()) discard_part(master->string());
        hf.reset();
        mf.reset();
        wb.prompts().message("Unable to create the bookmark multisession file(s) in " + folder, "Multisession",
                             MessageIcon::Error);
        return;
    }
    bm.header_path = header->string();
    bm.master_path = summaries_only ? std::string() : master->string();
    // False and 6 are the formatting a standard stream begins with. The values live in the session
    // state because each appended bookmark builds a new StreamTableWriter from them.
    bm.header_fixed = bm.master_fixed = false;
    bm.header_precision = bm.master_precision = 6;
    show_running(wb, true);
    wb.exporting.multi_counter = 0;

    const SaveInputs in = save_inputs_from_controls(wb);
    sync_save_params(c, wb.mirrors, in.gps);
    if (mf) {
        // This table is built only for its titles; rows get a table of their own for each
        // bookmark.
        const TextTable table(bookmark_master_setup(wb, in));
        // Each title is followed by a tab, the last one included, so titles A and B give A, tab,
        // B, tab and then the line end.
        std::string t;
        for (const std::string& h : table.headers()) t += h + "\t";
        *mf << t << "\r\n";
    }
    // Marks which event values occur in the loaded store. This has to precede the summary titles,
    // because bookmark_table_options passes these marks on; values beyond the array's size are
    // skipped.
    for (std::uint8_t v : wb.store.marked_events_global)
        if (v < bm.used.size()) bm.used[v] = true;
    // Also needed before the titles, as it fixes the integral item and baseline they are built
    // with.
    integral_setup(wb);
    *hf << bookmark_summary_titles(bookmark_table_options(wb, in)) << "\r\n";
    // From here the session state owns the streams, and append_bookmark_multisession_rows starts
    // writing to them as soon as they are non-null.
    bm.bm_multi_header_file = std::move(hf);
    bm.bm_multi_master_file = std::move(mf);

    range_between_white_lines(wb, false);
    write_protect_what_to_save_selection(wb);
    // Answering Yes clears the flag in the session state, so later starts skip all three prompts
    // while that state lives.
    if (bm.show_bm_multisession_notifications) {
        wb.prompts().message("Bookmark Multi-session initialised");
        wb.prompts().message("(Stop BM Multi-session to re-show Close application button)");
        if (wb.prompts().ask_yes_no("Hide these notifications in this current VEKT session?", "Hide notifications?") ==
            Answer::Yes)
            bm.show_bm_multisession_notifications = false;
    }
    raise_export_counter(wb);
}

// Ends the session. The activated flag falls first, so a save request is refused from then on, and
// the controls are unlocked whether or not the tables could be written.
void stop(Workbench& wb) {
    ControlModel& c = wb.controls;
    BookmarkMultisessionState& bm = wb.multisession.bookmark;
    show_running(wb, false);
    bm.bookmarks_export_as_text_multisession = false;
    bm.bookmarks_export_as_text_multisession_by_category = false;
    wb.exporting.export_all_bookmarks_all_splits = false;
    for (ControlId n : {ctl::bm_integrate_cb, ctl::bm_integrate_listbox, ctl::bm_integrate_baseline_tb}) c.set_enabled(n, true);
    // Each result has its own variable so that a failed summary table does not keep the master
    // from being closed, which a direct && between the two calls would do.
    const bool header_good = close_table(bm.bm_multi_header_file, bm.header_path);
    const bool master_good = close_table(bm.bm_multi_master_file, bm.master_path);
    const bool good = header_good && master_good;
    // Success is reported only when both tables were committed, and the message names the summary
    // table's path.
    if (good) {
        report_files_created(wb, bm.header_path);
    } else {
        wb.prompts().message("The bookmark multisession tables could not be written completely: " + bm.header_path,
                             "Multisession", MessageIcon::Error);
    }
    range_between_white_lines(wb, true);
    unwrite_protect_what_to_save_selection(wb);
}

}  // namespace

// Declares the page's controls. The integral controls must already be in the table when this runs,
// since they are only moved to this page and made visible.
void add_bookmark_multisession_controls(ControlTable& t) {
    t.add(button(ctl::bookmark_initialise_multisession_button, "Initialise BM multisession (text/column)", kPage))
        .on_click = initialise_bm_multisession_actual;
    ControlDef& save = t.add(button(ctl::bookmark_multisession_save_button, "Save bookmarks in range to multisession", kPage));
    // Both save buttons start disabled because there is no open table to append to; show_running
    // enables them.
    save.initial.enabled = false;
    save.on_click = [](Workbench& wb) { bm_multisession_save_function(wb, false); };
    ControlDef& save_category = t.add(
        button(ctl::bookmark_multisession_save_category_button, "Save bookmarks in range + category to multisession", kPage));
    save_category.initial.enabled = false;
    save_category.on_click = [](Workbench& wb) { bm_multisession_save_function(wb, true); };
    // Ticked by default, so a start with untouched settings creates the summary table alone.
    t.add(check_box(ctl::bookmark_export_summaries_to_multisession_header_cb, "Header summaries only (no master data file)",
                    kPage, true));
    t.add(check_box(ctl::boar_output_format_cb, "Viro-Ruzi output format", kPage, false));
    ControlDef group = label(ctl::bookmarks_set_header_paramaters_groupbox, "Bookmarks header parameters", kPage);
    group.kind = ControlKind::Group;
    t.add(std::move(group));
    for (const StatBox& b : kStatBoxes) t.add(check_box(b.name, b.caption, kPage, false));
    // The integral choice declared with the window's rows comes onto this page with its list.
    for (ControlId n : {ctl::bm_integrate_cb, ctl::bm_integrate_listbox, ctl::bm_integrate_baseline_tb}) {
        ControlDef* d = t.find(n);
        // A missing declaration stops the set-up here, which is also why the list can be used
        // below without another null check.
        if (d == nullptr) throw std::logic_error(std::string("undeclared control: ") + std::string(n));
        d->page = kPage;
        d->initial.visible = true;
    }
    ControlDef* list = t.find(ctl::bm_integrate_listbox);
    list->initial.items.clear();
    for (const BookmarkIntegralItem& it : bookmark_integral_items()) list->initial.items.emplace_back(it.name);
    // One unticked flag per item keeps the two lists the same length; integral_setup turns a
    // position in these flags into the integral item, so the order of bookmark_integral_items
    // matters.
    list->initial.item_checked.assign(list->initial.items.size(), false);
}

// Collects what shapes the summary table. It is called for the titles at the start and again for
// each bookmark, reading the boxes as they stand at that moment, so a box changed in between would
// put rows out of step with the titles.
BookmarkTableOptions bookmark_table_options(Workbench& wb, const SaveInputs& in) {
    const ControlModel& c = wb.controls;
    const BookmarkMultisessionState& bm = wb.multisession.bookmark;
    BookmarkTableOptions o;
    // Only a pointer is kept, so the options must not outlive the workbench.
    o.mirrors = &wb.mirrors;
    o.short_layout = c.checked(ctl::boar_output_format_cb);
    o.stats.max = c.checked(ctl::bookmarks_header_paramaters_max_cb);
    o.stats.min = c.checked(ctl::bookmarks_header_paramaters_min_cb);
    o.stats.mean = c.checked(ctl::bookmarks_header_paramaters_mean_cb);
    o.stats.median = c.checked(ctl::bookmarks_header_paramaters_median_cb);
    o.stats.stdev = c.checked(ctl::bookmarks_header_paramaters_stdev_cb);
    o.stats.max_event = c.checked(ctl::bookmarks_header_paramaters_max_event_cb);
    o.stats.min_event = c.checked(ctl::bookmarks_header_paramaters_min_event_cb);
    o.range = c.checked(ctl::bookmarks_header_paramaters_range_cb);
    o.marked_used = bm.used;
    // Taken from the session state and not from the list, so rows keep the item chosen at the
    // start; -1 means none.
    o.integral_item = bm.bm_integral_channel;
    o.integral_baseline = bm.bm_integral_baseline_val;
    o.ground_pressure = wb.mirrors.ground_pressure_val;
    o.pressure_string = safe_cell_text(in.pressure_string);
    o.vecsum_force_power = in.vecsum_force_power_cb_val;
    o.magxoff = in.magxoff;
    o.magyoff = in.magyoff;
    o.magzoff = in.magzoff;
    for (const std::string& d : in.differential_names) o.differential_names.push_back(safe_cell_text(d));
    o.differential_planes = in.differential_planes;
    return o;
}

// Appends one bookmark to the open tables. The caller must first set bookmark_row, first and last
// in the session state; first and last are both inclusive sample indexes. A row outside the
// bookmark table or a range outside the loaded samples writes nothing and gives no message.
void append_bookmark_multisession_rows(Workbench& wb, const SaveInputs& in) {
    BookmarkMultisessionState& bm = wb.multisession.bookmark;
    const ChannelStore& st = wb.store;
    const std::int64_t T = st.target_events;
    if (bm.bookmark_row < 0 || static_cast<std::size_t>(bm.bookmark_row) >= wb.bookmarks.table.size()) return;
    // With 1000 samples, 990 to 999 passes, while a last of 1000 is rejected. An equal first and
    // last is a valid range of one sample.
    if (bm.first < 0 || bm.last < bm.first || bm.last >= T) return;
    const Bookmark& x = wb.bookmarks.table[static_cast<std::size_t>(bm.bookmark_row)];
    const std::vector<std::string>& names = wb.controls.state(ctl::bookmark_category_combo).items;
    // A category index outside the combo's items gives an empty cell, and the bookmark is still
    // written.
    const std::string category =
        x.category >= 0 && static_cast<std::size_t>(x.category) < names.size() ? names[static_cast<std::size_t>(x.category)]
                                                                               : std::string();
    BookmarkRowFacts f;
    f.split = static_cast<std::int32_t>(in.split_number);
    // Rows count from 0 in the table but from 1 in the output: row 0 is written as bookmark 1.
    f.bookmark_number = bm.bookmark_row + 1;
    f.category = safe_cell_text(category);
    // Read before append_master_rows runs, so the summary row carries the counter as it stood
    // ahead of this bookmark's master rows.
    f.pointer = wb.exporting.multi_counter;
    f.file_name = safe_cell_text(wb.controls.text(ctl::save_file_name_tb));
    f.o = export_split_first_sample(wb, in);
    f.first = bm.first;
    f.last = bm.last;
    if (bm.bm_multi_header_file) {
        StreamTableWriter h(*bm.bm_multi_header_file, bm.header_fixed, bm.header_precision);
        write_bookmark_summary_row(h.w, st, bookmark_table_options(wb, in), f);
    }
    // Declared outside the block below so that the writer and table still exist when
    // append_master_rows is given pointers to them.
    std::unique_ptr<StreamTableWriter> out;
    std::unique_ptr<TextTable> table;
    if (bm.bm_multi_master_file) {
        out = std::make_unique<StreamTableWriter>(*bm.bm_multi_master_file, bm.master_fixed, bm.master_precision);
        TextTableSetup s = bookmark_master_setup(wb, in);
        s.o = f.o;
        s.category_cell = f.category;
        s.bookmark_number = f.bookmark_number;
        table = std::make_unique<TextTable>(s);
    }
    // The end is passed as one past the inclusive last, so 10 to 19 goes in as 10 and 20. The call
    // is made even without a master table, with null pointers, and its return value still adds to
    // the run's row count.
    wb.bookmarks.export_run_master_rows += append_master_rows(wb, in, table.get(), out ? &out->w : nullptr, bm.first, bm.last + 1);
}

// One button serves both ways, and the activated flag decides which, not the caption shown.
void initialise_bm_multisession_actual(Workbench& wb) {
    trace(wb, "initialise_bm_multisession_actual");
    if (wb.exporting.bookmark_multisession_activated) {
        stop(wb);
    } else {
        start(wb);
    }
}

// Handles both save buttons. The two flags record that the coming export is a table run and
// whether it is limited to the category; they are set before the export begins and stay set until
// stop clears them.
void bm_multisession_save_function(Workbench& wb, bool by_category) {
    trace(wb, "bm_multisession_save_function");
    if (!wb.exporting.bookmark_multisession_activated) return;
    BookmarkMultisessionState& bm = wb.multisession.bookmark;
    bm.bookmarks_export_as_text_multisession = true;
    bm.bookmarks_export_as_text_multisession_by_category = by_category;
    export_bookmarks_to_multisession(wb, by_category);
}

}  // namespace vekt
