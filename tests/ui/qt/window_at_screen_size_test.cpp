// The window at the size of the screen it is on, as a new user meets it: after "Load data" the
// pages keep their strip at the top and the view takes the rest of the window, wholly on the
// screen, with its traces drawn in every trace's band and its texts tall enough to read (12
// device pixels, also on a view typed 400 pixels high); the same
// after "Load new file" and a second load. Once on a bare X server and once with a window
// manager (openbox, started by the test on a server of its own: ctest runs both on 1366 x 768 and
// 1920 x 1080 through tests/support/on_own_screen.sh).
//
// With VEKT_WINDOW_SHOTS set to a folder, the screen is saved there as a picture at each step.
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/view/frame_request.h"
#include "fixtures/example_recording.h"
#include "support/view_hand.h"
#include "frame/panel_widgets.h"
#include "frame/render_state.h"

namespace vekt::testing {
namespace {

// The view's top edge below the window's top while the pages show: the classic strip's height.
constexpr int strip_height = 212;

QImage screen_image(const QWidget& w) { return w.screen()->grabWindow(0).toImage(); }

void shot(const QWidget& w, const std::string& name) {
    const QByteArray dir = qgetenv("VEKT_WINDOW_SHOTS");
    if (dir.isEmpty()) return;
    const QRect g = w.screen()->geometry();
    const QString wm = qgetenv("VEKT_TEST_WM").isEmpty() ? "bare" : "wm";
    screen_image(w).save(QDir(QString::fromUtf8(dir))
                             .filePath(QString("%1_%2_%3x%4.png")
                                           .arg(QString::fromStdString(name), wm)
                                           .arg(g.width())
                                           .arg(g.height())));
}

// A window manager on this test's own X server, started once for the whole run and left to end
// with the server: a second openbox started after the first one ended left the next window
// unexposed (the old manager's check window can still be named on the root window while the new
// one starts).
bool window_manager_running() {
    static QProcess* wm = nullptr;
    if (wm != nullptr) return wm->state() == QProcess::Running;
    wm = new QProcess;  // outlives the tests: it ends when the server does
    wm->start("openbox", {"--sm-disable"});
    if (!wm->waitForStarted(10000)) return false;
    // Up once it announces itself on the root window.
    return wait_for(
        [] {
            QProcess p;
            p.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            p.waitForFinished(5000);
            return p.readAllStandardOutput().contains("window id");
        },
        20000);
}

// Pixel row (from the view's top) of scene height y, and pixel column of scene x.
int row_of(double y, int H) { return static_cast<int>(std::lround(H / 2.0 - y * H / 3.0)); }
int col_of(double x, int W, int H) { return static_cast<int>(std::lround(W / 2.0 + x * H / 3.0)); }

bool near(QRgb p, const Rgba& c, int tolerance = 24) {
    return std::abs(qRed(p) - std::lround(c[0] * 255)) <= tolerance &&
           std::abs(qGreen(p) - std::lround(c[1] * 255)) <= tolerance &&
           std::abs(qBlue(p) - std::lround(c[2] * 255)) <= tolerance;
}

// The view's picture as the screen shows it.
QImage view_on_screen(MainWindow& w) {
    const QRect r(w.view()->mapToGlobal(QPoint(0, 0)) - w.screen()->geometry().topLeft(), w.view()->size());
    return screen_image(w).copy(r);
}

// For every trace the view draws: its band computed here from the plane's smallest and largest
// value over the visible window (the row of a value v is the view's middle minus
// ((offset * 3 - 1.5) + (v - baseline) * amplitude * scale) * H / 3), and the share of the trace's
// pixel columns that show the trace's colour inside that band. Every trace must be drawn.
void expect_traces_in_their_bands(MainWindow& w, const Workbench& wb, const std::string& when) {
    const QImage img = view_on_screen(w);
    const RenderState s = make_render_state(wb);
    const int W = img.width(), H = img.height();
    const std::int64_t L = s.Left_extreme_value, R = s.Right_extreme_value;
    ASSERT_GT(R, L) << when;
    ASSERT_FALSE(s.traces.empty()) << when;
    // The trace columns: trace x -2 .. 2 across the visible window.
    const double aspect = static_cast<double>(W) / H;
    const double left = (s.trace_left - 0.167f - 1.333f), span = (1.333f + s.trace_width);
    const int c0 = col_of(aspect * left, W, H) + 2, c1 = col_of(aspect * (left + span), W, H) - 2;
    ASSERT_GT(c1 - c0, W / 3) << when;
    // Bands overlap: a later trace may cover an earlier one, so any trace's colour counts.
    std::vector<Rgba> colours;
    for (const TraceDraw& t : s.traces)
        if (t.y != nullptr && t.count > R) colours.push_back(t.colour);
    const auto is_trace = [&](QRgb p) {
        return std::any_of(colours.begin(), colours.end(), [&](const Rgba& c) { return near(p, c); });
    };
    int checked = 0;
    for (std::size_t k = 0; k < s.traces.size(); ++k) {
        const TraceDraw& t = s.traces[k];
        if (t.y == nullptr || t.count <= R) continue;
        float lo = t.y[L], hi = t.y[L];
        for (std::int64_t i = L; i <= R; ++i) {
            lo = std::min(lo, t.y[i]);
            hi = std::max(hi, t.y[i]);
        }
        const double gain = static_cast<double>(t.amplitude) * t.scale * (t.invert ? -1.0 : 1.0);
        const double zero = t.offset * 3.0 - 1.5;
        const int ra = row_of(zero + (lo - t.baseline) * gain, H), rb = row_of(zero + (hi - t.baseline) * gain, H);
        const int top = std::max(0, std::min(ra, rb) - 3), bottom = std::min(H - 1, std::max(ra, rb) + 3);
        if (bottom < 0 || top >= H) continue;  // a band outside the view is not asked for
        int lit = 0;
        for (int x = c0; x <= c1; ++x)
            for (int y = top; y <= bottom; ++y)
                if (is_trace(img.pixel(x, y))) {
                    ++lit;
                    break;
                }
        ++checked;
        // Captions, the white lines and the value box cover a part of each band, and a trace
        // that steps between two levels lights only the columns where it is.
        EXPECT_GT(lit, (c1 - c0) / 3) << when << ": trace " << k << " rows " << top << ".." << bottom;
    }
    EXPECT_GT(checked, 0) << when;
}

// The names of the example's traces as the frame draws them: all from the traces' left edge, so
// two of them touch when their boxes (0.05 scene units high, or 12 pixels where the view is too
// short for that, the foot 0.015 above the caption's height) share a row. No two may.
void expect_trace_names_apart(const Workbench& wb, const std::string& when) {
    const RenderState s = make_render_state(wb);
    const auto& caps = s.trace_overlay.captions;
    ASSERT_GE(caps.size(), 2u) << when;
    const double box = std::max(0.05, 12.0 * 3.0 / std::max(s.H, 1));
    for (std::size_t a = 0; a < caps.size(); ++a)
        for (std::size_t b = a + 1; b < caps.size(); ++b) {
            if (caps[a].text.empty() || caps[b].text.empty()) continue;
            const bool share_rows = caps[a].y + 0.015 < caps[b].y + 0.015 + box && caps[b].y + 0.015 < caps[a].y + 0.015 + box;
            EXPECT_FALSE(share_rows) << when << ": " << caps[a].text << " at " << caps[a].y << " and "
                                     << caps[b].text << " at " << caps[b].y;
        }
}

// The view below the strip, covering at least 70 % of the window below it, wholly on the screen.
void expect_view_fills_window(MainWindow& w, const std::string& when) {
    ViewHost* v = w.view();
    ASSERT_FALSE(v->isHidden()) << when;
    const QRect screen = w.screen()->geometry();
    EXPECT_TRUE(screen.contains(w.frameGeometry())) << when;
    const QRect view(v->mapToGlobal(QPoint(0, 0)), v->size());
    EXPECT_TRUE(screen.contains(view)) << when;
    EXPECT_EQ(v->mapTo(&w, QPoint(0, 0)).y(), strip_height) << when;
    const double below = static_cast<double>(w.width()) * (w.height() - strip_height);
    EXPECT_GE(static_cast<double>(v->width()) * v->height(), 0.7 * below)
        << when << ": view " << v->width() << "x" << v->height() << " in a window " << w.width() << "x" << w.height();
}

// Height of the left white line's time, measured on the screen: the rows with white pixels
// within half a scene unit of the line, from just above the top of the white line upwards,
// until the first row without any (the gap below the right line's time).
int left_time_height(MainWindow& w, const Workbench& wb) {
    const QImage img = view_on_screen(w);
    const RenderState s = make_render_state(wb);
    const int W = img.width(), H = img.height();
    const TraceGeometry g = trace_geometry(s);
    const std::int64_t L = s.Left_extreme_value, R = s.Right_extreme_value;
    const double xa = g.scene_x(-2.0 + 4.0 * static_cast<double>(s.values_slider_value) / static_cast<double>(R - L + 1));
    const int x0 = std::max(0, col_of(xa - 0.5, W, H)), x1 = std::min(W - 1, col_of(xa + 0.5, W, H));
    const auto white_in_row = [&](int y) {
        for (int x = x0; x <= x1; ++x) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) > 150) return true;
        }
        return false;
    };
    int y = std::min(H - 1, row_of(s.white_lines_end1 + 0.01, H));
    const int highest = std::max(0, row_of(s.white_lines_end1 + 0.3, H));
    while (y >= highest && !white_in_row(y)) --y;  // up to the text's foot
    int rows = 0;
    for (; y >= highest && white_in_row(y); --y) ++rows;
    return rows;
}

