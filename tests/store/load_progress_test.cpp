// What a load shows and resets, driven as a user does: the file chosen through "Select data
// file", "Load data", "Export splits list" and "Load new file". The progress bars and counters
// move while the splits of a file load, every load starts from the drop-down lists' first
// choices, and the view is asked to redraw when the file is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "export/save_choices.h"
#include "fixtures/logger_writer.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "support/test_support.h"
#include "app/view/frame_request.h"

namespace vekt::testing {
namespace {

// A 40:13:4:4 logger file (54 samples per sector) of `sectors` data sectors.
std::string write_sector_file(const TempDir& dir, const std::string& name, int sectors) {
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWA;
    o.data_units = sectors;
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    const std::string path = dir.file(name + fx.extension);
    fx.write(path);
    return path;
}

void choose(TestBench& b, const std::string& path, const std::string& split_size) {
    b.fakes.files.choices.push_back({true, path, 1});
    b.wb.controls.table().at("select_file_to_convert_button").on_click(b.wb);
    b.wb.controls.set_text("eventsperfile", split_size);
}

void press(Workbench& wb, const char* button) { wb.controls.table().at(button).on_click(wb); }

void choose_and_load(TestBench& b, const std::string& path, const std::string& split_size = "1000000") {
    choose(b, path, split_size);
    press(b.wb, "convertnow");
    run_pipeline(b.wb);
}

// Split s (from 1) of a file of T samples in splits of E: it starts E / 2 after the one before
// and holds E samples, fewer at the end of the file.
std::int64_t split_first(std::int64_t s, std::int64_t E) { return (s - 1) * (E / 2); }
std::int64_t split_samples(std::int64_t s, std::int64_t E, std::int64_t T) {
    return std::min(E, T - split_first(s, E));
}

// Every value a control of `names` took, in order, with the split shown at the time.
struct Recorder {
    struct Entry {
        std::string name;
        int value = 0;
        std::string text;
        std::int64_t split = 0;
    };
    std::vector<Entry> entries;
    void attach(Workbench& wb, const std::vector<std::string>& names) {
        std::vector<int> rows;
        for (const std::string& n : names) rows.push_back(wb.controls.index_of(n));
        wb.controls.observer = [this, &wb, rows](int i) {
            if (std::find(rows.begin(), rows.end(), i) == rows.end()) return;
            const std::string& name = wb.controls.table().rows()[static_cast<std::size_t>(i)].name;
            entries.push_back({name, wb.controls.state(i).value, wb.controls.state(i).text,
                               std::stoll(wb.controls.text("split_loaded_tb"))});
        };
    }
    std::vector<Entry> of(const std::string& name) const {
        std::vector<Entry> v;
        for (const Entry& e : entries)
            if (e.name == name) v.push_back(e);
        return v;
    }
};

TEST(LoadProgress, BarsAndCountersMoveWhileTheSplitsOfAFileLoadAndSave) {
    TestBench b;
    TempDir in_dir, out_dir;
    Workbench& wb = b.wb;
    const std::string path = write_sector_file(in_dir, "multi", 80);
    Recorder rec;
    rec.attach(wb, {"progressBar1", "progressBar2", "saved_events_count", "total_loaded"});
    choose_and_load(b, path, "1000");
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    const std::int64_t T = std::stoll(wb.controls.text("textBox4"));
    const std::int64_t E = wb.split.initial_events_per_file;
    ASSERT_GE(wb.split.max_halves, 5) << "T " << T << " E " << E;

    // The first split: the bars start at 0 and end at 100 for the split and at its share of the
    // file for the whole; the counters show the split's samples and the file samples up to its end.
    const std::int64_t first = split_samples(1, E, T);
    EXPECT_EQ(wb.controls.value("progressBar1"), 100);
    EXPECT_EQ(wb.controls.value("progressBar2"), static_cast<int>(first * 100 / T));
    EXPECT_EQ(wb.controls.text("saved_events_count"), std::to_string(first));
    EXPECT_EQ(wb.controls.text("total_loaded"), std::to_string(std::min(E, T)));
    EXPECT_EQ(wb.controls.state("progressBar1").minimum, 0);
    EXPECT_EQ(wb.controls.state("progressBar2").maximum, 100);

    // "Export splits list" over every split loads and saves them one after another.
    wb.controls.set_text("textBox3", out_dir.path().string());
    wb.controls.set_text("split_filename", "out");
    for (const SaveChoice& ch : save_choices()) wb.controls.set_checked(ch.box, false);
    wb.controls.set_checked("save_total_event_number", true);
    wb.controls.set_text("textBox15", "a-");
    press(wb, "export_all_data");
    run_pipeline(wb, 100000);
    EXPECT_EQ(b.fakes.prompts.last_text(), "All done!");

    // Every split loaded showed its own sample count and the file samples up to its end.
    const auto loaded = rec.of("total_loaded");
    ASSERT_GE(loaded.size(), 3u);
    std::int64_t previous = 0;
    for (const auto& e : loaded) {
        if (e.text == "0") continue;  // "Load data" clears it
        const std::int64_t s = e.split;
        const std::int64_t want = s == wb.split.max_halves ? T : std::min(split_first(s, E) + E, T);
        EXPECT_EQ(e.text, std::to_string(want)) << "split " << s;
        EXPECT_GT(std::stoll(e.text), previous);
        previous = std::stoll(e.text);
    }
    EXPECT_EQ(previous, T);
    // "Events in memory:" is set as decoding ends, while the box still shows the split before.
    const auto in_memory = rec.of("saved_events_count");
    ASSERT_GE(in_memory.size(), 2u);
    for (const auto& e : in_memory)
        EXPECT_EQ(e.text, std::to_string(split_samples(e.split + 1, E, T))) << "split " << e.split + 1;
    // The total bar climbs with every split and stops at 100; the split bar ends every split full.
    const auto total = rec.of("progressBar2");
    ASSERT_GE(total.size(), 3u);
    for (std::size_t k = 1; k < total.size(); ++k) EXPECT_GE(total[k].value, total[k - 1].value);
    EXPECT_EQ(total.back().value, 100);
    EXPECT_TRUE(std::any_of(total.begin(), total.end(), [](const auto& e) { return e.value > 0 && e.value < 100; }));
    EXPECT_EQ(rec.of("progressBar1").back().value, 100);
}

// While the worker decodes, the scheduler's progress timer shows the samples counted so far.
TEST(LoadProgress, DecodingProgressFollowsTheWorkersCount) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    choose(b, write_sector_file(dir, "a", 40), "1000");
    ASSERT_TRUE(start_load(wb));
    const std::int64_t T = std::stoll(wb.controls.text("textBox4"));
    const std::int64_t target = wb.store.target_events;
    // Five sectors of 54 samples counted by the decoder.
    wb.loop.progress.records = 5;
    show_decoding_progress(wb);
    EXPECT_EQ(wb.controls.value("progressBar1"), static_cast<int>(270 * 100 / target));
    EXPECT_EQ(wb.controls.value("split_load_progress_bar"), static_cast<int>(270 * 100 / target));
    EXPECT_EQ(wb.controls.value("progressBar2"), static_cast<int>(270 * 100 / T));
    EXPECT_EQ(wb.controls.text("saved_events_count"), "270");
    DecodeJob job = decode_job(wb);
    decode_split(job);
    finish_split_load(wb);
    EXPECT_EQ(wb.controls.value("progressBar1"), 100);
    EXPECT_EQ(wb.controls.text("saved_events_count"), std::to_string(target));
}

// Every load puts the drop-down lists on their first choices, whatever the last file left.
TEST(LoadProgress, EachLoadStartsFromTheDropDownListsFirstChoices) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    const std::map<std::string, int> start = {{"save_tab_type_of_save_combo", 0}, {"ppam_combo", 39},
                                              {"mag_heading_combo1", 0},          {"mag_heading_combo2", 1},
                                              {"mag_heading_combo3", 2},          {"mag_heading_roll_combo", 1},
                                              {"mag_heading_pitch_combo", 0},     {"variance_combo", 0}};
    choose_and_load(b, write_sector_file(dir, "a", 20));
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    for (const auto& [name, index] : start) {
        SCOPED_TRACE(name);
        EXPECT_EQ(wb.controls.value(name), index);
        // The user picks another entry.
        const int count = static_cast<int>(wb.controls.state(name).items.size());
        ASSERT_GT(count, 1);
        wb.controls.set_selected(name, index == 0 ? count - 1 : 0);
    }
    run_pipeline(wb);
    press(wb, "reset_load_file_button");
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Waiting);
    choose_and_load(b, write_sector_file(dir, "b", 30));
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    for (const auto& [name, index] : start) EXPECT_EQ(wb.controls.value(name), index) << name;
}

