#pragma once
// The hand at the real window: mouse and wheel events sent to the view widget as the desktop
// sends them, and the view's geometry written out here (independently of the program) so a test
// can aim at a sample, a height or a cell.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/load/main_loop.h"
#include "app/shell/qt/loop_driver.h"
#include "app/common/workbench.h"
#include "platform/qt/qt_platform.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "ui/qt/main_window.h"
#include "ui/qt/view_host.h"
#include "frame/settings_menu_cells.h"
#include "frame/view_hit_cells.h"

namespace vekt::testing {

// A pixel within 14 of (r, g, b) in each component.
inline bool near_colour(QRgb p, int r, int g, int b) {
    return std::abs(qRed(p) - r) < 14 && std::abs(qGreen(p) - g) < 14 && std::abs(qBlue(p) - b) < 14;
}

// Pixels of colour (r, g, b) in the square of half side `half` about `c`.
inline int count_colour(const QImage& img, QPoint c, int half, int r, int g, int b) {
    int n = 0;
    for (int y = c.y() - half; y <= c.y() + half; ++y)
        for (int x = c.x() - half; x <= c.x() + half; ++x)
            if (x >= 0 && y >= 0 && x < img.width() && y < img.height()) n += near_colour(img.pixel(x, y), r, g, b);
    return n;
}

inline void settle(int ms = 300) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

inline void show_page_of(const MainWindow& w, const std::string& name) {
    std::vector<std::pair<QTabWidget*, int>> path;
    for (QWidget* page = w.widget(name); page != nullptr; page = page->parentWidget()) {
        QWidget* stack = page->parentWidget();
        auto* tabs = stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs != nullptr && tabs->indexOf(page) >= 0) path.insert(path.begin(), {tabs, tabs->indexOf(page)});
    }
    for (auto [tabs, index] : path) {
        if (tabs->currentIndex() == index) continue;
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        // A tab scrolled out of the bar: the user scrolls the bar, then clicks.
        if (tabs->currentIndex() != index) tabs->tabBar()->setCurrentIndex(index);
    }
    settle(100);
}

inline void click(const MainWindow& w, const std::string& name) {
    show_page_of(w, name);
    QWidget* b = w.widget(name);
    ASSERT_NE(b, nullptr) << name;
    std::string chain;  // which box hides it, when it cannot be pressed
    for (QWidget* p = b; p != nullptr; p = p->parentWidget())
        chain += " <- " + p->objectName().toStdString() + (p->isHidden() ? "(hidden)" : "");
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name << chain;
    QTest::mouseClick(b, Qt::LeftButton);
}

inline bool idle(const Workbench& wb, const LoopDriver& loop, MainWindow& w) {
    return wb.loop.phase == LoopPhase::Running && !loop.decoding() && !loop_has_pending_work(wb) && w.view() != nullptr &&
           !w.view()->isHidden() && w.view()->frames_drawn() > 0;
}

// With VEKT_FRAME_SHOTS set to a folder, every frame grabbed is also saved there (numbered), so
// a failing probe can be looked at.
inline QImage frame(MainWindow& w, int ms = 300) {
    w.view()->request_frame();
    settle(ms);
    QImage img = w.view()->grabFramebuffer();
    const QByteArray dir = qgetenv("VEKT_FRAME_SHOTS");
    if (!dir.isEmpty()) {
        static int shot = 0;
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        img.save(QString::fromUtf8(dir) + "/" + QString::fromStdString(test ? test->name() : "frame").left(40) +
                 QString("_%1.png").arg(++shot));
    }
    return img;
}

// ---- The hand ---------------------------------------------------------------------------------

