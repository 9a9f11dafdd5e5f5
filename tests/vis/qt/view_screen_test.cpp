// The view opened on a synthetic split shows its traces, white lines and bookmark band. With
// VEKT_SCREENSHOT_SECONDS set the window stays up that long, so a screenshot of the display can
// be taken (for example with `import -window root`).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cstdlib>

#include "fixtures/synthetic_split.h"
#include "support/test_support.h"
#include "ui/qt/view_host.h"
#include "app/view/frame_request.h"
#include "vis/vis_slots.h"

namespace vekt {
namespace {

TEST(ViewScreen, OpensOnASyntheticSplitWithTracesAndWhiteLines) {
    testing::TestBench t;
    const int n = 1'000'000;
    testing::fill_synthetic_split(t.wb.store, n, 40.0);
    auto& vs = t.wb.vis;
    vs.trace_planes.allocate(n, 0);
    transfer_graph_data_to_double(vs.trace_planes, t.wb.store, TraceFeedSettings{});
    auto& tv = vs.trace_view;
    t.wb.traces.window = {100'000, 160'000, 130'000, 15'000, 42'000};
    tv.bookmark_bands.push_back({120'000, 131'000, {0.9f, 0.4f, 0.4f, 0.6f}});
    tv.buttons[1] = 1;  // the split navigation button hovered: its caption shows
    tv.hist_of_bookmarks_split.assign(400, 0);
    for (int k = 80; k < 120; ++k) tv.hist_of_bookmarks_split[k] = k - 70;
    t.wb.split.number_of_files = 4;
    t.wb.split.split_loaded_tb_value = 3;
    tv.which_3d_2d_graphs_split_navigate_split_hit_val_sel = 3;
    tv._3d_2d_split_navigate_enabled = true;
    vs.split_start_text = "Start: 3/11/2024 7:5:9";
    VisEnv env;
    env.random = &t.fakes.random;
    env.target_events = n;
    env.Right_extreme_value = n - 1;
    vs.new_selector_menu = true;
    create_new_visualisation(vs, env, CreateArgs{.kind = VisKind::DotPlot3d});
    vs.myViz[0].desk_x = -2.5;
    vs.myViz[0].desk_y = 1.05;
    vs.myViz[0].size = 0.3f;
    vs.which_3d_engaged = 0;

    go_3d_function(t.wb);
    ViewHost view;
    view.setWindowTitle("VEKT view");
    view.attach(&t.wb);
    view.request_frame();  // sizes and shows the view, starts the render timer
    EXPECT_TRUE(view.isVisible());
    EXPECT_TRUE(view.timer1().isActive());
    EXPECT_EQ(view.width(), 1111);
    QElapsedTimer clock;
    clock.start();
    while (view.frames_drawn() == 0 && clock.elapsed() < 30000) QApplication::processEvents();
    ASSERT_GT(view.frames_drawn(), 0);

    const QImage img = view.grabFramebuffer();
    ASSERT_EQ(img.width(), 1111);
    // Some trace pixels are lit between the white lines' rows and the time strip.
    int lit = 0;
    for (int y = 200; y < 480; y += 3)
        for (int x = 150; x < 1000; x += 3) lit += qRed(img.pixel(x, y)) > 60 || qGreen(img.pixel(x, y)) > 60;
    EXPECT_GT(lit, 200);

    if (const char* hold = std::getenv("VEKT_SCREENSHOT_SECONDS")) {
        const int ms = std::atoi(hold) * 1000;
        while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

}  // namespace
}  // namespace vekt