// Frames the view would draw now: call_opengl_create is what the view asks before each frame.
int frames_due(Workbench& wb) {
    int n = 0;
    while (n < 5 && call_opengl_create(wb)) ++n;
    return n;
}

TEST(LoadProgress, TheViewIsAskedToRedrawAfterAChangeAndAfterLoadNewFile) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    choose_and_load(b, write_sector_file(dir, "a", 20));
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    ASSERT_TRUE(wb.vis.render3d);
    EXPECT_FALSE(make_render_state(wb).traces.empty());
    call_3d_render_routine(wb);  // one tick of the view's render timer: the view is drawn
    frames_due(wb);
    EXPECT_EQ(frames_due(wb), 0);  // nothing changed: no frame

    // A control change: the change pass asks for a frame, drawn after the pass.
    wb.controls.set_checked("overlay_separate", !wb.controls.checked("overlay_separate"));
    run_pipeline(wb);
    EXPECT_GE(frames_due(wb), 1);
    EXPECT_EQ(frames_due(wb), 0);

    // "Load new file": the view closes and keeps nothing of the file.
    press(wb, "reset_load_file_button");
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Waiting);
    EXPECT_FALSE(wb.vis.render3d);
    const RenderState empty = make_render_state(wb);
    EXPECT_TRUE(empty.traces.empty());
    EXPECT_FALSE(empty.show_traces);
}

}  // namespace
}  // namespace vekt::testing
