// The view on a synthetic split with the trace data: captioned traces coloured from the 2D scheme,
// marked-event and GPS strips, the value box and white-line times, and the split navigator. With
// VEKT_SCREENSHOT_SECONDS set the window stays up that long for a screenshot of the display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cstdlib>

#include "fixtures/synthetic_split.h"
#include "support/test_support.h"
#include "ui/qt/view_host.h"
#include "app/view/frame_request.h"
#include "app/view/trace_window_actions.h"

namespace vekt {
namespace {

TEST(TraceScreen, ShowsCaptionedColouredTracesWithValueBoxAndNavigator) {
    testing::TestBench t;
    const int n = 200'000;
    testing::fill_synthetic_split(t.wb.store, n, 40.0);
    for (int i = 0; i < n; ++i) {
        t.wb.store.at(87, i) = (i / 4000) % 5 == 2 ? 3 : ((i / 4000) % 7 == 5 ? 6 : 0);  // marked events
        t.wb.store.at(18, i) = (i / 40) % 60 < 45 ? 2000 : 0;                            // GPS fixes
    }
    auto& vs = t.wb.vis;
    vs.trace_planes.allocate(n, 0);
    transfer_graph_data_to_double(vs.trace_planes, t.wb.store, TraceFeedSettings{});

    TraceDataState& tr = t.wb.traces;
    initialise_3d_2d_amp_offs_sliders(tr.table, 0);
    create_3d_2d_smoothing_channels(tr.table, false, {}, {});
    tr.table._3d_2d_channels_enabled[12] = 1;  // GPS
    create_2d_in_3d_channel_labels(tr.overlay, false, {});
    tr.window = {100'000, 160'000, 130'000, 15'000, 42'000};
    tr.opengl_3d_width_val = 1111;
    update_slider_bar_checkboxes(t.wb, WindowBar::Right);
    ASSERT_TRUE(update_text_value_boxes_with_slider_and_time_position(t.wb));

    auto& tv = vs.trace_view;
    t.wb.split.number_of_files = 4;
    t.wb.split.split_loaded_tb_value = 3;
    tv.which_3d_2d_graphs_split_navigate_split_hit_val_sel = 3;
    tv._3d_2d_split_navigate_enabled = true;
    vs.split_start_text = "Start: 3/11/2024 7:5:9";

    go_3d_function(t.wb);
    ViewHost view;
    view.setWindowTitle("VEKT view");
    view.attach(&t.wb);
    view.request_frame();
    QElapsedTimer clock;
    clock.start();
    while (view.frames_drawn() == 0 && clock.elapsed() < 30000) QApplication::processEvents();
    ASSERT_GT(view.frames_drawn(), 0);

    // The marked-event band of value 3 (blue by default) at its height over samples 108,000..112,000.
    const QImage img = view.grabFramebuffer();
    int blue = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); x += 2) blue += qBlue(img.pixel(x, y)) > 120 && qRed(img.pixel(x, y)) < 60;
    EXPECT_GT(blue, 100);

    if (const char* hold = std::getenv("VEKT_SCREENSHOT_SECONDS")) {
        const int ms = std::atoi(hold) * 1000;
        while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

}  // namespace
}  // namespace vekt
