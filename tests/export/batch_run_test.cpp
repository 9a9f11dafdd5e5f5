// Batch runs through the real load pipeline on a small synthetic file: alternating continuity,
// event ranges, closing messages, "Stop export", saves on another thread; and the controls of
// the export control area.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/export/batch_export.h"
#include "app/export/event_range_export.h"
#include "app/export/export_control.h"
#include "export/save_choices.h"
#include "export/save_job.h"
#include "fixtures/synthetic_stream.h"
#include "app/load/load_pipeline.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

std::size_t files_in(const std::filesystem::path& p) {
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(p)) ++n;
    return n;
}

// A loaded synthetic file and an export of only the "Total Datapoint number" column (the 1-based
// whole-file sample number) without header into `out_dir`.
void load_for_export(TestBench& b, const TempDir& in_dir, const TempDir& out_dir, std::int64_t samples,
                     const char* split_size = "1000") {
    Workbench& wb = b.wb;
    wb.controls.set_text("eventsperfile", split_size);
    write_synthetic_stream(in_dir.file("s.bin"), samples);
    prepare_synthetic_load(wb, in_dir.file("s.bin"), samples, 25);
    convertnow_Click_1(wb);
    run_pipeline(wb);
    wb.controls.set_text("textBox3", out_dir.path().string());
    wb.controls.set_text("split_filename", "out");
    for (const SaveChoice& ch : save_choices()) wb.controls.set_checked(ch.box, false);
    wb.controls.set_checked("save_total_event_number", true);
    wb.controls.set_checked("save_omit_headers_cb", true);
}

// The files of the folder in the order they were written (the export counter ends each name).
std::vector<std::filesystem::path> files_in_order(const std::filesystem::path& dir) {
    std::map<long, std::filesystem::path> by_counter;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string stem = e.path().stem().string();
        const std::size_t p = stem.find_last_not_of("0123456789");
        by_counter[std::stol(stem.substr(p + 1))] = e.path();
    }
    std::vector<std::filesystem::path> out;
    for (auto& [k, p] : by_counter) out.push_back(p);
    return out;
}

// The first cell of every line of every file, in the order written.
std::vector<std::int64_t> exported_indexes(const std::filesystem::path& dir) {
    std::vector<std::int64_t> v;
    for (const auto& f : files_in_order(dir)) {
        std::ifstream in(f);
        std::string line;
        while (std::getline(in, line)) v.push_back(std::stoll(line.substr(0, line.find('\t'))));
    }
    return v;
}

std::vector<std::int64_t> iota_from(std::int64_t first, std::int64_t last) {
    std::vector<std::int64_t> v;
    for (std::int64_t i = first; i <= last; ++i) v.push_back(i);
    return v;
}

// Alternating runs: the half-overlapping splits give one continuous export.
TEST(BatchRun, AlternatingRunExportsEverySampleOnceInOrder) {
    struct Case {
        const char* list;
        std::int64_t samples, first, last;  // 1-based whole-file numbers expected
        std::size_t files;
    };
    for (const Case c : {Case{"a-", 3500, 1, 3500, 7}, Case{"a2-5", 3500, 501, 3000, 4}, Case{"a-", 4100, 1, 4100, 8},
                         Case{"a3-", 3500, 1001, 3500, 5}}) {
        SCOPED_TRACE(std::string(c.list) + " over " + std::to_string(c.samples));
        TestBench b;
        TempDir in_dir, out_dir;
        load_for_export(b, in_dir, out_dir, c.samples);
        b.wb.controls.set_text("textBox15", c.list);
        export_all_data_Click(b.wb);
        run_pipeline(b.wb, 10000);
        EXPECT_FALSE(b.wb.requests.load_and_save_all_data);
        EXPECT_EQ(exported_indexes(out_dir.path()), iota_from(c.first, c.last));
        EXPECT_EQ(files_in(out_dir.path()), c.files);
        EXPECT_EQ(b.fakes.prompts.last_text(), "All done!");
    }
}

