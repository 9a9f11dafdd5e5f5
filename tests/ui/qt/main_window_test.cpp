/*
 * Drives a real MainWindow through its widgets and checks the result in three places: the widgets,
 * the control model of the bench's workbench, and the prompts recorded by the fakes. Each test
 * points settings_folder into its own temporary folder before it constructs the window. Answers
 * and the tray state are also set before the click that uses them. No main loop or tray object is
 * attached, so a click's effects are checked as soon as click() returns.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/shell/shell.h"
#include "support/test_support.h"
#include "ui/qt/main_window.h"

namespace vekt {
namespace {

TEST(MainWindow, WidgetsCarryTheirControlNamesAndFollowTheModel) {
    testing::TempDir dir;
    testing::TestBench t;
    t.wb.shell.settings_folder = dir.file("VEKT");
    MainWindow w(t.wb, nullptr);
    for (const ControlDef& d : t.wb.controls.table().rows()) {
        QWidget* widget = w.widget(d.name);
        // Stops the test here, because the next lines dereference the widget. A table row without
        // a widget is thus reported by name instead of crashing.
        ASSERT_NE(widget, nullptr) << d.name;
        EXPECT_EQ(widget->objectName().toStdString(), d.name);
        // Buttons and labels are named by what they say now; the rest by their caption.
        if (auto* b = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(b->accessibleName(), b->text()) << d.name;
        } else if (auto* l = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(l->accessibleName(), l->text()) << d.name;
        } else {
            EXPECT_EQ(widget->accessibleName().toStdString(), d.caption) << d.name;
        }
    }
    // Written to the model only: the widget has to show the new text with no event processing or
    // after_handler call in between.
    t.wb.controls.set_text("form_transparency", "25");
    EXPECT_EQ(static_cast<QLineEdit*>(w.widget("form_transparency"))->text(), "25");
    // A caption the program changes at run time: the name a screen reader reads follows it.
    t.wb.controls.set_text("go_3d", "Hide data");
    auto* go = static_cast<QPushButton*>(w.widget("go_3d"));
    EXPECT_EQ(go->text(), "Hide data");
    EXPECT_EQ(go->accessibleName(), "Hide data");
}

TEST(MainWindow, CloseButtonAsksWhileAFileIsAnalysed) {
    testing::TempDir dir;
    testing::TestBench t;
    t.wb.shell.settings_folder = dir.file("VEKT");
    MainWindow w(t.wb, nullptr);
    t.wb.shell.in_analyis_mode = true;  // the window's construction starts with nothing analysed
    // click() runs its handler before it returns, so the answer must be queued first. The No has
    // to leave close_app_cb unticked; the Yes queued later ticks it.
    t.fakes.prompts.answers.push_back(Answer::No);
    static_cast<QPushButton*>(w.widget("close_program_button"))->click();
    ASSERT_EQ(t.fakes.prompts.shown.size(), 1u);
    EXPECT_EQ(t.fakes.prompts.shown[0].text, "Are you sure that you would like to close the program?");
    EXPECT_FALSE(t.wb.controls.checked("close_app_cb"));
    t.fakes.prompts.answers.push_back(Answer::Yes);
    static_cast<QPushButton*>(w.widget("close_program_button"))->click();
    EXPECT_TRUE(t.wb.controls.checked("close_app_cb"));
    EXPECT_TRUE(t.wb.shell.exit_app);  // no main loop runs here, so the window ends the program
}

TEST(MainWindow, StartPagesFirstHiddenPagesNeverShown) {
    testing::TempDir dir;
    testing::TestBench t;
    t.wb.shell.settings_folder = dir.file("VEKT");
    MainWindow w(t.wb, nullptr);
    w.show();
    EXPECT_TRUE(w.start_pages_shown());
    // Guards the index used below: with 5 pages the last valid one is 4.
    ASSERT_EQ(w.start_tabs()->count(), 5);
    EXPECT_EQ(w.start_tabs()->tabText(0), "Load a data file");
    EXPECT_EQ(w.start_tabs()->tabText(4), "Merge ML Ethograms");
    EXPECT_EQ(w.main_tabs()->tabText(0), "Input/Output");
    ASSERT_EQ(w.io_tabs()->count(), 9);
    EXPECT_EQ(w.io_tabs()->tabText(2), "What to save");
    // The reset sized the boxes from the screen and removed the title-bar close.
    EXPECT_NE(t.wb.controls.text("width_textbox"), "50");
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    // isVisible is also false while a parent is hidden, so without the show() above these two
    // checks would pass whatever the controls' own state.
    EXPECT_FALSE(w.widget("rect_gps")->isVisible());
    EXPECT_FALSE(w.widget("numvisualisations")->isVisible());
    // "Return to main app" brings the main pages forward on "What to save".
    t.wb.controls.set_visible("button37", true);
    static_cast<QPushButton*>(w.widget("button37"))->click();
    EXPECT_FALSE(w.start_pages_shown());
    EXPECT_EQ(w.io_tabs()->currentIndex(), 2);
    // Transparency reaches the window.
    t.wb.controls.set_text("form_transparency", "75");
    w.after_handler();
    // The test calls the change handler itself, and the opacity is read only after the
    // after_handler call that follows it.
    form_transparency_TextChanged(t.wb);
    w.after_handler();
    EXPECT_NEAR(w.windowOpacity(), 0.40, 0.01);
}

TEST(MainWindow, HelpOpensItsOwnWindowWithOurPictures) {
    testing::TempDir dir;
    testing::TestBench t;
    t.wb.shell.settings_folder = dir.file("VEKT");
    MainWindow w(t.wb, nullptr);
    static_cast<QPushButton*>(w.widget("button2"))->click();
    QWidget* help = nullptr;
    // Help is a separate top-level window, so it is searched for across the whole application. The
    // visibility test skips a Form3 that exists but is not shown.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == "Form3" && top->isVisible()) help = top;
    }
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), "Expression builder help page");
    EXPECT_TRUE(t.fakes.prompts.shown.empty());  // both pictures were there
    EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    help->close();
}

TEST(MainWindow, HideWithoutATrayKeepsTheWindowOpen) {
    testing::TempDir dir;
    testing::TestBench t;
    t.wb.shell.settings_folder = dir.file("VEKT");
    t.fakes.tray.has_tray = false;
    MainWindow w(t.wb, nullptr);
    // Needed for the check after the click: a window that was never shown would report itself as
    // not visible anyway.
    w.show();
    static_cast<QPushButton*>(w.widget("shrink_form"))->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(t.fakes.prompts.shown.size(), 1u);
}

}  // namespace
}  // namespace vekt
