// Live serial capture through the window: a pseudo-terminal pair made with socat, a writer
// process feeding the logger's lines, "Set buffer", "Init comms", "Listen" and "Capture data"
// pressed; every line reaches the channels once, in order; the port vanishing mid-capture
// closes the capture with a message and the window keeps working.
#include <QAbstractButton>
#include <QCheckBox>
#include <QSerialPortInfo>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <vector>

#include "app/common/workbench.h"
#include "app/instruments/instruments_state.h"
#include "app/load/main_loop.h"
#include "app/shell/qt/loop_driver.h"
#include "fixtures/serial_lines.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "app/instruments/qt/serial_pty.h"
#include "ui/qt/indicator_strip.h"
#include "ui/qt/main_window.h"

namespace vekt::testing {
namespace {

void click(MainWindow& w, const char* name) {
    auto* b = qobject_cast<QAbstractButton*>(w.widget(name));
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isEnabled()) << name;
    b->click();
}

std::int32_t expected_acc(std::int32_t raw) { return static_cast<std::int32_t>(std::trunc(raw / 16.0) * 0.012 * 4096.0); }

struct LiveWindow {
    TempDir dir;
    PtyPair pty{dir.path()};
    PortsWithPty ports{pty.port()};
    TestBench t;
    Workbench& wb = t.wb;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<LoopDriver> loop;

    LiveWindow() {
        wb.platform.serial = &ports;
        wb.shell.settings_folder = dir.file("VEKT");
        w = std::make_unique<MainWindow>(wb, nullptr);
        loop = std::make_unique<LoopDriver>(wb);
        w->attach_loop(*loop);
        w->show();
    }
    ~LiveWindow() {
        loop.reset();
        w.reset();
        wb.instruments.reset();  // the port closes before the reader thread stops
    }

    // "Set buffer" with `samples`, then the port opened and "Listen" ticked.
    void open_and_listen(int samples, const char* smoothing) {
        wb.controls.set_text("realtime_set_events_buffer_tb", std::to_string(samples));
        wb.controls.set_text("realtime_smoothing_tb", smoothing);
        click(*w, "realtime_set_events_buffer");
        ASSERT_TRUE(wait_for([&] { return wb.loop.phase == LoopPhase::Running && !loop_has_pending_work(wb); }));
        ASSERT_EQ(wb.store.target_events, samples);
        const auto& items = wb.controls.state("Serial_combobox_realtime").items;
        const auto at = std::find(items.begin(), items.end(), pty.port());
        ASSERT_NE(at, items.end());
        wb.controls.set_selected("Serial_combobox_realtime", static_cast<int>(at - items.begin()));
        w->after_handler();
        EXPECT_FALSE(w->widget("serial_listen_realtime")->isEnabled());
        click(*w, "serial_init_button_realtime");
        EXPECT_EQ(wb.controls.text("serial_received_realtime"), "Port opened");
        EXPECT_FALSE(wb.controls.enabled("serial_init_button_realtime"));
        click(*w, "serial_listen_realtime");
        ASSERT_TRUE(wb.controls.checked("serial_listen_realtime"));
    }
};

TEST(SerialCapture, PortsAreListedFromTheSystem) {
    TempDir dir;
    QtSerialPorts ports;
    TestBench t;
    t.wb.platform.serial = &ports;
    t.wb.shell.settings_folder = dir.file("VEKT");
    MainWindow w(t.wb, nullptr);
    std::vector<std::string> system;
    for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts()) system.push_back(p.portName().toStdString());
    EXPECT_EQ(t.wb.controls.state("Serial_combobox_realtime").items, system);
    EXPECT_EQ(t.wb.controls.enabled("realtime_set_events_buffer"), !system.empty());
}

