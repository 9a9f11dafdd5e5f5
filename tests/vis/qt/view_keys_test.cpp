// The view's keys pressed on the real window: key events go to whichever widget has the keyboard
// focus, as the desktop sends them. The view acts on them only while it has the focus, which it
// takes when the pointer comes over it.
#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/control_names.h"
#include "store/split_state.h"
#include "support/view_hand.h"
#include "frame/panel_widgets.h"
#include "vis/interaction_state.h"

namespace vekt::testing {
namespace {

bool said(const Workbench&, const TestBench& t, const std::string& line) {
    const std::vector<std::string>& l = t.fakes.console.lines;
    return std::find(l.begin(), l.end(), line) != l.end();
}

// A key as the desktop sends it: to the focused widget of the active window.
void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, k, m);
}

void focus(QWidget* w) {
    w->activateWindow();
    w->setFocus(Qt::MouseFocusReason);
    settle(100);
    ASSERT_TRUE(w->hasFocus());
}

TEST(ViewKeys, TheNamedKeysActOnTheViewOnlyWhileItHasTheFocus) {
    Window win("4000");
    Workbench& wb = win.wb;
    TestBench& t = win.t;
    ASSERT_GE(wb.split.number_of_files, 2);

    // Focus in a text box of the window: the view's keys do nothing there.
    QWidget* box = win.w->widget("eventsperfile");
    ASSERT_NE(box, nullptr);
    show_page_of(*win.w, "eventsperfile");
    focus(box);
    const bool menus = wb.vis.settings_menus_on;
    const bool lq = wb.derived.lq;
    key(Qt::Key_F3);
    key(Qt::Key_F1);
    key(Qt::Key_F2, Qt::ShiftModifier);
    settle(200);
    EXPECT_EQ(wb.vis.settings_menus_on, menus);
    EXPECT_EQ(wb.derived.lq, lq);
    EXPECT_FALSE(wb.requests.animate_left_white_line);
    EXPECT_FALSE(said(wb, t, "F1 - animate left white line to right white line"));

    focus(win.view());

    // F3 shows or hides the settings menus of all visualisations; Shift + F3 also toggles the
    // cycle animation.
    key(Qt::Key_F3);
    EXPECT_NE(wb.vis.settings_menus_on, menus);
    key(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(wb.vis.settings_menus_on, menus);
    EXPECT_TRUE(said(wb, t, "F3 + Shift - Toggle enable cycle animation"));

    // Typed keys become request codes for the in-view entries.
    key(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(wb.requests.keypressed);
    EXPECT_EQ(wb.requests.key_code, 'K');
    EXPECT_TRUE(wb.interaction().keypressed_control);
    key(Qt::Key_7);
    EXPECT_EQ(wb.requests.key_code, 7);
    EXPECT_FALSE(wb.interaction().keypressed_control);
    key(Qt::Key_Backspace);
    EXPECT_TRUE(wb.requests.keypressed_back);
    key(Qt::Key_Space);
    EXPECT_EQ(wb.requests.key_code, 32);
    EXPECT_FALSE(wb.requests.keypressed_back);  // cleared at every key

    // F2 without an engaged visualisation has nothing to toggle.
    key(Qt::Key_F2);
    EXPECT_TRUE(std::none_of(t.fakes.console.lines.begin(), t.fakes.console.lines.end(),
                             [](const std::string& l) { return l.rfind("F2 - ", 0) == 0; }));

    // Shift + F2: the quaternion heading of all data flips and the loaded split is decoded again,
    // which shows the whole split again: zoomed in by the wheel first, the window comes back.
    const int split = wb.split.split_loaded_tb_value;
    const std::int64_t T = wb.store.target_events;
    const TraceWindow& w = wb.traces.window;
    for (int k = 0; k < 3; ++k) wheel(win.view(), QPoint(column_at(0.5, win.W(), win.H()), win.H() / 2), true);
    ASSERT_GT(w.Right_extreme_value - w.Left_extreme_value, 0);
    ASSERT_LT(w.Right_extreme_value - w.Left_extreme_value, T - 1);
    key(Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_NE(wb.derived.lq, lq);
    EXPECT_TRUE(said(wb, t, std::string("Shift + F2 - Toggle enable quaternion based heading calculation all data ") +
                                (lq ? "(disabled)" : "(enabled)")));
    EXPECT_TRUE(wait_for(
        [&] { return w.Left_extreme_value == 0 && w.Right_extreme_value == T - 1 && idle(wb, *win.loop, *win.w); }, 120000));
    EXPECT_EQ(wb.split.split_loaded_tb_value, split);
    EXPECT_EQ(wb.store.target_events, T);
    EXPECT_NE(wb.derived.lq, lq);

    // F1: the left white line walks toward the right one, one step per pass of the main loop.
    focus(win.view());
    const std::int64_t left = wb.traces.window.values_slider_value;
    ASSERT_LT(left, wb.traces.window.values2_slider_value);
    key(Qt::Key_F1);
    EXPECT_TRUE(said(wb, t, "F1 - animate left white line to right white line"));
    EXPECT_TRUE(wait_for([&] { return wb.traces.window.values_slider_value > left; }, 20000));
}

// The pointer comes over the view as the desktop reports it: an enter, then a move.
void come_over(QWidget* view, QPoint p) {
    const QPointF at(p);
    QEnterEvent e(at, at, view->mapToGlobal(at));
    QApplication::sendEvent(view, &e);
    move(view, p);
}

// The user's keys reach the view once the pointer rests on it, whatever widget last had the
// keyboard: the focus was in a text box of the window (the split size typed there), the pointer
// comes over the traces and the keys are pressed. Each row: what the user set up by hand, the
// keys pressed, and the change of the window, the white lines or the panel value expected, worked
// out here from what was set up.
TEST(ViewKeys, KeysActOnTheTracesAndPanelsOnceThePointerRestsOnTheView) {
    Window win("4000");
    Workbench& wb = win.wb;
    const int W = win.W(), H = win.H();
    const TraceWindow& w = wb.traces.window;
    const std::int64_t T = wb.store.target_events;
    QWidget* box = win.w->widget("eventsperfile");
    ASSERT_NE(box, nullptr);
    const std::string split_size = wb.controls.text(ctl::eventsperfile);
    // Below the panels beside the traces (they reach down to scene y 0.47).
    const int traces_y = pixel_of(0.0, 0.0, W, H).y();
    const QPoint on_traces(column_at(0.6, W, H), traces_y);

    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    struct Row {
        const char* what;
        std::function<void()> set_up;  // by hand, in the view
        std::vector<Key> keys;
        std::function<bool()> reached;  // the expected state (the main loop may take passes)
    };
    std::int64_t expected_line = -1;
    const bool lq = wb.derived.lq;
    const ControlId proximity = ctl::clear_me_white_lines_proximity_tb;
    const PanelWidget& field = panel_widget(9);  // the marked-events panel's proximity field
    const std::vector<Row> rows = {
        {"F1: the left white line walks onto the right one",
         [&] {
             const int a = column_at(0.40, W, H), b = column_at(0.43, W, H);
             click_at(win.view(), QPoint(a, traces_y), Qt::LeftButton);
             click_at(win.view(), QPoint(b, traces_y), Qt::RightButton);
             expected_line = white_line_at(b, W, H, w.Left_extreme_value, w.Right_extreme_value);
             ASSERT_EQ(w.values2_slider_value, expected_line);
             ASSERT_LT(w.values_slider_value, expected_line);
         },
         {{Qt::Key_F1, Qt::NoModifier}},
         [&] { return w.values_slider_value == expected_line && w.values2_slider_value == expected_line; }},
        {"Escape: the white-lines band mode ends",
         [&] {
             click_at(win.view(), cell_pixel(ViewAction::WhiteLinesHeight, W, H));
             ASSERT_TRUE(wb.vis.white_lines_adjust_height);
         },
         {{Qt::Key_Escape, Qt::NoModifier}},
         [&] { return !wb.vis.white_lines_adjust_height; }},
        {"digits, Backspace and Enter: the panel field takes the number typed",
         [&] {
             click_at(win.view(), cell_pixel(ViewAction::MarkedEventsPanel, W, H));
             const WidgetCentre c = panel_widget_centre(field, W, H);
             click_at(win.view(), pixel_of(c.x, c.y, W, H));
             ASSERT_TRUE(wb.interaction().panels.w[9].editing);
             // Whatever the field held is cleared first, by hand.
             while (!wb.interaction().panels.w[9].text.empty()) QTest::keyClick(win.view(), Qt::Key_Backspace);
         },
         {{Qt::Key_4, Qt::NoModifier},
          {Qt::Key_2, Qt::NoModifier},
          {Qt::Key_Backspace, Qt::NoModifier},
          {Qt::Key_7, Qt::NoModifier},
          {Qt::Key_5, Qt::NoModifier},
          {Qt::Key_Return, Qt::NoModifier}},
         [&] { return wb.controls.text(proximity) == "475" && !wb.interaction().panels.w[9].editing; }},
        {"Shift + F2: the split is decoded again and shows whole",
         [&] {
             click_at(win.view(), cell_pixel(ViewAction::MarkedEventsPanel, W, H));  // the panel closed
             for (int k = 0; k < 5; ++k) wheel(win.view(), on_traces, true);
             ASSERT_LT(w.Right_extreme_value - w.Left_extreme_value, T - 1);
         },
         {{Qt::Key_F2, Qt::ShiftModifier}},
         [&] {
             return wb.derived.lq != lq && w.Left_extreme_value == 0 && w.Right_extreme_value == T - 1 &&
                    idle(wb, *win.loop, *win.w);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        r.set_up();
        ASSERT_FALSE(r.reached());
        // The keyboard is elsewhere, then the pointer comes over the traces and rests there.
        show_page_of(*win.w, "eventsperfile");
        box->activateWindow();
        box->setFocus(Qt::MouseFocusReason);
        settle(100);
        // Another test's window on a shared screen may hold the keyboard: then nothing can be
        // said here about where keys go.
        if (!box->hasFocus()) GTEST_SKIP() << "the window could not take the keyboard on this screen";
        come_over(win.view(), on_traces);
        for (const Key& k : r.keys) key(k.key, k.mods);
        EXPECT_TRUE(wait_for(r.reached, 30000));
        // Nothing typed went into the box that had the keyboard before.
        EXPECT_EQ(wb.controls.text(ctl::eventsperfile), split_size);
    }
}

// Enter commits the bookmark panel's number fields within their limits: the export range "from"
// and "to" (1 to the number of bookmarks; an empty table keeps 1), the minutes per auto-created
// bookmark (1 to 60: the window's list chooses entry value - 1) and the size below which bookmarks
// are deleted (1 to 999999). Each row: the field clicked in the open panel, emptied with
// Backspace, the digits typed and Enter pressed; typing alone leaves the window control as it
// was, Enter puts the limited number there and back into the field. The limits are worked out
// here from the bookmarks made by hand.
TEST(ViewKeys, EnterCommitsTheBookmarkPanelNumbersWithinTheirLimits) {
    Window win("4000");
    Workbench& wb = win.wb;
    QWidget* v = win.view();
    const int W = win.W(), H = win.H();
    const int traces_y = pixel_of(0.0, 0.0, W, H).y();
    const QPoint on_traces(column_at(0.6, W, H), traces_y);
    PanelState& ps = wb.interaction().panels;

    // What the window holds for a field, as the number the field should show.
    auto held = [&](int field) -> std::string {
        switch (field) {
            case 47: return wb.controls.text(ctl::bookmark_export_stop);
            case 48: return wb.controls.text(ctl::bookmark_export_start);
            case 57: return std::to_string(wb.controls.selected(ctl::bookmarks_autocreate_hours_combo) + 1);
            case 70: return wb.controls.text(ctl::bookmark_delete_less_size_tb);
        }
        ADD_FAILURE() << "no such field " << field;
        return {};
    };
    auto top = [&](int field) -> std::int64_t {
        switch (field) {
            case 47:
            case 48: return std::max<std::int64_t>(1, static_cast<std::int64_t>(wb.bookmarks.table.size()));
            case 57: return 60;
            default: return 999999;
        }
    };
    // Where the user clicks a field: near its right end, since the left part of the size field
    // lies under the delete-action list beside it, which takes the pointer there.
    auto field_pixel = [&](int field) {
        const WidgetRect r = panel_widget_rect(panel_widget(field), W, H);
        return pixel_of(r.x1 - 0.03, (r.y0 + r.y1) / 2, W, H);
    };
    auto type_digits = [&](const std::string& digits) {
        for (char c : digits) key(static_cast<Qt::Key>(Qt::Key_0 + (c - '0')));
    };
    // The pointer comes over the traces (the view takes the keyboard) and the bookmark panel opens.
    auto open_panel = [&] {
        v->activateWindow();
        settle(100);
        come_over(v, on_traces);
        settle(50);
        if (!v->hasFocus()) GTEST_SKIP() << "the window could not take the keyboard on this screen";
        if (!wb.vis.trace_view.buttons[13]) click_at(v, cell_pixel(ViewAction::BookmarkPanel, W, H));
        ASSERT_TRUE(wb.vis.trace_view.buttons[13]);
        ASSERT_TRUE(ps.w[44].state);  // on its "Bookmarks" tab
    };

    struct Row {
        int field;
        const char* typed;
    };
    auto run_rows = [&](const std::vector<Row>& rows) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string("field ") + std::to_string(r.field) + " typed " + r.typed);
            const std::int64_t want = std::clamp<std::int64_t>(std::stoll(r.typed), 1, top(r.field));
            click_at(v, field_pixel(r.field));
            ASSERT_TRUE(ps.w[static_cast<std::size_t>(r.field)].editing);
            while (!ps.w[static_cast<std::size_t>(r.field)].text.empty()) key(Qt::Key_Backspace);
            const std::string before = held(r.field);
            type_digits(r.typed);
            EXPECT_EQ(ps.w[static_cast<std::size_t>(r.field)].text, r.typed);
            EXPECT_EQ(held(r.field), before) << "the window took the number before Enter";
            key(Qt::Key_Return);
            EXPECT_FALSE(ps.w[static_cast<std::size_t>(r.field)].editing);
            EXPECT_EQ(held(r.field), std::to_string(want));
            EXPECT_EQ(ps.w[static_cast<std::size_t>(r.field)].text, std::to_string(want));
        }
    };

    // No bookmarks yet: the export range stays at 1.
    ASSERT_TRUE(wb.bookmarks.table.empty());
    open_panel();
    if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
    run_rows({{48, "5"}, {47, "0"}, {47, "2"}});

    // Three bookmarks made over white lines set in the view, with the page's "add" button.
    click_at(v, cell_pixel(ViewAction::BookmarkPanel, W, H));  // the panel closed
    ASSERT_FALSE(wb.vis.trace_view.buttons[13]);
    for (double f : {0.2, 0.4, 0.6}) {
        click_at(v, QPoint(column_at(f, W, H), traces_y), Qt::LeftButton);
        click_at(v, QPoint(column_at(f + 0.1, W, H), traces_y), Qt::RightButton);
        click(*win.w, "bookmark_add_button");
        settle(100);
    }
    ASSERT_EQ(wb.bookmarks.table.size(), 3u);
    open_panel();
    if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
    run_rows({
        {48, "2"}, {48, "0"}, {48, "99999"},       // export "from": in range, below 1, above the count
        {47, "3"}, {47, "0"}, {47, "7"},           // export "to"
        {57, "15"}, {57, "0"}, {57, "99"},         // minutes per auto-created bookmark
        {70, "250"}, {70, "0"}, {70, "1234567"},   // smallest bookmark kept
        {57, "7"}, {70, "12"},                     // back in range
    });
    EXPECT_EQ(wb.controls.selected(ctl::bookmarks_autocreate_hours_combo), 6);

    // Escape drops what was typed: the window keeps its number and the field shows it again.
    click_at(v, field_pixel(70));
    ASSERT_TRUE(ps.w[70].editing);
    type_digits("9");
    key(Qt::Key_Escape);
    EXPECT_FALSE(ps.w[70].editing);
    EXPECT_EQ(wb.controls.text(ctl::bookmark_delete_less_size_tb), "12");
    EXPECT_EQ(ps.w[70].text, "12");

    // Set on the window's page, the minutes and the size show in the panel's fields once the
    // pointer is back over the view.
    show_page_of(*win.w, "bookmarks_autocreate_hours_combo");
    auto* minutes = qobject_cast<QComboBox*>(win.w->widget("bookmarks_autocreate_hours_combo"));
    ASSERT_NE(minutes, nullptr);
    minutes->setCurrentIndex(29);  // "30"
    settle(50);
    ASSERT_EQ(wb.controls.selected(ctl::bookmarks_autocreate_hours_combo), 29);
    show_page_of(*win.w, "bookmark_delete_less_size_tb");
    auto* size = qobject_cast<QLineEdit*>(win.w->widget("bookmark_delete_less_size_tb"));
    ASSERT_NE(size, nullptr);
    size->setFocus();
    size->selectAll();
    QTest::keyClicks(size, "480");
    settle(50);
    ASSERT_EQ(wb.controls.text(ctl::bookmark_delete_less_size_tb), "480");
    come_over(v, on_traces);
    move(v, field_pixel(70));
    EXPECT_EQ(ps.w[57].text, "30");
    EXPECT_EQ(ps.w[70].text, "480");
}

}  // namespace
}  // namespace vekt::testing
