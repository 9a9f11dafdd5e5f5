// The real window as a new user meets it, driven through its widgets and the accessibility
// interface on whatever screen the X server offers (ctest runs it at 1366 x 768, 1600 x 1000 and
// 1920 x 1080): every shown, enabled control of the page in front lies inside the window and the
// screen without scrolling, at start, after loading the example recording and after "Load new
// file"; the view redraws after a control change and closes with "Load new file"; "Save data"
// says that the file was created and where, and the ticked column choices shape the file.
//
// With VEKT_WINDOW_SHOTS set to a folder, the window is saved there as a picture at each step.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/example_recording.h"
#include "platform/qt/qt_platform.h"
#include "app/load/main_loop.h"
#include "app/shell/qt/loop_driver.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "ui/qt/main_window.h"
#include "support/view_hand.h"
#include "ui/qt/view_host.h"

namespace vekt::testing {
namespace {

std::filesystem::path example_path() { return testing::example_recording_path(); }

void shot(const QWidget& w, const std::string& name) {
    const QByteArray dir = qgetenv("VEKT_WINDOW_SHOTS");
    if (dir.isEmpty()) return;
    settle(200);  // the last changes painted
    const QScreen* s = w.screen();
    const QString file = QDir(QString::fromUtf8(dir)).filePath(
        QString("%1_%2x%3.png").arg(QString::fromStdString(name)).arg(s->geometry().width()).arg(s->geometry().height()));
    const_cast<QScreen*>(s)->grabWindow(0).save(file);
}

// Names of the shown, enabled controls that a user could not reach: outside the window or
// clipped by any box that holds them once the page they are on is scrolled to them (with the view
// open the pages keep the classic strip's height and scroll). The window itself must lie on the
// screen.
std::vector<std::string> unreachable_controls(const MainWindow& w, const Workbench& wb) {
    std::vector<std::string> bad;
    const QRect screen = w.screen()->geometry();
    if (!screen.contains(w.frameGeometry())) bad.push_back("(the window is larger than the screen or off it)");
    for (const ControlDef& d : wb.controls.table().rows()) {
        QWidget* c = w.widget(d.name);
        if (c == nullptr || !c->isVisible() || !c->isEnabled()) continue;
        // The user scrolls the page to the control, as the scroll bar beside the page offers.
        for (QWidget* p = c->parentWidget(); p != nullptr; p = p->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
                QWidget* cell = w.cell(d.name);
                scroll->ensureWidgetVisible(cell != nullptr && scroll->widget()->isAncestorOf(cell) ? cell : c, 0, 0);
            }
        }
        QRect r(QPoint(0, 0), c->size());
        for (QWidget* p = c; p != &w && p->parentWidget() != nullptr; p = p->parentWidget()) {
            r.translate(p->pos());
            if (!p->parentWidget()->rect().contains(r)) {
                bad.push_back(d.name);
                break;
            }
        }
    }
    return bad;
}

// The accessibility "Press" action, as a screen reader or a UI driver performs it.
void press_through_accessibility(QWidget* button) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->actionInterface(), nullptr);
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

void type_into(const MainWindow& w, const std::string& name, const QString& text) {
    show_page_of(w, name);
    auto* e = qobject_cast<QLineEdit*>(w.widget(name));
    ASSERT_NE(e, nullptr) << name;
    e->setFocus();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);  // the typed text replaces the selection
    QTest::keyClicks(e, text);
}

// Pixels of the view's traces: anything clearly brighter than the black background.
int lit_pixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            n += qRed(p) > 40 || qGreen(p) > 40 || qBlue(p) > 40;
        }
    return n;
}