// Height of the first text at the top right of the trace columns (the value box's first line
// as it stands, its readings at the right), measured on the screen: from the view's top down to
// the first row with white pixels in the right-most half scene unit of the columns, then the
// rows with white pixels until the first row without any.
int top_right_text_height(MainWindow& w, const Workbench& wb) {
    const QImage img = view_on_screen(w);
    const RenderState s = make_render_state(wb);
    const int W = img.width(), H = img.height();
    const double x_right = trace_geometry(s).scene_x(2.0);
    const int x0 = std::max(0, col_of(x_right - 0.5, W, H)), x1 = std::min(W - 1, col_of(x_right - 0.03, W, H));
    const auto white_in_row = [&](int y) {
        for (int x = x0; x <= x1; ++x) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) > 150) return true;
        }
        return false;
    };
    int y = 0;
    while (y < H && !white_in_row(y)) ++y;
    int rows = 0;
    for (; y < H && white_in_row(y); ++y) ++rows;
    return rows;
}

// The white line's time and the first reading at the top right each at least 12 device pixels
// tall, whatever the screen and the view's height.
void expect_texts_readable(MainWindow& w, const Workbench& wb, const std::string& when) {
    const double ratio = w.view()->devicePixelRatioF();
    const int time_px = left_time_height(w, wb);
    EXPECT_GE(time_px * ratio, 12.0) << when << ": the left white line's time, view height " << w.view()->height();
    const int reading_px = top_right_text_height(w, wb);
    EXPECT_GE(reading_px * ratio, 12.0) << when << ": the value box's first line, view height " << w.view()->height();
}