TEST(SerialCapture, EveryLineArrivesInTheChannelsOnceInOrder) {
    if (!QStandardPaths::findExecutable("socat").size()) GTEST_SKIP() << "socat is not installed";
    LiveWindow lw;
    ASSERT_TRUE(lw.pty.ready());
    Workbench& wb = lw.wb;
    lw.open_and_listen(1000, "1");
    click(*lw.w, "serial_live_capture_data");
    EXPECT_EQ(wb.controls.text("serial_live_capture_data"), "Finish");

    // 400 lines in both letter cases and both line ends, with garbage and a 1 MB line among them.
    constexpr int count = 400;
    std::string stream;
    for (int k = 0; k < count; ++k) {
        stream += serial_line(serial_stream_values(k)) + (k % 2 ? "\r\n" : "\n");
        if (k == 100) stream += "001FFFA500D0B50005FFBDFF\n";                  // 24 characters
        if (k == 150) stream += "1A500g080FFFF0010FFF07FFF\n";                 // a g among the 25
        if (k == 200) stream += std::string(1 << 20, 'A') + "\n";             // a line of 1 MB
        if (k == 250) stream += std::string("\x01\xff\x00 garbage\r\n", 13);
    }
    const pid_t writer = start_writer(lw.pty.far_fd(), stream, {7, 40, 1, 26, 300, 13});
    ASSERT_GT(writer, 0);
    EXPECT_TRUE(writer_succeeded(writer));
    ASSERT_TRUE(wait_for([&] { return wb.fixed.realtime_calibration_index >= count; }, 120000))
        << wb.fixed.realtime_calibration_index;
    // Anything more would be a line decoded twice.
    QTest::qWait(200);
    EXPECT_EQ(wb.fixed.realtime_calibration_index, count);
    EXPECT_EQ(instruments(wb).serial.samples_taken, count);

    int mismatched = 0;
    for (int i = 0; i < count; ++i) {
        const SerialLineValues v = serial_stream_values(i);
        const std::int32_t want[] = {expected_acc(v.acc[0]), expected_acc(v.acc[1]), expected_acc(v.acc[2]),
                                     static_cast<std::int32_t>(v.mag[0] / 1100.0 * 4096.0),
                                     static_cast<std::int32_t>(v.mag[1] / 1100.0 * 4096.0),
                                     static_cast<std::int32_t>(v.mag[2] / 980.0 * 4096.0), v.temperature * 100};
        const int channels[] = {0, 1, 2, 3, 4, 5, 6};
        for (int k = 0; k < 7; ++k) mismatched += wb.store.channel(channels[k])[i] != want[k];
        mismatched += wb.store.channel(49)[i] != want[0] || wb.store.channel(14)[i] != want[0];
        mismatched += wb.store.channel(55)[i] != want[5];
        const double len = std::sqrt(double(want[0]) * want[0] + double(want[1]) * want[1] + double(want[2]) * want[2]);
        mismatched += wb.store.channel(143)[i] != static_cast<std::int32_t>(len);
        if (mismatched != 0) {
            ADD_FAILURE() << "sample " << i << " differs from line " << i;
            break;
        }
    }
    EXPECT_EQ(wb.store.channel(6)[count], 0);  // nothing beyond the lines sent
    // The page shows the last line's smoothed values and the line itself.
    const SerialLineValues last = serial_stream_values(count - 1);
    EXPECT_EQ(wb.controls.text("serial_received_realtime"), serial_line(last));
    EXPECT_DOUBLE_EQ(std::stod(wb.controls.text("serial_live_accx_tb")),
                     std::clamp(std::trunc(last.acc[0] / 16.0) * 0.012, -1.0, 1.0));
    EXPECT_DOUBLE_EQ(std::stod(wb.controls.text("serial_live_magz_tb")), std::clamp(last.mag[2] / 980.0, -1.0, 1.0));
    EXPECT_GT(wb.controls.value("realtime_capture_calibration_rect"), 0);
    // The indicator lines stand where the last line's values put them: 31 pixels per g (per unit
    // of field) from the middle of their strips.
    for (const auto& [name, value] : {std::pair{"realtime_line_accx", std::trunc(last.acc[0] / 16.0) * 0.012},
                                      std::pair{"realtime_line_magz", last.mag[2] / 980.0}}) {
        auto* line = qobject_cast<IndicatorStrip*>(lw.w->widget(name));
        ASSERT_NE(line, nullptr) << name;
        ASSERT_TRUE(wait_for([&] { return line->line_x() == 31 + static_cast<int>(31.0 * std::clamp(value, -1.0, 1.0)); }, 10000))
            << name << " at " << line->line_x();
        EXPECT_EQ(line->width(), 63);
    }

    // "Correct mag" while capturing: each axis's offset is the middle of its extremes over the
    // samples before the window's right end (the newest sample), rounded toward zero; the part of
    // the buffer not yet captured takes the offsets.
    ASSERT_EQ(wb.controls.value("Right_extreme"), count);
    std::array<std::int32_t, 3> lo{}, hi{};
    for (int i = 0; i < count - 1; ++i) {
        const SerialLineValues v = serial_stream_values(i);
        const std::int32_t m[3] = {static_cast<std::int32_t>(v.mag[0] / 1100.0 * 4096.0), static_cast<std::int32_t>(v.mag[1] / 1100.0 * 4096.0),
                                   static_cast<std::int32_t>(v.mag[2] / 980.0 * 4096.0)};
        for (int a = 0; a < 3; ++a) {
            lo[a] = i == 0 ? m[a] : std::min(lo[a], m[a]);
            hi[a] = i == 0 ? m[a] : std::max(hi[a], m[a]);
        }
    }
    click(*lw.w, "wireless_mag_correct_button");
    const char* boxes[3] = {"geomag_offset_x_tb", "geomag_offset_y_tb", "geomag_offset_z_tb"};
    for (int a = 0; a < 3; ++a) {
        const auto off = static_cast<std::int32_t>(std::trunc((hi[a] - lo[a]) * 0.5 + lo[a]));
        EXPECT_EQ(wb.controls.text(boxes[a]), std::to_string(off)) << a;
        EXPECT_EQ(wb.store.channel(3 + a)[count], off) << a;
        EXPECT_EQ(wb.store.channel(3 + a)[999], off) << a;
        EXPECT_EQ(wb.store.channel(83 + a)[10], wb.store.channel(3 + a)[10] - off) << a;
    }

    // "Finish" stops the capture: later lines move the indicators only.
    click(*lw.w, "serial_live_capture_data");
    EXPECT_EQ(wb.controls.text("serial_live_capture_data"), "Capture data");
    const std::string more = serial_line(serial_stream_values(7)) + "\n";
    ASSERT_EQ(::write(lw.pty.far_fd(), more.data(), more.size()), static_cast<ssize_t>(more.size()));
    ASSERT_TRUE(wait_for([&] { return instruments(wb).serial.samples_taken == count + 1; }, 60000));
    EXPECT_EQ(wb.fixed.realtime_calibration_index, count);
}

