// With the program's loop serving a load, a split's first frame is drawn as soon as the traces it
// shows are derived; the orientation and the post-load steps after it follow at the loop's next
// step. Whatever the user then switches on or saves reads the split as a load that derives
// everything at once leaves it: every channel, every trace plane and the saved file are the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "app/view/frame_request.h"
#include "app/view/view_input.h"
#include "export/save_choices.h"
#include "support/sector_load.h"
#include "frame/view_hit_cells.h"

namespace vekt::testing {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// "Select data file" and "Load data" with a scheduler present: the load is only queued.
void choose_and_queue_load(TestBench& b, const std::string& path, const std::string& split_size) {
    Workbench& wb = b.wb;
    wb.loop.wake = [] {};
    b.fakes.files.choices.push_back({true, path, 1});
    wb.controls.table().at("select_file_to_convert_button").on_click(wb);
    wb.controls.set_text("eventsperfile", split_size);
    wb.controls.table().at("convertnow").on_click(wb);
    ASSERT_TRUE(wb.loop.load_requested);
}

// The scheduler's steps up to the first frame: the set-up, the decoding, the end of the decoding.
void serve_to_first_frame(Workbench& wb) {
    ASSERT_TRUE(start_load(wb));
    DecodeJob job = decode_job(wb);
    decode_split(job);
    finish_split_load(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
}

bool holds_only_zeros(const ChannelStore& s, int c) {
    const std::int32_t* p = s.channel(c);
    for (std::int32_t i = 0; i < s.target_events; ++i)
        if (p[i] != 0) return false;
    return true;
}

// Every channel of both splits, channel by channel.
void expect_same_channels(const ChannelStore& got, const ChannelStore& want) {
    ASSERT_EQ(got.target_events, want.target_events);
    for (int c = 0; c < number_of_channels; ++c) {
        const std::int32_t* a = got.channel(c);
        const std::int32_t* b = want.channel(c);
        std::int64_t differing = 0, first = -1;
        for (std::int32_t i = 0; i < got.target_events; ++i)
            if (a[i] != b[i] && differing++ == 0) first = i;
        EXPECT_EQ(differing, 0) << "channel " << c << " differs first at sample " << first;
    }
}

// Every trace plane a user can switch on, sample by sample.
void expect_same_planes(const Workbench& got, const Workbench& want) {
    const TracePlanes& a = got.vis.trace_planes;
    const TracePlanes& b = want.vis.trace_planes;
    ASSERT_EQ(a.plane_count(), b.plane_count());
    const std::int32_t n = got.store.target_events;
    for (int p = 0; p < a.plane_count(); ++p) {
        const float* x = a.plane(p);
        const float* y = b.plane(p);
        std::int64_t differing = 0;
        for (std::int32_t i = 0; i < n; ++i) differing += x[i] != y[i];
        EXPECT_EQ(differing, 0) << "plane " << p;
    }
}

// "Save data (current split)" with every column ticked into `folder`; the file's bytes.
std::string save_every_column(TestBench& b, const std::filesystem::path& folder) {
    Workbench& wb = b.wb;
    b.fakes.prompts.default_answer = Answer::Yes;
    std::filesystem::create_directories(folder);
    wb.controls.set_text("textBox3", folder.string());
    wb.controls.set_text("split_filename", "all");
    for (const SaveChoice& c : save_choices()) wb.controls.set_checked(c.box, true);
    wb.controls.table().at("save_data_button").on_click(wb);
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind("all", 0) == 0) return slurp(e.path().string());
    ADD_FAILURE() << "no file saved in " << folder;
    return {};
}

// Every drawn trace of two frames, value for value, with its scale and baseline.
void expect_same_traces(const RenderState& got, const RenderState& want) {
    ASSERT_FALSE(want.traces.empty());
    ASSERT_EQ(got.traces.size(), want.traces.size());
    for (std::size_t k = 0; k < got.traces.size(); ++k) {
        const TraceDraw& t = got.traces[k];
        const TraceDraw& r = want.traces[k];
        ASSERT_EQ(t.count, r.count);
        std::int64_t differing = 0;
        for (std::int64_t i = 0; i < t.count; ++i) differing += t.y[i] != r.y[i];
        EXPECT_EQ(differing, 0) << "trace " << k;
        EXPECT_EQ(t.scale, r.scale) << "trace " << k;
        EXPECT_EQ(t.baseline, r.baseline) << "trace " << k;
    }
}

TEST(FirstFrameSplit, ChannelsNoTraceShowsFollowTheFirstFrameAndEqualALoadThatDerivesEverything) {
    TempDir dir;
    const std::string path = write_sector_file(dir, "walk", 400);  // 21,600 samples

    // The reference: no scheduler, so the load derives everything before it returns.
    TestBench full;
    choose_and_load(full, path, "10000");
    ASSERT_TRUE(split_channels_complete(full.wb));
    ASSERT_FALSE(holds_only_zeros(full.wb.store, ch::kalman_heading));
    ASSERT_FALSE(holds_only_zeros(full.wb.store, ch::pitch));

    TestBench b;
    choose_and_queue_load(b, path, "10000");
    serve_to_first_frame(b.wb);

    // The first frame: the traces it shows are those of the complete split, value for value,
    // while the orientation is not derived yet.
    EXPECT_FALSE(split_channels_complete(b.wb));
    EXPECT_TRUE(holds_only_zeros(b.wb.store, ch::kalman_heading));
    EXPECT_TRUE(holds_only_zeros(b.wb.store, ch::pitch));
    expect_same_traces(make_render_state(b.wb), make_render_state(full.wb));

    // The loop's next step completes the split before anything reads it.
    run_pipeline(b.wb);
    ASSERT_TRUE(split_channels_complete(b.wb));
    expect_same_channels(b.wb.store, full.wb.store);
    expect_same_planes(b.wb, full.wb);
    EXPECT_EQ(b.wb.traces.window.values_slider_value, full.wb.traces.window.values_slider_value);
    EXPECT_EQ(b.wb.traces.window.values2_slider_value, full.wb.traces.window.values2_slider_value);

    // A save right after the load writes the bytes of the complete split.
    const std::string saved = save_every_column(b, dir.path() / "served");
    const std::string want = save_every_column(full, dir.path() / "full");
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(saved == want) << "saved " << saved.size() << " bytes, the full load " << want.size();

    // The next split through the navigator's request: the same again.
    for (TestBench* t : {&b, &full}) {
        t->wb.requests.selecting_data_split_value = 2;
        t->wb.requests.load_new_data = true;
        run_pipeline(t->wb);
        ASSERT_EQ(t->wb.split.split_loaded_tb_value, 2);
    }
    ASSERT_TRUE(split_channels_complete(b.wb));
    expect_same_channels(b.wb.store, full.wb.store);
    expect_same_planes(b.wb, full.wb);
}

// The trace-control cell of the view worked as a user works it: the wheel over the cell chooses
// the row (up to the first row, then one row a notch toward the user), Ctrl + left press switches
// its trace on or off.
void switch_trace_row(Workbench& wb, int row) {
    const int W = wb.vis.opengl_3d_width_val, H = wb.vis.opengl_3d_height_val;
    PointerInput in;
    in.W = W;
    in.H = H;
    in.px = static_cast<int>(std::lround(W * 0.5 + trace_control_cell_x(W, H) * H / 3.0));
    in.py = static_cast<int>(std::lround(H * 0.5 - trace_control_cell_y * H / 3.0));
    panel1_MouseMove(wb, in);
    for (int k = 0; k < 80; ++k) panel1_MouseWheel(wb, in, 120, 3);
    for (int k = 0; k < row; ++k) panel1_MouseWheel(wb, in, -120, 3);
    ASSERT_EQ(wb.vis.trace_view.which_3d_2d_graphs_controls, row);
    in.mods.ctrl = true;
    panel1_MouseMove(wb, in);
    panel1_MouseDown(wb, in, PressButton::Left);
    panel1_MouseUp(wb, in, PressButton::Left);
}

bool row_on(const Workbench& wb, int row) {
    const auto& on = wb.traces.table._3d_2d_channels_enabled;
    return static_cast<std::size_t>(row) < on.size() && on[static_cast<std::size_t>(row)] != 0;
}

// Channels no trace of the first frame reads follow it: at the first frame they are not derived
// yet, at the loop's next step they are, equal to a load that derives everything at once, and a
// trace of them switched on at once draws the full load's values.
TEST(FirstFrameSplit, ChannelsLeftForAfterTheFrameAreCompleteBeforeTheUserReadsThem) {
    TempDir dir;
    const std::string path = write_sector_file(dir, "walk", 400);  // 21,600 samples

    TestBench full;
    choose_and_load(full, path, "10000");
    TestBench b;
    choose_and_queue_load(b, path, "10000");
    serve_to_first_frame(b.wb);

    struct Family {
        const char* name;
        std::vector<int> channels;
    };
    const Family families[] = {
        {"clock (seconds, minutes, hours, seconds of the day, day, month, year, decimal seconds)",
         {ch::second, ch::minute, ch::hour, ch::seconds_of_day, ch::day, ch::month, ch::year, ch::decimal_seconds}},
        {"median pressure and magnetometer", {ch::median_pressure, ch::mag_median_x, ch::mag_median_x + 1, ch::mag_median_x + 2}},
        {"altitude, pressure and altitude change, pressure difference",
         {ch::altitude_sm, ch::pressure_change, ch::altitude_change, ch::pressure_diff, ch::pressure_diff_sm}},
        {"raw magnetometer copies", {125, 126, 127}},
        {"compass acceleration", {ch::compass_acc_x, ch::compass_acc_x + 1, ch::compass_acc_x + 2}},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        bool any_value = false;
        for (int c : f.channels) {
            any_value = any_value || !holds_only_zeros(full.wb.store, c);
            EXPECT_TRUE(holds_only_zeros(b.wb.store, c)) << "channel " << c << " derived before the first frame";
        }
        EXPECT_TRUE(any_value) << "the file gives this family no values";
    }
    // The first frame draws what the full load draws.
    expect_same_traces(make_render_state(b.wb), make_render_state(full.wb));

    // The loop's next step, then the user switches on the pressure-difference trace at once.
    run_pipeline(b.wb);
    ASSERT_TRUE(split_channels_complete(b.wb));
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        for (int c : f.channels) {
            const std::int32_t* got = b.wb.store.channel(c);
            const std::int32_t* want = full.wb.store.channel(c);
            std::int64_t differing = 0;
            for (std::int32_t i = 0; i < b.wb.store.target_events; ++i) differing += got[i] != want[i];
            EXPECT_EQ(differing, 0) << "channel " << c;
        }
    }
    for (TestBench* t : {&b, &full}) {
        switch_trace_row(t->wb, 32);
        ASSERT_TRUE(row_on(t->wb, 32));
    }
    expect_same_traces(make_render_state(b.wb), make_render_state(full.wb));
}