TEST(WindowAsANewUserMeetsIt, ControlsFitTheViewRedrawsAndSavingSaysWhere) {
    ASSERT_TRUE(std::filesystem::exists(example_path()));
    TempDir dir;
    TestBench t;
    Workbench& wb = t.wb;
    wb.shell.settings_folder = dir.file("VEKT");
    QtTray tray;  // no tray under the test's X server: balloons go to the status bar
    wb.platform.tray = &tray;
    MainWindow w(wb, &tray);
    LoopDriver loop(wb);
    w.attach_loop(loop);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    settle();
    const QRect screen = w.screen()->geometry();
    SCOPED_TRACE("screen " + std::to_string(screen.width()) + "x" + std::to_string(screen.height()));

    // Start: the start pages, every control of "Load a data file" reachable.
    EXPECT_TRUE(w.start_pages_shown());
    EXPECT_THAT(unreachable_controls(w, wb), ::testing::IsEmpty());
    shot(w, "1_start");

    // "Select data file" through the chooser, then "Load data" through its accessibility action:
    // no further input event arrives, the load must still start and finish.
    t.fakes.files.choices.push_back({true, example_path().string(), 1});
    click(w, "select_file_to_convert_button");
    ASSERT_TRUE(wb.controls.enabled("convertnow"));
    EXPECT_THAT(unreachable_controls(w, wb), ::testing::IsEmpty());
    press_through_accessibility(w.widget("convertnow"));
    ASSERT_TRUE(wait_for(
        [&] {
            return wb.loop.phase == LoopPhase::Running && !loop.decoding() && !loop_has_pending_work(wb) &&
                   !w.view()->isHidden() && w.view()->frames_drawn() > 0;
        },
        180000));
    settle();
    ViewHost* view = w.view();

    // After the load: the window and the view on the screen, the page in front reachable; the
    // "What to save" page holds the export's column choices.
    EXPECT_FALSE(w.start_pages_shown());
    EXPECT_THAT(unreachable_controls(w, wb), ::testing::IsEmpty());
    EXPECT_TRUE(screen.contains(QRect(view->mapToGlobal(QPoint(0, 0)), view->size())));
    EXPECT_EQ(view->width(), wb.vis.opengl_3d_width_val);
    EXPECT_EQ(view->height(), wb.vis.opengl_3d_height_val);
    ASSERT_NE(w.what_to_save_tabs(), nullptr);
    ASSERT_EQ(w.what_to_save_tabs()->count(), 2);
    EXPECT_EQ(w.what_to_save_tabs()->tabText(0), "General / Primary channels");
    EXPECT_EQ(w.what_to_save_tabs()->tabText(1), "Additional / metrics channels");
    EXPECT_TRUE(w.what_to_save_tabs()->isAncestorOf(w.widget("save_accel_x")));
    EXPECT_TRUE(w.what_to_save_tabs()->isAncestorOf(w.widget("save_vedba")));
    // "Hide data" beside the pages closes the view again.
    EXPECT_TRUE(w.widget("go_3d")->isVisible());
    EXPECT_EQ(static_cast<QPushButton*>(w.widget("go_3d"))->text(), "Hide data");
    shot(w, "2_loaded");
    for (const char* page_control : {"save_vedba", "line_thickness_tb", "save_data_button", "reset_load_file_button"}) {
        show_page_of(w, page_control);
        EXPECT_THAT(unreachable_controls(w, wb), ::testing::IsEmpty()) << "page of " << page_control;
    }

    // "2D trace line thickness": the view redraws by itself and its traces grow thicker.
    const QImage thin = view->grabFramebuffer();
    const int frames = view->frames_drawn();
    type_into(w, "line_thickness_tb", "4");
    EXPECT_EQ(wb.shell.thickness_value, 4);
    ASSERT_TRUE(wait_for([&] { return view->frames_drawn() > frames; }, 20000));
    const QImage thick = view->grabFramebuffer();
    ASSERT_EQ(thin.size(), thick.size());
    EXPECT_GT(lit_pixels(thick), lit_pixels(thin) * 3 / 2);
    shot(w, "3_thick_lines");

    // The column choices drive the export: untick "Mag X/Y/Z" on "What to save".
    click(w, "save_mag_x");
    EXPECT_FALSE(wb.controls.checked("save_mag_x"));
    EXPECT_TRUE(wb.controls.checked("save_accel_x"));

    // "Save data" into a working folder typed by the user: the status bar says that the file
    // was created and where, and it is there.
    const QString folder = QString::fromStdString(dir.path().string());
    type_into(w, "textBox3", folder);
    click(w, "save_data_button");
    ASSERT_TRUE(wait_for([&] { return w.statusBar()->currentMessage().startsWith("File(s) created: "); }, 60000));
    const QString shown_path = w.statusBar()->currentMessage().mid(QString("File(s) created: ").size());
    const QFileInfo saved(shown_path);
    EXPECT_TRUE(saved.isAbsolute());
    EXPECT_TRUE(saved.exists()) << shown_path.toStdString();
    EXPECT_EQ(QDir(saved.absolutePath()).canonicalPath(), QDir(folder).canonicalPath());
    EXPECT_TRUE(saved.fileName().startsWith("Filename_split#")) << saved.fileName().toStdString();
    EXPECT_TRUE(saved.fileName().endsWith(".txt"));
    shot(w, "4_saved");
    {
        std::ifstream in(shown_path.toStdString());
        std::string header;
        std::getline(in, header);
        EXPECT_NE(header.find("Acc_x"), std::string::npos);
        EXPECT_EQ(header.find("Mag_x"), std::string::npos);
        std::string row;
        std::int64_t rows = 0;
        while (std::getline(in, row)) ++rows;
        EXPECT_EQ(rows, wb.store.target_events);
    }

    // "Load new file": the view closes (nothing of the old traces stays), the start pages come
    // back with every control reachable and the file buttons working.
    const int loaded_height = w.height();
    click(w, "reset_load_file_button");
    ASSERT_TRUE(wait_for([&] { return w.start_pages_shown() && wb.loop.phase == LoopPhase::Waiting; }, 60000));
    settle();
    EXPECT_TRUE(view->isHidden());
    EXPECT_FALSE(wb.vis.render3d);
    EXPECT_FALSE(w.widget("go_3d")->isVisible());
    EXPECT_LT(w.height(), loaded_height);
    EXPECT_THAT(unreachable_controls(w, wb), ::testing::IsEmpty());
    EXPECT_TRUE(wb.controls.enabled("select_file_to_convert_button"));
    shot(w, "5_load_new_file");

    // The next file: the view opens with its traces as it did for the first file.
    t.fakes.files.choices.push_back({true, example_path().string(), 1});
    click(w, "select_file_to_convert_button");
    click(w, "convertnow");
    ASSERT_TRUE(wait_for(
        [&] {
            return wb.loop.phase == LoopPhase::Running && !loop.decoding() && !loop_has_pending_work(wb) &&
                   !view->isHidden() && view->frames_drawn() > 0;
        },
        180000));
    settle();
    EXPECT_EQ(static_cast<QPushButton*>(w.widget("go_3d"))->text(), "Hide data");
    EXPECT_THAT(unreachable_controls(w, wb), ::testing::IsEmpty());
    EXPECT_GT(lit_pixels(view->grabFramebuffer()), 1000);
    shot(w, "6_second_file");
}

}  // namespace
}  // namespace vekt::testing