TEST(SerialCapture, APortVanishingMidCaptureClosesTheCaptureWithAMessage) {
    if (!QStandardPaths::findExecutable("socat").size()) GTEST_SKIP() << "socat is not installed";
    LiveWindow lw;
    ASSERT_TRUE(lw.pty.ready());
    Workbench& wb = lw.wb;
    lw.open_and_listen(500, "3");
    click(*lw.w, "serial_live_capture_data");
    std::string stream;
    for (int k = 0; k < 50; ++k) stream += serial_line(serial_stream_values(k)) + "\n";
    ASSERT_EQ(::write(lw.pty.far_fd(), stream.data(), stream.size()), static_cast<ssize_t>(stream.size()));
    ASSERT_TRUE(wait_for([&] { return wb.fixed.realtime_calibration_index == 50; }, 60000));

    lw.pty.kill();
    ASSERT_TRUE(wait_for([&] { return !lw.t.fakes.prompts.shown.empty(); }, 60000));
    const std::string text = lw.t.fakes.prompts.last_text();
    EXPECT_NE(text.find("The serial port " + lw.pty.port() + " has closed"), std::string::npos) << text;
    EXPECT_NE(text.find("The capture has stopped"), std::string::npos) << text;
    EXPECT_EQ(lw.t.fakes.prompts.shown.size(), 1u);
    EXPECT_FALSE(wb.controls.checked("serial_listen_realtime"));
    EXPECT_FALSE(wb.controls.enabled("serial_listen_realtime"));
    EXPECT_TRUE(wb.controls.enabled("serial_init_button_realtime"));
    EXPECT_EQ(wb.controls.text("serial_received_realtime"), "Port closed");
    EXPECT_EQ(wb.controls.text("serial_live_capture_data"), "Capture data");
    EXPECT_EQ(wb.fixed.realtime_calibration_running, 0);
    // The samples captured are kept, and the window keeps serving its loop and its buttons.
    EXPECT_EQ(wb.store.channel(6)[49], serial_stream_values(49).temperature * 100);
    QTest::qWait(100);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
    click(*lw.w, "serial_init_button_realtime");
    EXPECT_EQ(lw.t.fakes.prompts.shown.size(), 2u);  // the port is gone: opening it again says why
    EXPECT_NE(lw.t.fakes.prompts.last_text().find("cannot be opened"), std::string::npos);
}