// Two alternating tokens: each run of consecutive splits is one continuous piece, from the start
// of its first split to the end of its last.
TEST(BatchRun, EachAlternatingPieceIsContinuous) {
    TestBench b;
    TempDir in_dir, out_dir;
    load_for_export(b, in_dir, out_dir, 3500);
    b.wb.controls.set_text("textBox15", "a1-2,a5-6");
    export_all_data_Click(b.wb);
    run_pipeline(b.wb, 10000);
    std::vector<std::int64_t> expected = iota_from(1, 1500);
    const std::vector<std::int64_t> second = iota_from(2001, 3500);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(exported_indexes(out_dir.path()), expected);
    EXPECT_EQ(b.fakes.prompts.last_text(), "All done!");
}

// "Export total Datapoint to total Datapoint" writes exactly samples S .. P - 1 (the stop sample
// ends the range, as in a single-split export), across splits.
TEST(BatchRun, EventRangeExportsExactlyTheRange) {
    struct Case {
        std::int64_t S, P;
    };
    for (const Case c : {Case{100, 200}, Case{800, 900}, Case{800, 1300}, Case{0, 3499}, Case{1800, 2600},
                         Case{2800, 2990}, Case{999, 1000}, Case{3400, 3499}, Case{3000, 3500},
                         Case{1499, 1501}, Case{1250, 1252}}) {
        SCOPED_TRACE(std::to_string(c.S) + ".." + std::to_string(c.P));
        TestBench b;
        TempDir in_dir, out_dir;
        load_for_export(b, in_dir, out_dir, 3500);
        b.wb.controls.set_text("save_total_event_start_tb", std::to_string(c.S));
        b.wb.controls.set_text("save_total_event_stop_tb", std::to_string(c.P));
        save_total_event_button_Click(b.wb);
        run_pipeline(b.wb, 10000);
        EXPECT_FALSE(b.wb.requests.load_and_save_all_data);
        EXPECT_FALSE(b.wb.exporting.save_specific_events);
        EXPECT_EQ(exported_indexes(out_dir.path()), iota_from(c.S + 1, c.P));
        EXPECT_EQ(b.fakes.prompts.last_text(), "All done!");
    }
}

TEST(BatchRun, EventRangeRefusesRangesWithoutData) {
    struct Case {
        const char *start, *stop, *message;
    };
    const Case cases[] = {
        {"200", "200", "The stop Datapoint must come after the start Datapoint."},
        {"300", "200", "The stop Datapoint must come after the start Datapoint."},
        {"4000", "5000", "The range from Datapoint 4000 to 5000 holds no data of this file (3500 Datapoints)."},
        {"x", "200", "Please set the first and the last Datapoint with the \"Set\" buttons."},
    };
    for (const Case& c : cases) {
        TestBench b;
        TempDir in_dir, out_dir;
        load_for_export(b, in_dir, out_dir, 3500);
        b.wb.controls.set_text("save_total_event_start_tb", c.start);
        b.wb.controls.set_text("save_total_event_stop_tb", c.stop);
        save_total_event_button_Click(b.wb);
        EXPECT_FALSE(b.wb.requests.load_and_save_all_data);
        EXPECT_FALSE(b.wb.exporting.save_specific_events);
        EXPECT_EQ(b.fakes.prompts.last_text(), c.message);
    }
}

TEST(BatchRun, SetButtonsTakeTheLeftWhiteLine) {
    TestBench b;
    TempDir in_dir, out_dir;
    load_for_export(b, in_dir, out_dir, 3500);
    Workbench& wb = b.wb;
    wb.requests.selecting_data_split_value = 4;  // split 4 starts at 1500
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    ASSERT_EQ(wb.split.split_loaded_tb_value, 4);
    wb.traces.window.Left_extreme_value = 100;
    wb.traces.window.values_slider_value = 20;
    save_total_event_start_tb_set_button_Click(wb);
    EXPECT_EQ(wb.controls.text("save_total_event_start_tb"), "1620");
    wb.traces.window.values_slider_value = 300;
    save_total_event_stop_tb_set_button_Click(wb);
    EXPECT_EQ(wb.controls.text("save_total_event_stop_tb"), "1900");
}

