// The "Flywire Acc offsets" page as the user runs it: a generated fly-wire logger file chosen in
// the data-file dialog and loaded, the offset boxes typed, "Set" and "Reset" pressed, a slider
// moved, and channels 90-95 and their running mean 102-107 checked against values computed here
// from the readings the file was written with. The second fly-wire layout's working lists and
// their offset and scale boxes likewise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/instruments/instruments_state.h"
#include "fixtures/file_kind_writers.h"
#include "fixtures/logger_writer.h"
#include "support/sector_load.h"

namespace vekt::testing {
namespace {

fixtures::FixtureOptions options_named(const std::string& name) {
    for (const fixtures::FixtureOptions& o : fixtures::all_fixture_options())
        if (o.name == name) return o;
    ADD_FAILURE() << name;
    return {};
}

struct Page {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    fixtures::LoggerFixture fx;

    void load(const fixtures::FixtureOptions& o) {
        fx = fixtures::make_logger_fixture(o);
        const std::string path = dir.file("flywire" + fx.extension);
        fx.write(path);
        ASSERT_TRUE(choose_file_kind(b, path, entry_txt));
        wb.controls.set_checked("interpolate_cb", false);
        wb.controls.table().at("convertnow").on_click(wb);
        run_pipeline(wb);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    }
    void press(const char* name) {
        ASSERT_TRUE(wb.controls.visible(name)) << name;
        ASSERT_TRUE(wb.controls.enabled(name)) << name;
        wb.controls.table().at(name).on_click(wb);
    }
    void type(const char* x, const char* y, const char* z) {
        wb.controls.set_text("fly_accel_offset_x", x);
        wb.controls.set_text("fly_accel_offset_y", y);
        wb.controls.set_text("fly_accel_offset_z", z);
    }
    void sensor(int s) { wb.controls.set_selected("fly_accel_offset_select", s); }
    std::size_t said() const { return b.fakes.prompts.shown.size(); }
    std::int64_t T() const { return wb.store.target_events; }
    std::int32_t raw(int k, std::int64_t i) const { return static_cast<std::int32_t>(fx.channels.at(96 + k)[static_cast<std::size_t>(i)]); }
};

// Channels 90-95 equal the readings plus the offset in counts of each axis, and 102-107 their
// integer running mean over samples i - h .. i + h - 1 (0 outside h .. T - h - 1).
void expect_channels(const Page& p, const std::int32_t (&offsets)[6], int W) {
    const ChannelStore& s = p.wb.store;
    const std::int64_t T = p.T(), h = W / 2;
    for (int k = 0; k < 6; ++k) {
        for (std::int64_t i = 0; i < T; ++i) {
            ASSERT_EQ(s.at(96 + k, i), p.raw(k, i)) << k << " " << i;
            ASSERT_EQ(s.at(90 + k, i), p.raw(k, i) + offsets[k]) << k << " " << i;
            std::int32_t mean = 0;
            if (i >= h && i <= T - h - 1) {
                std::int64_t sum = 0;
                for (std::int64_t j = i - h; j < i + h; ++j) sum += p.raw(k, j) + offsets[k];
                mean = static_cast<std::int32_t>(sum / (2 * h));
            }
            ASSERT_EQ(s.at(102 + k, i), mean) << k << " " << i;
        }
    }
}

TEST(FlyWirePage, OffsetsSetPerSensorSliderMovedResetAndTheRunningMean) {
    Page p;
    p.load(options_named("record 29 WR"));
    ASSERT_TRUE(p.wb.input.flags.fly_wire_loaded);
    ASSERT_GT(p.T(), 60);
    const int W = p.wb.controls.value("vedba_slider");
    expect_channels(p, {0, 0, 0, 0, 0, 0}, W);

    // Sensor 1: -0.1 g, 0.3 g (outside the range: no offset), -0.14 g (the step typed, 11).
    p.sensor(0);
    p.type("-0.1", "0.3", "-0.14");
    p.press("fly_accel_offset_set");
    EXPECT_EQ(p.wb.controls.value("fly_accx_offset_slider"), 15);
    EXPECT_EQ(p.wb.controls.value("fly_accy_offset_slider"), 25);
    EXPECT_EQ(p.wb.controls.value("fly_accz_offset_slider"), 11);
    const std::int32_t o1x = static_cast<std::int32_t>(std::trunc(-10 / 100.0 * 4096));
    const std::int32_t o1z = static_cast<std::int32_t>(std::trunc(-14 / 100.0 * 4096));
    ASSERT_EQ(o1x, -409);
    expect_channels(p, {o1x, 0, o1z, 0, 0, 0}, W);

    // Sensor 2: 0.07 g, 0, 0.25 g; sensor 1 keeps its offsets.
    p.sensor(1);
    p.type(" 0.07", "0", "0.25");
    p.press("fly_accel_offset_set");
    const std::int32_t o2x = static_cast<std::int32_t>(std::trunc(7 / 100.0 * 4096)), o2z = 1024;
    expect_channels(p, {o1x, 0, o1z, o2x, 0, o2z}, W);
    const std::array<std::int32_t, 6> counts{o1x, 0, o1z, o2x, 0, o2z};
    EXPECT_EQ(p.wb.base.fly_wire.tdo_fly, counts);

    // The X slider of sensor 2 moved to 40: its box shows 0.15 g and the offset follows.
    p.wb.controls.set_value("fly_accx_offset_slider", 40);
    p.wb.controls.table().at("fly_accx_offset_slider").on_change(p.wb);
    EXPECT_EQ(p.wb.controls.text("fly_accel_offset_x"), "0.15");
    const std::int32_t o2x_slid = static_cast<std::int32_t>(std::trunc(15 / 100.0 * 4096));
    expect_channels(p, {o1x, 0, o1z, o2x_slid, 0, o2z}, W);

    // A box without a number is an offset of 0, as an empty one: sensor 2's Y offset was 0
    // already, so nothing changes and nothing is asked.
    const std::vector<std::int32_t> before = split_channels(p.wb.store);
    p.wb.controls.set_text("fly_accel_offset_y", "0,05");
    const std::size_t n = p.said();
    p.press("fly_accel_offset_set");
    EXPECT_EQ(p.said(), n);
    EXPECT_EQ(split_channels(p.wb.store), before);
    EXPECT_EQ(p.wb.controls.value("fly_accx_offset_slider"), 40);

    // "Reset" on sensor 2, then on sensor 1: the boxes read 0, the channels the readings.
    p.press("fly_offsets_reset");
    EXPECT_EQ(p.wb.controls.text("fly_accel_offset_x"), "0");
    EXPECT_EQ(p.wb.controls.text("fly_accel_offset_y"), "0");
    EXPECT_EQ(p.wb.controls.value("fly_accx_offset_slider"), 25);
    expect_channels(p, {o1x, 0, o1z, 0, 0, 0}, W);
    p.sensor(0);
    p.press("fly_offsets_reset");
    expect_channels(p, {0, 0, 0, 0, 0, 0}, W);
    const std::array<std::int32_t, 6> none{};
    EXPECT_EQ(p.wb.base.fly_wire.tdo_fly, none);
}

TEST(FlyWirePage, OffsetsHoldAfterTheVedbaWindowChanges) {
    Page p;
    p.load(options_named("record 37 WP"));
    ASSERT_TRUE(p.wb.input.flags.fire_wire_tp);
    p.sensor(1);
    p.type("0", "-0.25", "0");
    p.press("fly_accel_offset_set");
    // A smaller smoothing window: the running mean follows it.
    p.wb.controls.set_value("vedba_slider", 6);
    main_loop_pass(p.wb);
    expect_channels(p, {0, 0, 0, 0, -1024, 0}, 6);
}

TEST(FlyWirePage, WithoutAFlyWireFileSetAsksForOne) {
    Page p;
    p.load(options_named("SWL"));
    const std::vector<std::int32_t> before = split_channels(p.wb.store);
    p.type("0.1", "0.1", "0.1");
    for (const char* name : {"fly_accel_offset_set", "fly_offsets_reset"}) {
        const std::size_t n = p.said();
        p.press(name);
        EXPECT_EQ(p.said(), n + 1) << name;
    }
    EXPECT_EQ(split_channels(p.wb.store), before);
    EXPECT_EQ(p.wb.controls.text("fly_accel_offset_x"), "0.1");
    EXPECT_EQ(p.wb.controls.value("fly_accx_offset_slider"), 25);
    EXPECT_FALSE(p.wb.controls.visible("flywire_acc_offsets_set"));
}

// Line 3 of the time/date/offsets file ends with the offsets of both sensors in counts; a fresh
// session that loads the same logger file and then that file gets the boxes, sliders and channels
// back.
TEST(FlyWirePage, OffsetsGoIntoTheTdoFileAndComeBackFromIt) {
    Page p;
    p.load(options_named("record 29 WR"));
    p.wb.controls.set_text("textBox3", p.dir.path().string());
    p.wb.controls.set_text("split_filename", "flies");
    p.wb.controls.set_text("split_counter", "2");
    p.sensor(0);
    p.type("-0.1", "0", "0.05");
    p.press("fly_accel_offset_set");
    p.sensor(1);
    p.type("0", "0.2", "-0.25");
    p.press("fly_accel_offset_set");
    p.press("tdo_export_file");
    const std::string file = p.dir.file("flies_tdo_2.tdo");
    const std::string text = read_text_file(file);
    const std::string line3 = text.substr(text.find("\r\n", text.find("\r\n") + 2) + 2);
    std::vector<std::string> fields;
    std::string rest = line3.substr(0, line3.find("\r\n"));
    for (std::size_t at; (at = rest.find(", ")) != std::string::npos; rest = rest.substr(at + 2)) fields.push_back(rest.substr(0, at));
    fields.push_back(rest);
    ASSERT_EQ(fields.size(), 15u) << line3;
    const std::int32_t want[6] = {-409, 0, static_cast<std::int32_t>(std::trunc(5 / 100.0 * 4096)), 0,
                                  static_cast<std::int32_t>(std::trunc(20 / 100.0 * 4096)), -1024};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(fields[static_cast<std::size_t>(9 + k)], std::to_string(want[k])) << k;

    // A fresh session: the same logger file, then the time/date/offsets file.
    Page q;
    q.load(options_named("record 29 WR"));
    const int W = q.wb.controls.value("vedba_slider");
    expect_channels(q, {0, 0, 0, 0, 0, 0}, W);
    ASSERT_TRUE(q.wb.controls.enabled("load_tdo_data_button"));
    q.b.fakes.files.choices.push_back({true, file, 0});
    q.press("load_tdo_data_button");
    run_pipeline(q.wb);
    ASSERT_EQ(q.wb.loop.phase, LoopPhase::Running);
    expect_channels(q, want, W);
    const std::array<std::int32_t, 6> counts{want[0], want[1], want[2], want[3], want[4], want[5]};
    EXPECT_EQ(q.wb.base.fly_wire.tdo_fly, counts);
    // The boxes and sliders show sensor 2, the last one restored.
    EXPECT_EQ(q.wb.controls.selected("fly_accel_offset_select"), 1);
    EXPECT_EQ(std::stod(q.wb.controls.text("fly_accel_offset_y")), want[4] / 4096.0);
    EXPECT_EQ(q.wb.controls.value("fly_accx_offset_slider"), 25);
    EXPECT_EQ(q.wb.controls.value("fly_accy_offset_slider"), 45);
    EXPECT_EQ(q.wb.controls.value("fly_accz_offset_slider"), 0);
    // Written again, the same offsets.
    q.wb.controls.set_text("textBox3", q.dir.path().string());
    q.wb.controls.set_text("split_filename", "flies");
    q.wb.controls.set_text("split_counter", "3");
    q.press("tdo_export_file");
    const std::string again = read_text_file(q.dir.file("flies_tdo_3.tdo"));
    EXPECT_NE(again.find(", -409, 0, 204, 0, 819, -1024\r\n"), std::string::npos) << again.substr(0, 200);
}

// The second layout's lists: 20-sample means of the decoded readings (BE16 >> 4, / 256, in g),
// offset and scaled per sensor and axis by the twelve boxes.
TEST(FlyWirePage, SecondLayoutWorkingListsOffsetAndScaled) {
    Page p;
    fixtures::FixtureOptions o = fixtures::fixture_options_of(fixtures::FixtureLayout::FW2);
    o.data_units = 6;
    p.load(o);
    ASSERT_TRUE(p.wb.input.flags.new_flywire_2);
    ASSERT_TRUE(p.wb.controls.visible("flywire_acc_offsets_set"));
    ASSERT_TRUE(p.wb.controls.visible("flywire2_z_scale_tb"));
    const std::int64_t n = p.T();
    ASSERT_GT(n, 40);
    // The readings as written, sensor s axis a of sample i.
    auto reading = [&](int s, int a, std::int64_t i) {
        const std::vector<std::uint8_t>& bytes = p.fx.flywire_readings.at(static_cast<std::size_t>(i)).bytes;
        const int k = 6 * s + 2 * a;
        const int word = static_cast<std::int16_t>((bytes[static_cast<std::size_t>(k)] << 8) | bytes[static_cast<std::size_t>(k + 1)]);
        return static_cast<float>((word >> 4) / 256.0);
    };
    auto mean20 = [&](int s, int a, std::int64_t i) {
        if (i < 10 || i > n - 11) return 0.0;
        double sum = 0;
        for (std::int64_t j = i - 10; j <= i + 9; ++j) sum += reading(s, a, j);
        return sum / 20;
    };
    const FlyWireListsState& l = instruments(p.wb).fly_wire;
    ASSERT_EQ(l.flywire1_copy.size(), static_cast<std::size_t>(3 * n));
    for (std::int64_t i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a) {
            ASSERT_NEAR(l.flywire1_copy[static_cast<std::size_t>(3 * i + a)], mean20(0, a, i), 1e-5) << i;
            ASSERT_NEAR(l.flywire2_copy_save[static_cast<std::size_t>(3 * i + a)], mean20(1, a, i), 1e-5) << i;
        }
    EXPECT_TRUE(l.flywire1_copy_filtered.empty());  // no marked events

    p.wb.controls.set_text("flywire1_y_offset_tb", "0.5");
    p.wb.controls.set_text("flywire2_x_offset_tb", "-1");
    p.wb.controls.set_text("flywire2_x_scale_tb", "2.5");
    p.press("flywire_acc_offsets_set");
    for (std::int64_t i = 0; i < n; ++i) {
        ASSERT_NEAR(l.flywire1_copy_save[static_cast<std::size_t>(3 * i + 1)], mean20(0, 1, i) - 0.5, 1e-5) << i;
        ASSERT_NEAR(l.flywire2_copy_save[static_cast<std::size_t>(3 * i)], (mean20(1, 0, i) + 1) * 2.5, 1e-5) << i;
        ASSERT_NEAR(l.flywire2_copy_save[static_cast<std::size_t>(3 * i + 2)], mean20(1, 2, i), 1e-5) << i;
    }
    // A scale box without a number: a message, the lists stay.
    const std::vector<float> kept = l.flywire2_copy_save;
    p.wb.controls.set_text("flywire2_x_scale_tb", "x");
    const std::size_t said = p.said();
    p.press("flywire_acc_offsets_set");
    EXPECT_EQ(p.said(), said + 1);
    EXPECT_EQ(l.flywire2_copy_save, kept);
}

}  // namespace
}  // namespace vekt::testing