inline void move(QWidget* v, QPoint p, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), v->mapToGlobal(QPointF(p)), Qt::NoButton, held, m);
    QApplication::sendEvent(v, &e);
}
inline void press(QWidget* v, QPoint p, Qt::MouseButton b, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), v->mapToGlobal(QPointF(p)), b, b, m);
    QApplication::sendEvent(v, &e);
}
inline void release(QWidget* v, QPoint p, Qt::MouseButton b, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(p), v->mapToGlobal(QPointF(p)), b, Qt::NoButton, m);
    QApplication::sendEvent(v, &e);
}
inline void click_at(QWidget* v, QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier) {
    move(v, p, Qt::NoButton, m);
    press(v, p, b, m);
    release(v, p, b, m);
}
// One notch of the wheel (120 eighths of a degree), away from the user when `up`.
inline void wheel(QWidget* v, QPoint p, bool up, Qt::KeyboardModifiers m = Qt::NoModifier) {
    move(v, p, Qt::NoButton, m);
    QWheelEvent e(QPointF(p), v->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton, m,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(v, &e);
}

// The frame drawn with the pointer resting at `p`. The tests share one X display, where another
// program's window may open over the view at any moment: the view then hears that the pointer
// left it and lights nothing. The pointer is placed again just before the frame is grabbed (with
// no event handled in between), so what is lit is what lies under it.
inline QImage frame_with_pointer_at(MainWindow& w, QWidget* v, QPoint p) {
    move(v, p);
    frame(w);
    move(v, p);
    return w.view()->grabFramebuffer();
}

// ---- Geometry, written here from the view's mapping ---------------------------------------

// Pixel of scene point (sx, sy): one scene unit is H/3 pixels, the origin at the view centre.
inline QPoint pixel_of(double sx, double sy, int W, int H) {
    return {static_cast<int>(std::lround(W / 2 + sx * H / 3.0)), static_cast<int>(std::lround(H / 2 - sy * H / 3.0))};
}

// The centre of grid place (column c, row r) of the settings menu as it stands after a load
// (fixed at its default anchor), where the menu's frame draws and hits it at this view size.
inline QPoint fixed_menu_cell(double c, double r, int W, int H) {
    const PixelPoint p = menu_grid_centre_px(c, r, Visualisation{}, MenuAnchor{}, W, H);
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

inline QPoint cell_pixel(ViewAction a, int W, int H) {
    for (CellPage page : {CellPage::Bar, CellPage::Navigator})
        for (const HitCell& c : hit_cells(page))
            if (c.action == a) return pixel_of(drawn_cell(c, W, H).x, drawn_cell(c, W, H).y, W, H);
    ADD_FAILURE() << "no cell";
    return {};
}

// Fraction along the trace columns of pixel column px (default layout: left 0.34, width 1.202).
inline double fraction_at(int px, int W, int H) {
    const float a = static_cast<float>(W) / static_cast<float>(H);
    const double tx = static_cast<float>((static_cast<double>(px - W / 2) * 3.0 / H) / a);
    return (tx + static_cast<double>(1.333f) - (static_cast<double>(0.34f) - static_cast<double>(0.167f))) /
           (static_cast<double>(1.333f) + static_cast<double>(1.202f));
}

// Pixel column where fraction f of the trace columns lies (the inverse, rounded).
inline int column_at(double f, int W, int H) {
    const double tx = (0.34 - 0.167 - 1.333) + f * (1.333 + 1.202);
    return static_cast<int>(std::lround(W / 2 + tx * (static_cast<double>(W) / H) * H / 3.0));
}

// The white-line sample (offset from the window's first sample) the pointer at px selects.
inline std::int64_t white_line_at(int px, int W, int H, std::int64_t L, std::int64_t R) {
    const double i = fraction_at(px, W, H) * static_cast<double>(static_cast<float>(R - L + 1));
    if (i > static_cast<double>(R - L)) return R - L;
    if (i < 0) return 0;
    return static_cast<std::int64_t>(i);
}

// The real window on the fake platform with its loop driver, shown and settled.
struct ShownWindow {
    TempDir dir;
    TestBench t;
    Workbench& wb = t.wb;
    QtTray tray;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<LoopDriver> loop;

    ShownWindow() {
        wb.shell.settings_folder = dir.file("VEKT");
        wb.platform.tray = &tray;
        w = std::make_unique<MainWindow>(wb, &tray);
        loop = std::make_unique<LoopDriver>(wb);
        w->attach_loop(*loop);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        settle();
    }
};

struct Window : ShownWindow {
    explicit Window(const char* split_size) : Window(split_size, [](ShownWindow&) {}) {}
    // `before` runs in the shown window before the recording is chosen (what the user does
    // while no recording is open).
    Window(const char* split_size, const std::function<void(ShownWindow&)>& before) {
        before(*this);
        t.fakes.files.choices.push_back({true, example_recording_path().string(), 1});
        t.fakes.prompts.answers.push_back(Answer::No);
        click(*w, "select_file_to_convert_button");
        wb.controls.set_text("eventsperfile", split_size);
        click(*w, "convertnow");
        EXPECT_TRUE(wait_for([&] { return idle(wb, *loop, *w); }, 180000));
        settle();
    }
    QWidget* view() const { return w->view(); }
    int W() const { return w->view()->width(); }
    int H() const { return w->view()->height(); }
    // A slot of `kind` made with the selector ring and engaged: whatever is engaged released and
    // the ring opened with Ctrl + right presses on the background, the ring's item k - 1 (on the
    // unit circle at (k - 1) 6.28 / 18 radians) hovered and kept with a left press. Returns the
    // slot's index (0-based).
    int make_engaged(VisKind kind) {
        const QPoint background = pixel_of(0.35, -0.45, W(), H());
        if (wb.vis.which_3d_engaged != 0) click_at(view(), background, Qt::RightButton, Qt::ControlModifier);
        EXPECT_EQ(wb.vis.which_3d_engaged, 0);
        const int before = wb.vis.myVizCreated;
        click_at(view(), background, Qt::RightButton, Qt::ControlModifier);
        const float t = static_cast<float>(kind_number(kind) - 1) * 6.28f / 18.f;
        const QPoint item = pixel_of(std::cos(t), std::sin(t), W(), H());
        move(view(), item);
        click_at(view(), item);
        EXPECT_EQ(wb.vis.myVizCreated, before + 1) << "kind " << kind_number(kind);
        EXPECT_EQ(wb.vis.which_3d_engaged, before + 1) << "kind " << kind_number(kind);
        return before;
    }
};


}  // namespace vekt::testing