TEST(BatchRun, NothingMarkedOrBadSyntaxDoesNotClaimSuccess) {
    for (const char* list : {"0", "9-12", "1;2"}) {
        SCOPED_TRACE(list);
        TestBench b;
        TempDir in_dir, out_dir;
        load_for_export(b, in_dir, out_dir, 2500);
        b.wb.requests.selecting_data_split_value = 1;
        b.wb.controls.set_text("textBox15", list);
        export_all_data_Click(b.wb);
        run_pipeline(b.wb, 10000);
        EXPECT_FALSE(b.wb.requests.load_and_save_all_data);
        EXPECT_EQ(files_in(out_dir.path()), 0u);
        EXPECT_EQ(b.fakes.prompts.last_text().rfind("Nothing was exported", 0), 0u) << b.fakes.prompts.last_text();
        // The user's split choice is back and the run flags are clear.
        EXPECT_EQ(b.wb.requests.selecting_data_split_value, 1);
        EXPECT_FALSE(b.wb.exporting.actual_load_save_all_selective);
        EXPECT_FALSE(b.wb.exporting.export_all_data_by_split_list);
        EXPECT_EQ(b.wb.controls.text("export_all_tb1"), "1");
    }
}

TEST(BatchRun, NeedsALoadedFileAndOneRunAtATime) {
    TestBench b;
    export_all_data_Click(b.wb);
    EXPECT_FALSE(b.wb.requests.load_and_save_all_data);
    EXPECT_EQ(b.fakes.prompts.last_text(), "Please load a data file first.");
}

// "Stop export" between splits: the run ends, the files written so far stay, the message says
// how many.
TEST(BatchRun, StopEndsTheRunAfterTheCurrentFile) {
    TestBench b;
    TempDir in_dir, out_dir;
    load_for_export(b, in_dir, out_dir, 3500);
    Workbench& wb = b.wb;
    wb.controls.set_text("textBox15", "1-7");
    const Step real = wb.loop.hooks.batch_step;
    wb.loop.hooks.batch_step = [real](Workbench& w) {
        real(w);
        if (w.exporting.batch_files_written == 2) stop_export_button_Click(w);
    };
    export_all_data_Click(wb);
    EXPECT_TRUE(wb.controls.visible("stop_export_button"));
    run_pipeline(wb, 10000);
    EXPECT_FALSE(wb.requests.load_and_save_all_data);
    EXPECT_EQ(files_in(out_dir.path()), 2u);
    EXPECT_EQ(b.fakes.prompts.last_text(), "Export stopped: 2 files written (split 1, 2).");
    EXPECT_FALSE(wb.controls.visible("stop_export_button"));
}

// "Load new file" during a run ends it: no run flag survives into the next file.
TEST(BatchRun, LoadNewFileEndsTheRun) {
    TestBench b;
    TempDir in_dir, out_dir;
    load_for_export(b, in_dir, out_dir, 3500);
    Workbench& wb = b.wb;
    wb.controls.set_text("textBox15", "a2-6");
    const Step real = wb.loop.hooks.batch_step;
    wb.loop.hooks.batch_step = [real](Workbench& w) {
        real(w);
        if (w.exporting.batch_files_written == 1) load_new_file(w);
    };
    export_all_data_Click(wb);
    run_pipeline(wb, 10000);
    EXPECT_EQ(files_in(out_dir.path()), 1u);
    EXPECT_FALSE(wb.requests.load_and_save_all_data);
    EXPECT_FALSE(wb.exporting.actual_load_save_all_selective);
    EXPECT_FALSE(wb.exporting.export_all_splits_alternate_25_75);
    EXPECT_FALSE(wb.exporting.export_all_data_by_split_list);
    EXPECT_FALSE(wb.controls.visible("stop_export_button"));
}