// The page's filters over a captured buffer: the median of an even window (its window reaches one
// sample further right, so it stops one sample earlier at the end) and the running mean of the
// acceleration, both against plain loops written here.
TEST(SerialCapture, MedianAndSmoothFiltersWorkOnTheCapturedBuffer) {
    if (!QStandardPaths::findExecutable("socat").size()) GTEST_SKIP() << "socat is not installed";
    LiveWindow lw;
    ASSERT_TRUE(lw.pty.ready());
    Workbench& wb = lw.wb;
    constexpr int E = 120;
    lw.open_and_listen(E, "1");
    // A full buffer stops the capture: every sample holds a line, up to the last.
    click(*lw.w, "realtime_wireless_slide_cb");
    ASSERT_FALSE(wb.controls.checked("realtime_wireless_slide_cb"));
    click(*lw.w, "serial_live_capture_data");
    ASSERT_TRUE(wait_for([&] { return wb.fixed.realtime_calibration_running != 0; }, 30000));
    std::string stream;
    for (int k = 0; k < E; ++k) stream += serial_line(serial_stream_values(3 * k + 1)) + "\n";
    const pid_t writer = start_writer(lw.pty.far_fd(), stream, {7, 40, 1, 26, 300, 13});
    ASSERT_GT(writer, 0);
    EXPECT_TRUE(writer_succeeded(writer));
    ASSERT_TRUE(wait_for([&] { return wb.fixed.realtime_calibration_index >= E && wb.fixed.realtime_calibration_running == 0; },
                         60000))
        << wb.fixed.realtime_calibration_index;
    ASSERT_NE(wb.store.channel(6)[E - 1], 0);
    auto copy = [&](int ch) { return std::vector<std::int32_t>(wb.store.channel(ch), wb.store.channel(ch) + E); };

    // Median of 4: samples 1 .. E - 3 take element 2 of the sorted window i - 1 .. i + 2.
    std::vector<std::vector<std::int32_t>> before;
    for (int ch : {49, 50, 51, 3, 4, 5, 0, 53}) before.push_back(copy(ch));
    wb.controls.set_text("realtime_median_filter_tb", "4");
    click(*lw.w, "realtime_run_median_all_channels");
    const int pairs[6][2] = {{49, 0}, {50, 1}, {51, 2}, {3, 53}, {4, 54}, {5, 55}};
    for (int p = 0; p < 6; ++p) {
        const std::vector<std::int32_t>& src = before[static_cast<std::size_t>(p)];
        const std::int32_t* out = wb.store.channel(pairs[p][1]);
        for (int i = 1; i <= E - 3; ++i) {
            std::vector<std::int32_t> win(src.begin() + i - 1, src.begin() + i + 3);
            std::sort(win.begin(), win.end());
            ASSERT_EQ(out[i], win[2]) << "channel " << pairs[p][1] << " sample " << i;
        }
    }
    EXPECT_EQ(wb.store.channel(0)[0], before[6][0]);
    EXPECT_EQ(wb.store.channel(0)[E - 2], before[6][E - 2]);
    EXPECT_EQ(wb.store.channel(53)[E - 1], before[7][E - 1]);

    // Running mean over 2h = 4 samples i - 2 .. i + 1 of the (now filtered) acceleration.
    wb.controls.set_text("realtime_smoothing_tb", "5");
    click(*lw.w, "realtime_run_smooth_acc_only");
    for (int a = 0; a < 3; ++a) {
        const std::vector<std::int32_t> src = copy(a);
        const std::int32_t* out = wb.store.channel(14 + a);
        for (int i = 0; i < E; ++i) {
            std::int64_t want = 0;
            if (i >= 2 && i <= E - 3) {
                for (int j = i - 2; j <= i + 1; ++j) want += src[static_cast<std::size_t>(j)];
                want /= 4;
            }
            ASSERT_EQ(out[i], want) << "axis " << a << " sample " << i;
        }
    }

    // Lengths that give no filter are refused with a message and change nothing.
    const std::vector<std::int32_t> kept = copy(14);
    const std::size_t shown = lw.t.fakes.prompts.shown.size();
    wb.controls.set_text("realtime_smoothing_tb", "1");
    click(*lw.w, "realtime_run_smooth_acc_only");
    wb.controls.set_text("realtime_median_filter_tb", "0");
    click(*lw.w, "realtime_run_median_all_channels");
    EXPECT_EQ(lw.t.fakes.prompts.shown.size(), shown + 2);
    EXPECT_EQ(copy(14), kept);
}

}  // namespace
}  // namespace vekt::testing
