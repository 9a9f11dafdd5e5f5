// The marked-events stream through the window: a TCP listener process on 127.0.0.1 started by
// the test receives '3', 0 for the marked event 3 under the animated left white line; the link
// is made only when the user ticks its switch; killing the listener leaves the window working
// and says the link closed.
#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/annotate/marked_events_actions.h"
#include "app/common/workbench.h"
#include "app/instruments/instruments_state.h"
#include "app/load/main_loop.h"
#include "app/shell/qt/loop_driver.h"
#include "platform/qt/qt_platform.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "ui/qt/main_window.h"
#include "ui/qt/view_host.h"

namespace vekt::testing {
namespace {

// Accepts one connection on 127.0.0.1:5555 and keeps every byte received in `out`.
constexpr const char* listener_script = R"(
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
try:
    s.bind(('127.0.0.1', 5555))
except OSError:
    open(sys.argv[1] + '.busy', 'w').close()
    sys.exit(0)
s.listen(1)
open(sys.argv[1] + '.ready', 'w').close()
c, _ = s.accept()
open(sys.argv[1] + '.accepted', 'w').close()
data = b''
while True:
    b = c.recv(4096)
    if not b:
        break
    data += b
    with open(sys.argv[1] + '.tmp', 'wb') as f:
        f.write(data)
    import os
    os.replace(sys.argv[1] + '.tmp', sys.argv[1])
)";

TEST(MarkedEventsLink, AListenerReceivesTheMarkedEventUnderTheAnimatedLine) {
    if (QStandardPaths::findExecutable("python3").isEmpty()) GTEST_SKIP() << "python3 is not installed";
    TempDir dir;
    const std::string out = dir.file("received");
    QProcess listener;
    listener.start("python3", {"-c", listener_script, QString::fromStdString(out)});
    ASSERT_TRUE(listener.waitForStarted());
    ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(out + ".ready") || std::filesystem::exists(out + ".busy"); }, 30000));
    if (std::filesystem::exists(out + ".busy")) GTEST_SKIP() << "port 5555 is taken on this machine";

    TestBench t;
    Workbench& wb = t.wb;
    QtNetwork network;
    wb.platform.network = &network;
    wb.shell.settings_folder = dir.file("VEKT");
    {
        MainWindow w(wb, nullptr);
        LoopDriver loop(wb);
        w.attach_loop(loop);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        t.fakes.files.choices.push_back({true, example_recording_path().string(), 1});
        qobject_cast<QAbstractButton*>(w.widget("select_file_to_convert_button"))->click();
        qobject_cast<QAbstractButton*>(w.widget("convertnow"))->click();
        ASSERT_TRUE(wait_for([&] { return wb.loop.phase == LoopPhase::Running && !loop.decoding() && !loop_has_pending_work(wb); },
                             180000));
        // Loading made no link.
        QTest::qWait(100);
        EXPECT_FALSE(std::filesystem::exists(out + ".accepted"));
        EXPECT_FALSE(wb.controls.checked("start_network_marked_events_cb"));

        // The white lines apart (their sliders moved), the marked event 3 between them, the
        // stream switched on, the left line animated towards the right one.
        wb.controls.set_value("values_slider", 100);
        wb.controls.set_value("values2_slider", 900);
        ASSERT_TRUE(wait_for([&] { return wb.traces.window.values2_slider_value == 900 && !loop_has_pending_work(wb); }, 30000));
        ASSERT_LT(wb.traces.window.values_slider_value, wb.traces.window.values2_slider_value);
        wb.controls.set_text("marked_events_category_value_tb", "3");
        manual_create_marked_events_selected(wb);
        const std::int64_t left = wb.traces.window.Left_extreme_value + wb.traces.window.values_slider_value;
        ASSERT_EQ(wb.store.channel(87)[left], 3);
        qobject_cast<QAbstractButton*>(w.widget("start_network_marked_events_cb"))->click();
        ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(out + ".accepted"); }, 30000));
        wb.requests.animate_left_white_line = false;
        // F1 as the desktop sends it: to the view once the active window has given it the focus
        // (another window on a shared screen may hold the focus for a while: ask again).
        for (int attempt = 0; attempt < 100 && !w.view()->hasFocus(); ++attempt) {
            w.activateWindow();
            w.view()->setFocus(Qt::MouseFocusReason);
            QTest::qWait(100);
        }
        ASSERT_TRUE(w.view()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        ASSERT_TRUE(wait_for([&] { return wb.requests.animate_left_white_line || wb.traces.window.values_slider_value > 100; }, 30000))
            << "F1 did not start the animation";
        ASSERT_TRUE(wait_for([&] { return read_text_file(out).size() >= 2; }, 60000));
        const std::string got = read_text_file(out);
        EXPECT_EQ(got.substr(0, 2), std::string("3\0", 2));
        for (std::size_t i = 0; i + 1 < got.size(); i += 2) EXPECT_EQ(got[i + 1], '\0') << i;

        // The listener goes away: the link says so once and closes; the window keeps working.
        const std::size_t before = t.fakes.prompts.shown.size();
        listener.kill();
        listener.waitForFinished();
        wb.requests.animate_left_white_line = true;
        ++wb.requests.redraw_screen;
        ASSERT_TRUE(wait_for([&] { return t.fakes.prompts.shown.size() > before; }, 60000));
        EXPECT_NE(t.fakes.prompts.last_text().find("has closed"), std::string::npos) << t.fakes.prompts.last_text();
        EXPECT_FALSE(wb.controls.checked("start_network_marked_events_cb"));
        EXPECT_FALSE(instruments(wb).marked_events.link);
        QTest::qWait(100);
        EXPECT_EQ(t.fakes.prompts.shown.size(), before + 1);
        EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
    }
    wb.instruments.reset();
}

}  // namespace
}  // namespace vekt::testing