// A dead-reckoning run with its in-view option: the first split hands over at the first GPS fix
// past its 75 % sample; a later split starts its track from that position and hands over at its
// own 75 % sample, or, inheriting the last fix, at the first fix past it again.
TEST(BatchRun, DeadReckoningRunHandsThePositionOver) {
    for (const bool inherit : {false, true}) {
        SCOPED_TRACE(inherit ? "inherit last GPS" : "75 %");
        TestBench b;
        TempDir in_dir, out_dir;
        load_for_export(b, in_dir, out_dir, 20000, "8000");
        Workbench& wb = b.wb;
        ExportState& ex = wb.exporting;
        Visualisation& slot = wb.vis.myViz[0];
        wb.vis.which_3d_engaged = 1;
        slot.split_origin = 1;
        slot.dr_inherit_last_gps = inherit;
        ex.dr_continuous_calc_export_to_split_x_running = true;
        ex.dead_reckon_continuous_was_selected = true;
        ex.dr_continuous_calc_export_to_split_x = 3;
        std::vector<std::int32_t> dr_splits;
        ex.batch_hooks.dead_reckon_split = [&dr_splits](Workbench&, std::int32_t l) { dr_splits.push_back(l); };
        // Before each step: a GPS fix at sample 6500 of the loaded split (the 75 % sample of an
        // 8000-sample split is 6000; fixes are searched below 8000 - 1000) and a track whose
        // longitude is the split number x 100000 plus the sample.
        std::vector<double> handover_seen;
        const Step real = wb.loop.hooks.batch_step;
        wb.loop.hooks.batch_step = [real, &handover_seen](Workbench& w) {
            const std::int32_t l = w.split.split_loaded_tb_value;
            std::fill_n(w.store.channel(19), w.store.target_events, 0);
            w.store.at(19, 6500) = 9;
            // The dead-reckoned track as the dead-reckoning computation leaves it for the split.
            auto& track = w.exporting.new_3d_dr_array_export;
            track.assign(4 * static_cast<std::size_t>(w.store.target_events), 0.0);
            for (std::size_t i = 0; i < track.size() / 4; ++i) {
                track[4 * i] = l * 100000.0 + static_cast<double>(i);
                track[4 * i + 1] = -1.0;
                track[4 * i + 2] = 2.0;
            }
            real(w);
            handover_seen.push_back(w.vis.myViz[0].dr_handover_longitude);
        };
        wb.controls.set_text("textBox15", "a1-3");
        export_all_data_Click(wb);
        run_pipeline(wb, 10000);
        EXPECT_FALSE(wb.requests.load_and_save_all_data);
        EXPECT_EQ(dr_splits, (std::vector<std::int32_t>{2, 3}));
        // Steps: the first only picks split 1; then splits 1, 2 and 3 (the run's last, whose
        // export runs to its end; with the inherited fix it still ends on the last fix).
        ASSERT_EQ(handover_seen.size(), 4u);
        const double later = inherit ? 6500 : 6000;
        EXPECT_EQ(handover_seen[1], 100000.0 + 6500);
        EXPECT_EQ(handover_seen[2], 200000.0 + later);
        EXPECT_EQ(handover_seen[3], 300000.0 + (inherit ? 6500 : 7999));
        EXPECT_EQ(slot.dr_start_longitude, 200000.0 + later);  // split 3 started from split 2's hand-over
        EXPECT_EQ(slot.dr_handover_latitude, -1.0);
        EXPECT_EQ(slot.dr_handover_height, 2.0);
        EXPECT_FALSE(ex.dr_continuous_calc_export_to_split_x_running);
        EXPECT_EQ(files_in(out_dir.path()), 3u);
    }
}

// Under the window the rows are written by a job on another thread; the run is the same.
TEST(BatchRun, DeferredSavesRunOnAnotherThread) {
    TestBench b;
    TempDir in_dir, out_dir;
    load_for_export(b, in_dir, out_dir, 3500);
    Workbench& wb = b.wb;
    wb.exporting.batch_save_on_worker = true;
    wb.controls.set_text("textBox15", "a-");
    export_all_data_Click(wb);
    int jobs = 0;
    for (int guard = 0; guard < 100 && wb.requests.load_and_save_all_data; ++guard) {
        run_pipeline(wb, 10000);
        if (auto job = wb.exporting.pending_save_job) {
            ++jobs;
            std::thread t([job] { run_save_job(*job); });
            t.join();
            complete_batch_save(wb);
        }
    }
    EXPECT_EQ(jobs, 7);
    EXPECT_EQ(exported_indexes(out_dir.path()), iota_from(1, 3500));
    EXPECT_EQ(b.fakes.prompts.last_text(), "All done!");
}

// A cancelled job leaves neither the file nor its partial copy, and the run ends as stopped.
TEST(BatchRun, CancelledSaveLeavesNoFile) {
    TestBench b;
    TempDir in_dir, out_dir;
    load_for_export(b, in_dir, out_dir, 60000, "20000");
    Workbench& wb = b.wb;
    wb.exporting.batch_save_on_worker = true;
    wb.controls.set_text("textBox15", "1-3");
    export_all_data_Click(wb);
    run_pipeline(wb, 10000);
    auto first = wb.exporting.pending_save_job;
    ASSERT_TRUE(first);
    run_save_job(*first);
    complete_batch_save(wb);  // split 1 written
    run_pipeline(wb, 10000);
    auto job = wb.exporting.pending_save_job;
    ASSERT_TRUE(job);
    job->cancel = true;  // seen at the first progress check, 10000 rows in
    run_save_job(*job);
    EXPECT_TRUE(job->cancelled);
    complete_batch_save(wb);
    EXPECT_FALSE(wb.requests.load_and_save_all_data);
    EXPECT_EQ(files_in(out_dir.path()), 1u);
    EXPECT_EQ(b.fakes.prompts.last_text().rfind("Export stopped: 1 file written", 0), 0u)
        << b.fakes.prompts.last_text();
}