// A trace the user has switched on is drawn in the first frame of the next load: the channels it
// reads are derived before that frame, equal to a full load's.
TEST(FirstFrameSplit, ATraceSwitchedOnBeforeTheLoadIsDerivedForTheFirstFrame) {
    TempDir dir;
    const std::string path = write_sector_file(dir, "walk", 400);

    TestBench full;
    choose_and_load(full, path, "10000");
    switch_trace_row(full.wb, 32);  // the pressure difference
    load_new(full.wb);
    choose_and_load(full, path, "10000");
    ASSERT_TRUE(row_on(full.wb, 32));

    TestBench b;
    choose_and_queue_load(b, path, "10000");
    serve_to_first_frame(b.wb);
    run_pipeline(b.wb);
    switch_trace_row(b.wb, 32);
    load_new(b.wb);
    choose_and_queue_load(b, path, "10000");
    serve_to_first_frame(b.wb);
    ASSERT_FALSE(split_channels_complete(b.wb));
    ASSERT_TRUE(row_on(b.wb, 32));

    // The first frame shows the pressure difference as the full load does.
    EXPECT_FALSE(holds_only_zeros(b.wb.store, ch::pressure_diff_sm));
    expect_same_traces(make_render_state(b.wb), make_render_state(full.wb));

    // Taken again after the frame, the family keeps its values.
    run_pipeline(b.wb);
    ASSERT_TRUE(split_channels_complete(b.wb));
    expect_same_channels(b.wb.store, full.wb.store);
}

}  // namespace
}  // namespace vekt::testing
