/*
 * Turns the split list into marks and then works through them as a small state machine stepped by
 * the main loop. batch_pending_split is 0 until the first split is asked for, then names the split
 * whose load is awaited; a step returns early until that split is the loaded one. The run borrows
 * selecting_data_split_value for its load requests, so the start stores the old value and
 * end_batch puts it back.
 */
#include "export/batch_export.h"

#include <string>

#include "app/workbench.h"
#include "export/export_by_days.h"
#include "export/save.h"
#include "export/split_list.h"

namespace vekt {

namespace {

// First marked split after `after` (1-based), 0 when none.
std::int32_t next_marked(const std::vector<std::uint8_t>& list, std::int32_t after) {
    // Entry i marks split i + 1, so index `after` is already the split behind it: after = 3 starts
    // at entry 3, which is split 4.
    for (std::size_t i = static_cast<std::size_t>(after < 0 ? 0 : after); i < list.size(); ++i)
        if (list[i]) return static_cast<std::int32_t>(i) + 1;
    return 0;
}

void end_batch(Workbench& wb) {
    ExportState& ex = wb.exporting;
    wb.requests.load_and_save_all_data = false;
    wb.requests.selecting_data_split_value = ex.selecting_data_split_value_store;
    ex.batch_pending_split = 0;
    ex.export_all_splits_alternate_25_75 = false;
    // A run that wrote nothing says so instead of claiming success.
    if (ex.batch_files_written > 0) wb.prompts().message("All done!");
    else wb.prompts().message("Nothing was exported: no marked split holds data of the chosen range.");
}

}  // namespace

void export_all_data_actual(Workbench& wb) {
    ExportState& ex = wb.exporting;
    const std::string text = wb.controls.index_of("textBox15") >= 0 ? wb.controls.text("textBox15") : "0";
    SplitListContext ctx;
    ctx.splits_in_file = wb.split.number_of_splits_in_file;
    ctx.current_split = wb.split.split_loaded_tb_value;
    ctx.total_samples = wb.split.total_events;
    ctx.initial_events_per_file = wb.split.initial_events_per_file;
    ctx.event_range_export = ex.save_specific_events;
    const SplitListResult r = parse_split_list(text, ctx);
    if (r.syntax_error) wb.prompts().message("Please check your syntax");
    ex.split_list = r.marks;
    ex.export_all_splits_alternate_25_75 = r.alternating;
    ex.batch_pending_split = 0;
    ex.batch_files_written = 0;
    ex.selecting_data_split_value_store = wb.requests.selecting_data_split_value;
    wb.requests.selecting_data_split_value = -1;
    // A hook that is already set stays in place.
    if (!wb.loop.hooks.batch_step) wb.loop.hooks.batch_step = load_and_save_all_data_function;
    wb.requests.load_and_save_all_data = true;
}

void export_all_data_Click(Workbench& wb) { export_all_data_actual(wb); }

void load_and_save_all_data_function(Workbench& wb) {
    ExportState& ex = wb.exporting;
    if (!wb.requests.load_and_save_all_data) return;
    const std::int32_t loaded = wb.split.split_loaded_tb_value;
    std::int32_t after = 0;
    if (ex.batch_pending_split > 0) {
        if (loaded != ex.batch_pending_split) return;  // the split is still loading
        wb.base.store.Left_extreme_value = 0;
        wb.base.store.Right_extreme_value = std::max(0, wb.store.target_events - 1);
        ex.range_set_by_caller = false;
        const SaveResult res = save(wb, save_inputs_from_controls(wb));
        // Only a written file counts, but the run moves past the split whatever the result, so a
        // save that wrote nothing is not repeated.
        if (res == SaveResult::Written) ++ex.batch_files_written;
        after = ex.batch_pending_split;
    }
    const std::int32_t next = next_marked(ex.split_list, after);
    // by_days_before_next_split is called first, even when next is 0; a false result ends the run
    // just as a missing mark does.
    if (!by_days_before_next_split(wb, next) || next == 0) {
        end_batch(wb);
        return;
    }
    ex.batch_pending_split = next;
    // A split that is already loaded needs no request: the next step finds it equal to the pending
    // one and saves it.
    if (next != loaded) {
        wb.requests.selecting_data_split_value = next;
        wb.requests.load_new_data = true;
    }
}

}  // namespace vekt