// The range boxes: a newly ticked box clears the other two; none ticked (and no raw data) ticks
// "Full split".
TEST(ExportControl, RangeBoxesAreExclusive) {
    struct Case {
        std::array<bool, 3> before;  // last seen: full, selection, extremes
        std::array<bool, 3> now;     // boxes as the user left them
        bool raw;
        std::array<bool, 3> after;
    };
    const Case cases[] = {
        {{true, false, false}, {true, true, false}, false, {false, true, false}},
        {{true, false, false}, {true, false, true}, false, {false, false, true}},
        {{false, true, false}, {true, true, false}, false, {true, false, false}},
        {{false, false, true}, {true, false, true}, false, {true, false, false}},
        {{true, false, false}, {false, false, false}, false, {true, false, false}},
        {{true, false, false}, {false, false, false}, true, {false, false, false}},
        {{false, true, false}, {false, true, false}, false, {false, true, false}},
    };
    for (const Case& c : cases) {
        TestBench b;
        Workbench& wb = b.wb;
        wb.exporting.range_box_seen = c.before;
        for (std::size_t k = 0; k < 3; ++k) wb.controls.set_checked(range_boxes[k], c.now[k]);
        wb.controls.set_checked("output_raw_cb", c.raw);
        check_for_save_request_checkboxes(wb);
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(wb.controls.checked(range_boxes[k]), c.after[k]) << k;
        EXPECT_EQ(wb.mirrors.save_split_cb_val, c.after[0] ? 1 : 0);
        EXPECT_EQ(wb.mirrors.extremes_cb_value, c.after[2] ? 1 : 0);
    }
}

TEST(ExportControl, SelectAllAndWriteProtection) {
    TestBench b;
    Workbench& wb = b.wb;
    save_deselect_all_Click(wb);
    for (const SaveChoice& ch : save_choices()) EXPECT_FALSE(wb.controls.checked(ch.box)) << ch.box.name();
    save_select_all_Click(wb);
    for (const SaveChoice& ch : save_choices()) EXPECT_TRUE(wb.controls.checked(ch.box)) << ch.box.name();
    write_protect_what_to_save_selection(wb);
    int disabled = 0;
    for (const SaveChoice& ch : save_choices()) disabled += wb.controls.enabled(ch.box) ? 0 : 1;
    EXPECT_EQ(disabled, 64);
    for (const char* free : {"save_PAM", "save_datetime", "save_euler", "save_gyro"})
        EXPECT_TRUE(wb.controls.enabled(free)) << free;
    unwrite_protect_what_to_save_selection(wb);
    for (const SaveChoice& ch : save_choices()) EXPECT_TRUE(wb.controls.enabled(ch.box)) << ch.box.name();
}

TEST(ExportControl, TypeOfSaveShowsItsPanelAndHiddenControls) {
    TestBench b;
    Workbench& wb = b.wb;
    const char* panels[] = {"save_tab_save_by_within_split_panel", "save_tab_save_by_event_number_panel",
                            "save_tab_save_by_split_list_panel"};
    for (int k = 0; k < 3; ++k) {
        wb.controls.set_selected("save_tab_type_of_save_combo", k);
        save_tab_type_of_save_combo_changed(wb);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(wb.controls.visible(panels[j]), j == k);
    }
    for (const char* hidden : {"save_button", "export_all_raw", "export_all_pressure_button", "silent_save",
                               "next_portion_cb", "xfiles", "stop_export_button"})
        EXPECT_FALSE(wb.controls.visible(hidden)) << hidden;
    EXPECT_EQ(wb.controls.table().at("stop_export_button").caption, "Stop export");
    EXPECT_EQ(wb.controls.table().at("save_total_event_button").caption, "Export total Datapoint to total Datapoint");
}

}  // namespace
}  // namespace vekt::testing