void load_example(Workbench& wb, TestBench& t, MainWindow& w, LoopDriver& loop) {
    t.fakes.files.choices.push_back({true, example_recording_path().string(), 1});
    t.fakes.prompts.answers.push_back(Answer::No);
    click(w, "select_file_to_convert_button");
    click(w, "convertnow");
    ASSERT_TRUE(wait_for([&] { return idle(wb, loop, w); }, 180000));
    settle(600);
}

void type_and_enter(MainWindow& w, const std::string& name, const QString& text) {
    show_page_of(w, name);
    auto* e = qobject_cast<QLineEdit*>(w.widget(name));
    ASSERT_NE(e, nullptr) << name;
    e->setFocus();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

void run_the_window(bool window_manager) {
    ASSERT_TRUE(std::filesystem::exists(example_recording_path()));
    // The view is read from the screen, so no other test's window may lie over it.
    if (qgetenv("VEKT_OWN_SCREEN").isEmpty()) GTEST_SKIP() << "needs an X server of its own (on_own_screen.sh)";
    if (window_manager) {
        ASSERT_TRUE(window_manager_running()) << "openbox did not start";
        qputenv("VEKT_TEST_WM", "1");
    } else {
        qunsetenv("VEKT_TEST_WM");
    }
    ShownWindow sw;
    Workbench& wb = sw.wb;
    MainWindow& w = *sw.w;
    if (window_manager) {
        // The manager frames the window: its frame is larger than the window itself.
        EXPECT_TRUE(wait_for([&] { return w.frameGeometry().height() > w.height(); }, 10000));
        settle();
    }
    const QRect screen = w.screen()->geometry();
    SCOPED_TRACE("screen " + std::to_string(screen.width()) + "x" + std::to_string(screen.height()) +
                 (window_manager ? " with openbox" : " bare"));

    load_example(wb, sw.t, w, *sw.loop);
    expect_view_fills_window(w, "first load");
    expect_traces_in_their_bands(w, wb, "first load");
    expect_trace_names_apart(wb, "first load");
    EXPECT_EQ(wb.vis.opengl_3d_width_val, w.view()->width());
    EXPECT_EQ(wb.vis.opengl_3d_height_val, w.view()->height());
    EXPECT_EQ(wb.controls.text("opengl_3d_height"), std::to_string(w.view()->height()));
    // Readable on every screen: the texts are at least 12 device pixels tall.
    expect_texts_readable(w, wb, "first load");
    shot(w, "a_first_load");

    // "View height" typed and set: the view takes it, the window shrinks around it.
    type_and_enter(w, "height_textbox", "400");
    ASSERT_TRUE(wait_for([&] { return w.view()->height() == 400; }, 10000)) << w.view()->height();
    settle();
    EXPECT_EQ(wb.vis.opengl_3d_height_val, 400);
    EXPECT_TRUE(screen.contains(w.frameGeometry()));
    expect_traces_in_their_bands(w, wb, "typed height");
    expect_trace_names_apart(wb, "typed height");
    expect_texts_readable(w, wb, "typed height");
    shot(w, "b_typed_height");

    // The user makes the window taller: the view takes the room, the strip keeps its height.
    const int before = w.view()->height();
    w.resize(w.width(), w.height() + 80);
    ASSERT_TRUE(wait_for([&] { return w.view()->height() == before + 80; }, 10000)) << w.view()->height();
    settle();
    EXPECT_EQ(w.view()->mapTo(&w, QPoint(0, 0)).y(), strip_height);
    EXPECT_EQ(wb.vis.opengl_3d_height_val, before + 80);
    expect_traces_in_their_bands(w, wb, "resized by the user");

    // The full-view corner button: the pages go, the view grows into their room and back.
    {
        const int W = w.view()->width(), H = w.view()->height();
        const QPoint corner(col_of(corner_centre_x(0, W, H), W, H), row_of(corner_centre_y(W, H), H));
        click_at(w.view(), corner);
        ASSERT_TRUE(wait_for([&] { return w.view()->mapTo(&w, QPoint(0, 0)).y() < 20; }, 10000));
        settle();
        EXPECT_FALSE(w.main_tabs()->isVisible());
        EXPECT_GT(w.view()->height(), H + 150);
        EXPECT_TRUE(screen.contains(w.frameGeometry()));
        EXPECT_TRUE(screen.contains(QRect(w.view()->mapToGlobal(QPoint(0, 0)), w.view()->size())));
        expect_traces_in_their_bands(w, wb, "full view");
        shot(w, "c_full_view");
        const int W2 = w.view()->width(), H2 = w.view()->height();
        click_at(w.view(), QPoint(col_of(corner_centre_x(0, W2, H2), W2, H2), row_of(corner_centre_y(W2, H2), H2)));
        ASSERT_TRUE(wait_for([&] { return w.view()->mapTo(&w, QPoint(0, 0)).y() == strip_height; }, 10000));
        settle();
        EXPECT_TRUE(w.main_tabs()->isVisible());
        EXPECT_EQ(w.view()->height(), H);
    }

    // "Load new file", then the next file: its traces show as the first file's did.
    click(w, "reset_load_file_button");
    ASSERT_TRUE(wait_for([&] { return w.start_pages_shown() && wb.loop.phase == LoopPhase::Waiting; }, 60000));
    settle();
    EXPECT_TRUE(w.view()->isHidden());
    EXPECT_TRUE(screen.contains(w.frameGeometry()));
    load_example(wb, sw.t, w, *sw.loop);
    EXPECT_EQ(static_cast<QPushButton*>(w.widget("go_3d"))->text(), "Hide data");
    expect_view_fills_window(w, "second load");
    expect_traces_in_their_bands(w, wb, "second load");
    shot(w, "d_second_load");
}

TEST(WindowAsANewUserMeetsIt, TheViewTakesTheScreenBelowThePagesAndEveryLoadShowsItsTraces) { run_the_window(false); }

// A window manager may report a size the window had before after the window asked for a newer
// one (seen under openbox: the window of the start pages reported back after the view opened,
// leaving a one-pixel view). Such an answer, coming while the fit is fresh, makes the window ask
// again, and the view keeps the height it was given; a size the user gives later stands.
TEST(WindowAsANewUserMeetsIt, AnOlderSizeReportedAfterAFitIsAskedAgain) {
    ShownWindow sw;
    Workbench& wb = sw.wb;
    MainWindow& w = *sw.w;
    const QSize start_pages = w.size();
    load_example(wb, sw.t, w, *sw.loop);
    ASSERT_FALSE(w.view()->isHidden());
    type_and_enter(w, "height_textbox", "300");
    // At once, before anything else: the X server reports the older size (given here by another
    // client, as a manager's late answer is).
    ASSERT_EQ(QProcess::execute("xdotool", {"windowsize", QString::number(w.winId()), QString::number(start_pages.width()),
                                            QString::number(start_pages.height())}),
              0);
    ASSERT_TRUE(wait_for([&] { return w.height() < start_pages.height() + 100; }, 2000) || w.view()->height() == 300);
    ASSERT_TRUE(wait_for([&] { return w.view()->height() == 300; }, 10000))
        << "view " << w.view()->width() << "x" << w.view()->height() << " in a window " << w.width() << "x" << w.height();
    EXPECT_GT(w.height(), start_pages.height() + 200);
    EXPECT_EQ(wb.vis.opengl_3d_height_val, 300);
    // Seconds later the user's own resize stands, and the view takes the room; shrunk as far as
    // the window goes, the view keeps a useful height.
    settle(3500);
    const int h = w.height();
    w.resize(w.width(), h + 60);
    ASSERT_TRUE(wait_for([&] { return w.view()->height() == 360; }, 10000)) << w.view()->height();
    settle(300);
    EXPECT_EQ(w.height(), h + 60);
    w.resize(start_pages);
    settle(300);
    EXPECT_GE(w.view()->height(), 120);
}

// The example chosen and "Load data" pressed; the load runs on.
void start_loading_example(TestBench& t, MainWindow& w) {
    t.fakes.files.choices.push_back({true, example_recording_path().string(), 1});
    t.fakes.prompts.answers.push_back(Answer::No);
    click(w, "select_file_to_convert_button");
    click(w, "convertnow");
}

// After a load: the loop idle, then the view shown below the strip at the size the window gives
// it, and "Hide data" saying so in its text and in the name a screen reader reads.
void expect_view_after_load(MainWindow& w, const Workbench& wb, LoopDriver& loop, const std::string& when) {
    ASSERT_TRUE(wait_for(
        [&] { return wb.loop.phase == LoopPhase::Running && !loop.decoding() && !loop_has_pending_work(wb); }, 180000))
        << when;
    // The window manager answers the window's resizes in its own time.
    wait_for([&] { return !w.view()->isHidden() && w.view()->height() > strip_height && w.view()->frames_drawn() > 0; },
             10000);
    settle(600);
    EXPECT_TRUE(wb.vis.render3d) << when;
    expect_view_fills_window(w, when);
    EXPECT_GT(w.view()->height(), strip_height) << when << ": window " << w.width() << "x" << w.height();
    EXPECT_EQ(wb.vis.opengl_3d_height_val, w.view()->height()) << when;
    auto* go = static_cast<QPushButton*>(w.widget("go_3d"));
    EXPECT_TRUE(go->isVisible()) << when;
    EXPECT_EQ(go->text(), "Hide data") << when;
    EXPECT_EQ(go->accessibleName(), go->text()) << when;
}

// Under a window manager, the first load of each fresh window and the load after "Load new file"
// each show the view at its size, every time.
TEST(WindowAsANewUserMeetsIt, EveryLoadShowsTheViewUnderAWindowManager) {
    ASSERT_TRUE(std::filesystem::exists(example_recording_path()));
    if (qgetenv("VEKT_OWN_SCREEN").isEmpty()) GTEST_SKIP() << "needs an X server of its own (on_own_screen.sh)";
    ASSERT_TRUE(window_manager_running()) << "openbox did not start";
    for (int run = 0; run < 4; ++run) {
        ShownWindow sw;
        MainWindow& w = *sw.w;
        EXPECT_TRUE(wait_for([&] { return w.frameGeometry().height() > w.height(); }, 10000));
        settle();
        start_loading_example(sw.t, w);
        expect_view_after_load(w, sw.wb, *sw.loop, "run " + std::to_string(run) + ", first load");
        click(w, "reset_load_file_button");
        ASSERT_TRUE(wait_for([&] { return w.start_pages_shown() && sw.wb.loop.phase == LoopPhase::Waiting; }, 60000));
        settle();
        start_loading_example(sw.t, w);
        expect_view_after_load(w, sw.wb, *sw.loop, "run " + std::to_string(run) + ", after \"Load new file\"");
    }
}

TEST(WindowAsANewUserMeetsIt, TheViewTakesTheScreenBelowThePagesUnderAWindowManager) { run_the_window(true); }

}  // namespace
}  // namespace vekt::testing
