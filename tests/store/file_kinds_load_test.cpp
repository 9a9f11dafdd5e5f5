// Every file kind that is not a logger layout, through "Select data file" and "Load data": the
// loaded split holds the values the file encodes, later splits start at their own whole-file
// sample, and a file damaged after it was chosen gives a message without ending the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/file_kind_writers.h"
#include "fixtures/logger_writer.h"
#include "app/load/time_base.h"
#include "input/time_state.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "store/split_state.h"
#include "support/orientation_expectations.h"
#include "support/slow_sensor_expectations.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// Chooses `path` through the data-file dialog and presses "Load data"; the split size box is
// set in between, as a user would.
void select_and_load(TestBench& b, const std::string& path, int entry, const std::string& split_size = "1000000") {
    ASSERT_TRUE(choose_file_kind(b, path, entry)) << path;
    b.wb.controls.set_text("eventsperfile", split_size);
    b.wb.controls.table().at("convertnow").on_click(b.wb);
    run_pipeline(b.wb);
}

void switch_to(Workbench& wb, int split) {
    wb.requests.selecting_data_split_value = split;
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
}

// ---- The table ------------------------------------------------------------------------------

struct Kind {
    const char* name;
    int entry;
    std::int32_t samples;
    std::function<std::string(const TempDir&)> write;
    std::function<std::int32_t(int channel, std::int64_t i)> expected;  // whole-file sample i
    std::vector<int> channels;
};

std::vector<Kind> kinds() {
    const auto raw_expected = [](int c, std::int64_t i) { return raw_value(c == 49 ? 0 : c == 134 ? 3 : c, i); };
    const auto text_expected = [](int c, std::int64_t i) {
        const int axis = c % 49;
        return static_cast<std::int32_t>(std::trunc(std::trunc(column_value(axis, i) * 4096.0)));
    };
    return {
        {"converted S", entry_raw, 50, [](const TempDir& d) { return write_raw(d, "s.raw", 'S', 50); }, raw_expected,
         {49, 1, 2, 134, 6, 7, 10}},
        {"converted V", entry_raw, 40, [](const TempDir& d) { return write_raw(d, "v.raw", 'V', 40); }, raw_expected,
         {49, 2, 5, 8}},
        {"converted U", entry_raw, 40, [](const TempDir& d) { return write_raw(d, "u.raw", 'U', 40); }, raw_expected,
         {49, 6, 38}},
        {"converted W", entry_raw, 30, [](const TempDir& d) { return write_raw(d, "w.raw", 'W', 30); }, raw_expected,
         {49, 1, 6, 11}},
        // Fly-wire pairs 90-95, also shown as 96-101.
        {"converted G", entry_raw, 40, [](const TempDir& d) { return write_raw(d, "g.raw", 'G', 40); },
         [](int c, std::int64_t i) { return raw_value(c >= 96 && c <= 101 ? c - 6 : c == 49 ? 0 : c, i); },
         {49, 2, 90, 95, 96, 101, 7}},
        {"vekt", entry_vekt, 30, [](const TempDir& d) { return write_vekt(d, "a.vekt", 30); },
         [](int c, std::int64_t i) { return vekt_channel_value(c >= 49 ? c - 49 : c, i); }, {49, 50, 51, 6}},
        {"column text", entry_col, 25, [](const TempDir& d) { return write_columns(d, 25); }, text_expected,
         {0, 49, 50, 51}},
        {"comma text", entry_csv, 25, [](const TempDir& d) { return write_comma(d, 25); }, text_expected,
         {0, 49, 50, 51}},
        {"hex text", entry_dat, 20, [](const TempDir& d) { return write_hex(d, 20); },
         [](int c, std::int64_t i) { return hex_word_value(hex_word(i, c % 49)); }, {49, 50, 51}},
        {".old", entry_old, 20, [](const TempDir& d) { return write_old(d, 20); },
         [](int c, std::int64_t i) {
             return c == 6 ? static_cast<std::int32_t>((i + 1) % 16 * 10) : static_cast<std::int32_t>((i % 16 * 16 + 3) * 16);
         },
         {49, 6}},
    };
}

// A merged converted file and a vekt container of 30 samples at split size 20: split 2 starts at
// whole-file sample 10 and split 3 at 20.
TEST(FileKindsLoad, LaterSplitsStartAtTheirWholeFileSample) {
    for (const Kind& k : kinds()) {
        if (std::string(k.name) != "converted W" && std::string(k.name) != "vekt") continue;
        SCOPED_TRACE(k.name);
        TempDir dir;
        TestBench b;
        Workbench& wb = b.wb;
        select_and_load(b, k.write(dir), k.entry, "20");
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        ASSERT_EQ(wb.split.max_halves, 3);
        for (int s : {2, 3, 1}) {
            switch_to(wb, s);
            const std::int64_t first = split_start(wb.split, s);
            EXPECT_EQ(first, 10 * (s - 1));
            EXPECT_EQ(wb.store.target_events, s == 3 ? 10 : 20);
            for (int c : k.channels) {
                EXPECT_EQ(wb.store.at(c, 0), k.expected(c, first)) << "split " << s << " channel " << c;
                EXPECT_EQ(wb.store.at(c, wb.store.target_events - 1), k.expected(c, first + wb.store.target_events - 1))
                    << "split " << s << " channel " << c;
            }
        }
    }
}

// Converted, hexadecimal and ".old" files are read from their start: whatever the split size,
// the whole file is one split.
TEST(FileKindsLoad, WholeFileKindsAreOneSplitAtAnySplitSize) {
    for (const Kind& k : kinds()) {
        const std::string name = k.name;
        if (name != "converted S" && name != "hex text" && name != ".old") continue;
        SCOPED_TRACE(k.name);
        TempDir dir;
        TestBench b;
        Workbench& wb = b.wb;
        wb.input.old_issue_samples = k.samples;
        select_and_load(b, k.write(dir), k.entry, "8");
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        EXPECT_EQ(wb.split.max_halves, 1);
        ASSERT_EQ(wb.store.target_events, k.samples);
        for (int c : k.channels) EXPECT_EQ(wb.store.at(c, k.samples - 1), k.expected(c, k.samples - 1)) << c;
    }
}

// A file cut short after it was chosen (a card pulled, a copy still running): the loader's
// message is shown, the start pages come back, and the next file loads.
TEST(FileKindsLoad, DamagedFileGivesAMessageAndTheNextFileLoads) {
    struct Bad {
        const char* name;
        int entry;
        std::function<std::string(const TempDir&)> write;
        std::function<void(const std::string&)> damage;
        const char* message_part;
    };
    const auto cut_to_half = [](const std::string& p) {
        std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
    };
    const Bad cases[] = {
        {"converted S", entry_raw, [](const TempDir& d) { return write_raw(d, "s.raw", 'S', 50); }, cut_to_half,
         "converted data file"},
        {"converted W", entry_raw, [](const TempDir& d) { return write_raw(d, "w.raw", 'W', 30); }, cut_to_half,
         "converted data file"},
        {"vekt", entry_vekt, [](const TempDir& d) { return write_vekt(d, "a.vekt", 30); }, cut_to_half, "vekt container"},
        {"comma text without accy", entry_csv, [](const TempDir& d) { return write_comma(d, 25, false); },
         [](const std::string&) {}, "accy_bird.csv"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TestBench b;
        Workbench& wb = b.wb;
        const std::string path = c.write(dir);
        ASSERT_TRUE(choose_file_kind(b, path, c.entry));
        c.damage(path);
        const std::size_t shown = b.fakes.prompts.shown.size();
        wb.controls.table().at("convertnow").on_click(wb);
        run_pipeline(wb);
        ASSERT_GT(b.fakes.prompts.shown.size(), shown);
        EXPECT_NE(b.fakes.prompts.shown.back().text.find(c.message_part), std::string::npos)
            << b.fakes.prompts.shown.back().text;
        EXPECT_EQ(wb.loop.phase, LoopPhase::Waiting);
        EXPECT_FALSE(wb.shell.exit_app);
        EXPECT_TRUE(wb.controls.enabled("select_file_to_convert_button"));

        const Kind next = kinds()[5];  // vekt
        TempDir other;
        select_and_load(b, next.write(other), next.entry);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        ASSERT_EQ(wb.store.target_events, next.samples);
        EXPECT_EQ(wb.store.at(49, 7), next.expected(49, 7));
    }
}


// ---- Logger layouts, block files and the channel families ------------------------------------

// Dialog entry a user picks for a fixture: by its extension.
int entry_of(const fixtures::LoggerFixture& fx) {
    if (fx.extension == ".cap") return entry_cap;
    if (fx.extension == ".cat") return entry_cat;
    if (fx.extension == ".orv") return entry_orv;
    if (fx.extension == ".ksa") return entry_ksa;
    return entry_txt;
}

// Writes the fixture, chooses it with the entry of its kind (answering "Pebble Quilmar?" as the
// fixture was written), unticks "Interpolate undersampled data?" when `holds` (the fixture
// describes the decoders' holds) and presses "Load data".
bool load_fixture(TestBench& b, const TempDir& dir, const fixtures::LoggerFixture& fx, bool holds = true) {
    const std::string path = dir.file("logger" + fx.extension);
    fx.write(path);
    if (fx.options.answer_yes) b.fakes.prompts.answers.push_back(Answer::Yes);  // "Pebble Quilmar?" (else No)
    if (!choose_file_kind(b, path, entry_of(fx))) {
        ADD_FAILURE() << fx.options.name << ": \"Load data\" not offered";
        return false;
    }
    if (holds) b.wb.controls.set_checked("interpolate_cb", false);
    b.wb.controls.table().at("convertnow").on_click(b.wb);
    run_pipeline(b.wb);
    if (b.wb.loop.phase != LoopPhase::Running) {
        ADD_FAILURE() << fx.options.name << ": the load did not reach the main loop";
        return false;
    }
    return true;
}

// Decimal seconds of a split as the clock channels read: every run of equal seconds of the day
// spreads over its second, and the last run (a second the split or the recording cuts short)
// continues at `rate` samples a second from its start.
std::vector<std::int32_t> expected_decimals(const ChannelStore& s, int rate) {
    const std::int64_t n = s.target_events;
    std::vector<std::int32_t> out(static_cast<std::size_t>(n));
    std::int64_t start = 0;
    while (start < n) {
        std::int64_t end = start;
        while (end < n && s.at(13, end) == s.at(13, start)) ++end;
        const std::int64_t len = end - start;
        const std::int64_t div = end == n ? std::max<std::int64_t>(len, rate) : len;
        for (std::int64_t j = 0; j < len; ++j) out[static_cast<std::size_t>(start + j)] = static_cast<std::int32_t>(j * 1000 / div);
        start = end;
    }
    return out;
}

// VeDBA (channel 9) with all three components: the dynamic acceleration against the running
// mean over `w` samples (centred, one sample more before than after for an even window), in g.
double expected_vedba(const ChannelStore& s, std::int64_t i, int w) {
    const int h = w / 2;
    double sum2 = 0;
    for (int a = 0; a < 3; ++a) {
        double mean = 0;
        for (std::int64_t k = i - h; k < i + h + (w % 2); ++k) mean += s.at(a, k);
        mean = mean / w / 4096.0;
        const double dyn = s.at(a, i) / 4096.0 - mean;
        sum2 += dyn * dyn;
    }
    return std::sqrt(sum2);
}

// Keller pressure in channel units (millibar x 100) from the pressure word of a reading.
std::int32_t keller_channel(std::uint16_t praw, int range_bar) {
    const int counts = ((praw >> 8) - 64) * 256 + (praw & 0xFF);  // (Praw - 16384)
    return static_cast<std::int32_t>(std::trunc(counts * range_bar / 32.768)) * 100;
}

bool keller_layout(const fixtures::LoggerFixture& fx) { return fx.flags.keller && !fx.flags.dual_keller; }

// The clock of a file without one: 1 January 2024 from midnight, one second every `rate`
// samples (the rate box), with its decimal seconds.
void check_synthetic_clock(const Workbench& wb, std::int64_t n) {
    const ChannelStore& s = wb.store;
    const int rate = std::max(1, static_cast<int>(std::strtol(wb.controls.text("freq_det_val").c_str(), nullptr, 10)));
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t t = i / rate;
        ASSERT_EQ(s.at(13, i), t % 86400) << i;
        ASSERT_EQ(s.at(10, i), t % 60) << i;
        ASSERT_EQ(s.at(11, i), t / 60 % 60) << i;
        ASSERT_EQ(s.at(12, i), t / 3600 % 24) << i;
        ASSERT_EQ(s.at(17, i), 1 + t / 86400) << i;
        ASSERT_EQ(s.at(58, i), 1) << i;
        ASSERT_EQ(s.at(59, i), 2024) << i;
    }
    const std::vector<std::int32_t> dec = expected_decimals(s, rate);
    for (std::int64_t i = 0; i < n; ++i) ASSERT_EQ(s.at(40, i), dec[static_cast<std::size_t>(i)]) << "decimals " << i;
}

// The channels every load derives from the acceleration and the pressure: VeDBA (all three
// components, 0 in the window's edges), smoothed pressure, altitude and the changes over a step.
void check_derived_families(const Workbench& wb, std::int64_t n) {
    const ChannelStore& s = wb.store;
    const int w = wb.controls.value("vedba_window_width_slider");
    for (std::int64_t i = 0; i < n; ++i) {
        const bool inside = i >= w / 2 && i < n - w / 2;
        const double want = inside ? expected_vedba(s, i, w) * 4096.0 : 0.0;
        ASSERT_NEAR(s.at(9, i), want, inside ? 2.0 : 0.0) << "VeDBA " << i;
    }
    // Pressure family: smoothed pressure (centred boxcar, integer mean, zero edges), barometric
    // altitude in centimetres from it and the pressure and altitude change over the delta step,
    // where both ends of the step lie inside the smoothed range.
    const int pw = wb.controls.value("pressure_smoothing_slider");
    const double p0 = std::stod(wb.controls.text("ground_pressure"));
    const int step = std::stoi(wb.controls.text("alt_press_delta_step_tb"));
    const auto inside_p = [&](std::int64_t i) { return i >= pw / 2 && i < n - pw / 2; };
    for (std::int64_t i = 0; i < n; ++i) {
        std::int64_t want = 0;
        if (inside_p(i)) {
            for (std::int64_t k = i - pw / 2; k < i + pw / 2 + (pw % 2); ++k) want += s.at(7, k);
            want /= pw;
        }
        ASSERT_EQ(s.at(32, i), want) << "smoothed pressure " << i;
        if (!inside_p(i)) continue;
        if (s.at(32, i) > 0) {  // (no altitude of a negative depth-sensor reading)
            const double alt = std::trunc((1.0 - std::pow(s.at(32, i) / (p0 * 100000.0), 0.190295)) * 4433000.0);
            ASSERT_NEAR(s.at(33, i), alt, 1.0) << "altitude " << i;
        }
        if (i + step < n && inside_p(i + step)) {
            ASSERT_EQ(s.at(34, i), s.at(32, i + step) - s.at(32, i)) << "pressure change " << i;
            ASSERT_EQ(s.at(35, i), s.at(33, i + step) - s.at(33, i)) << "altitude change " << i;
        }
    }
}

std::vector<std::int32_t> plane(const ChannelStore& s, int c) { return {s.channel(c), s.channel(c) + s.target_events}; }

// Smoothed magnetometer (108-110: the pre-correction copies 134-136 minus the offsets, 0 by
// default, over the smoothing window), normalised magnetometer (73-75: 108-110 as a unit vector
// x 4096) and pitch, roll and heading (140, 61, 133: the vector-pair orientation of the compass
// acceleration and the smoothed magnetometer, 0 in the edge margin). A file without a
// magnetometer keeps 108-110 at 0, and one that cannot carry it never writes a heading.
void check_magnetometer_and_orientation(const Workbench& wb) {
    const ChannelStore& s = wb.store;
    const std::int64_t T = s.target_events;
    const int mw = wb.mirrors.magnetometer_smoothing_val, aw = wb.mirrors.compass_heading_acc_smoothing_slider_val;
    std::array<std::vector<std::int32_t>, 3> mag, acc;
    bool has_mag = false;
    for (int k = 0; k < 3; ++k) {
        const std::vector<std::int32_t> decoded = plane(s, 134 + k);
        has_mag = has_mag || std::any_of(decoded.begin(), decoded.end(), [](std::int32_t v) { return v != 0; });
        mag[static_cast<std::size_t>(k)] = mag_smooth(decoded, 0.0, mw);
        acc[static_cast<std::size_t>(k)] = boxcar(plane(s, k), aw);
        ASSERT_EQ(plane(s, 108 + k), mag[static_cast<std::size_t>(k)]) << "smoothed magnetometer " << 108 + k;
    }
    if (!has_mag) {
        if (!wb.input.heading_or_magnetometry_present) {
            for (std::int64_t i = 0; i < T; ++i) ASSERT_EQ(s.at(133, i), 0) << "heading without magnetometry " << i;
        }
        return;
    }
    // The normalised channels take the smoothed magnetometer, or the decoded one where the load
    // chose "Norm raw mag" (converted "U" files of undersampled data).
    const bool raw_source = wb.mirrors.combo_data_set_norm_raw_or_smooth_val == 0;
    std::int64_t bad_norm = 0, bad_pitch = 0, bad_roll = 0, bad_heading = 0;
    for (std::int64_t i = 0; i < T; ++i) {
        const auto u = static_cast<std::size_t>(i);
        std::array<double, 3> v{};
        for (int k = 0; k < 3; ++k) v[static_cast<std::size_t>(k)] = raw_source ? s.at(3 + k, i) : mag[static_cast<std::size_t>(k)][u];
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (l <= 0) continue;
        for (int k = 0; k < 3; ++k)
            bad_norm += s.at(73 + k, i) != static_cast<std::int32_t>(std::trunc(v[static_cast<std::size_t>(k)] / l * 4096.0));
    }
    const std::int64_t margin = 2 * (std::max({aw, mw, wb.derived.median_filter_window}) / 2);
    for (std::int64_t i = 0; i < T; ++i) {
        const auto u = static_cast<std::size_t>(i);
        if (i < margin || i > T - margin - 1) {
            bad_pitch += s.at(140, i) != 0;
            bad_roll += s.at(61, i) != 0;
            bad_heading += s.at(133, i) != 0;
            continue;
        }
        const Hpr h = vector_pair({acc[0][u] / 4096.0, acc[1][u] / 4096.0, acc[2][u] / 4096.0},
                                  {mag[0][u] / 4096.0, mag[1][u] / 4096.0, mag[2][u] / 4096.0});
        bad_pitch += std::abs(s.at(140, i) - std::trunc(h.pitch * 500.0)) > 2;
        bad_roll += std::abs(s.at(61, i) - std::trunc(h.roll * 500.0)) > 2;
        double dh = std::abs(s.at(133, i) - std::trunc(h.heading * 4096.0));
        dh = std::min(dh, 360.0 * 4096.0 - dh);
        bad_heading += dh > 2;
    }
    EXPECT_EQ(bad_norm, 0) << "normalised magnetometer";
    EXPECT_EQ(bad_pitch, 0) << "pitch";
    EXPECT_EQ(bad_roll, 0) << "roll";
    EXPECT_EQ(bad_heading, 0) << "heading";
}

void check_keller_pressure(const Workbench& wb, const fixtures::LoggerFixture& fx) {
    const ChannelStore& s = wb.store;
    const std::int64_t n = fx.header_samples;
    // (One millibar of leeway: the products of the range and 1 / 32.768 may round either way.)
    if (keller_layout(fx)) {
        for (const fixtures::RawReading& r : fx.pressure_readings) {
            if (r.sample >= n) continue;
            const auto praw = static_cast<std::uint16_t>((r.bytes[0] << 8) | r.bytes[1]);
            ASSERT_NEAR(s.at(7, r.sample), keller_channel(praw, wb.input.keller_sensor_range), 100)
                << "pressure " << r.sample;
        }
    }
}

// Checks the families the pipeline fills for every layout: the decoded channels (acceleration,
// magnetometer copies, temperature, pressure, analogue, battery, light, markers) against what the
// fixture wrote, the clock against its time planes, decimal seconds, VeDBA and Keller pressure.
void check_logger_families(const Workbench& wb, const fixtures::LoggerFixture& fx) {
    const ChannelStore& s = wb.store;
    const std::int64_t n = fx.header_samples;
    ASSERT_EQ(s.target_events, n);
    // Raw channels, exactly as written (holds of the slower sensors included). The battery and
    // light of a record-layout sector follow its records and are not read for the split's last
    // sector, whose rest lies beyond the split's last sample.
    const int records_per_sector = fx.options.layout == fixtures::FixtureLayout::Record ? 512 / fx.byte_length : 0;
    const std::int64_t last_sector_start = records_per_sector > 0 ? (n - 1) / records_per_sector * records_per_sector : n;
    for (const auto& [channel, values] : fx.channels) {
        // The field strength is recomputed after the load from the stored magnetometer channels
        // (checked below), not kept from the decoder.
        if (channel == 137) continue;
        int bad = 0;
        for (std::int64_t i = 0; i < n && bad < 3; ++i) {
            const bool unread = (channel == 38 || channel == 39) && i >= last_sector_start;
            if (unread ? s.at(channel, i) != 0 : !fixtures::matches_stored(s.at(channel, i), values[static_cast<std::size_t>(i)])) {
                ADD_FAILURE() << "channel " << channel << " sample " << i << ": " << s.at(channel, i) << " expected "
                              << values[static_cast<std::size_t>(i)];
                ++bad;
            }
        }
    }
    // Field strength: the length of the stored magnetometer vector (no offsets are set), in counts.
    if (fx.channels.count(137) != 0) {
        for (std::int64_t i = 0; i < n; ++i) {
            double sq = 0.0;
            for (int a = 0; a < 3; ++a) sq += static_cast<double>(s.at(3 + a, i)) * s.at(3 + a, i);
            ASSERT_TRUE(fixtures::matches_stored(s.at(137, i), std::sqrt(sq))) << "field strength " << i;
        }
    }
    // Clock: the time planes of the header pass, seconds of the day, decimal seconds.
    const fixtures::TimePlanes& p = fx.planes;
    if (!p.hour.empty()) {
        for (std::int64_t i = 0; i < n; ++i) {
            const auto x = static_cast<std::size_t>(i);
            ASSERT_EQ(s.at(10, i), p.second[x]) << i;
            ASSERT_EQ(s.at(11, i), p.minute[x]) << i;
            ASSERT_EQ(s.at(12, i), p.hour[x]) << i;
            ASSERT_EQ(s.at(13, i), p.hour[x] * 3600 + p.minute[x] * 60 + p.second[x]) << i;
            if (!fx.options.thirty_two_gb) {  // a 32 GB card's start date replaces the day counter
                ASSERT_EQ(s.at(17, i), p.day[x]) << i;
                ASSERT_EQ(s.at(58, i), p.month[x]) << i;
                ASSERT_EQ(s.at(59, i), p.year[x] + 2000) << i;
            }
        }
        const int rate = std::max(1, static_cast<int>(std::strtol(wb.controls.text("freq_det_val").c_str(), nullptr, 10)));
        const std::vector<std::int32_t> dec = expected_decimals(s, rate);
        for (std::int64_t i = 0; i < n; ++i) ASSERT_EQ(s.at(40, i), dec[static_cast<std::size_t>(i)]) << "decimals " << i;
    } else {
        check_synthetic_clock(wb, n);
    }
    check_derived_families(wb, n);
    // Keller pressure at every reading, at the range in force (30 bar unless chosen).
    if (keller_layout(fx)) check_keller_pressure(wb, fx);
}

// The kinds that are not logger layouts, each loaded once: the values each encodes, the families
// derived from them, and the synthetic clock for the kinds without one.
TEST(FileKindsLoad, EveryOtherKindLoadsItsValuesAndDerivesItsFamiliesAndClock) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        TempDir dir;
        TestBench b;
        Workbench& wb = b.wb;
        wb.input.old_issue_samples = k.samples;
        select_and_load(b, k.write(dir), k.entry);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        ASSERT_EQ(wb.store.target_events, k.samples);
        for (int c : k.channels)
            for (std::int64_t i : {std::int64_t{0}, std::int64_t{1}, std::int64_t{k.samples / 2}, std::int64_t{k.samples - 1}})
                EXPECT_EQ(wb.store.at(c, i), k.expected(c, i)) << "channel " << c << " sample " << i;
        check_derived_families(wb, k.samples);
        check_magnetometer_and_orientation(wb);
        const std::string name = k.name;
        EXPECT_EQ(wb.mirrors.combo_data_set_norm_raw_or_smooth_val, name == "converted U" ? 0 : 1)
            << "undersampled converted data normalises the raw magnetometer, the rest the smoothed one";
        if (name == "vekt" || name == "column text" || name == "comma text" || name == "hex text")
            check_synthetic_clock(wb, k.samples);
    }
}

TEST(FileKindsLoad, EveryLoggerLayoutLoadsThroughTheChooserWithEveryFamily) {
    for (const fixtures::FixtureOptions& o : fixtures::all_fixture_options()) {
        if (o.gps_fixes > 0) continue;  // GPS marks have their own tests; the samples are the same layouts
        SCOPED_TRACE(o.name);
        const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
        TempDir dir;
        TestBench b;
        if (!load_fixture(b, dir, fx)) continue;
        check_logger_families(b.wb, fx);
        check_magnetometer_and_orientation(b.wb);
    }
}


bool sector_54(fixtures::FixtureLayout l) {
    using L = fixtures::FixtureLayout;
    return l == L::SWL || l == L::AAA || l == L::SWA || l == L::SWD || l == L::PWA || l == L::TWA;
}

bool interpolating(fixtures::FixtureLayout l) {
    using L = fixtures::FixtureLayout;
    return sector_54(l) || l == L::SQA || l == L::SAU || l == L::ORV || l == L::KSA;
}

// The ".orv" models that record the magnetometer at the full rate (or none at all), and the
// second generation at 865 Hz and above, have no holds to join.
bool joins_holds(const fixtures::FixtureOptions& o) {
    using M = fixtures::OrvModel;
    if (o.layout != fixtures::FixtureLayout::ORV) return true;
    return o.orv_model == M::FirstGeneration || o.orv_model == M::Gen2;
}

// Every layout whose slow sensors are joined, loaded once with "Interpolate undersampled data?"
// unticked (the holds) and once ticked: the 54-sample sectors give the straight lines computed
// here from the held readings, every layout's magnetometer and orientation follow the joined
// readings, and the other layouts change their holds.
TEST(FileKindsLoad, InterpolatingLayoutsJoinTheirSlowSensorsWhileTicked) {
    for (const fixtures::FixtureOptions& o : fixtures::all_fixture_options()) {
        if (o.gps_fixes > 0 || !interpolating(o.layout)) continue;
        SCOPED_TRACE(o.name);
        const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
        TempDir dir_held, dir_joined;
        TestBench held, joined;
        if (!load_fixture(held, dir_held, fx, true) || !load_fixture(joined, dir_joined, fx, false)) continue;
        const ChannelStore& h = held.wb.store;
        const ChannelStore& j = joined.wb.store;
        ASSERT_EQ(h.target_events, j.target_events);
        check_magnetometer_and_orientation(joined.wb);
        if (sector_54(o.layout)) {
            std::array<std::vector<std::int32_t>, 8> v;
            std::array<std::vector<std::int32_t>, 3> copy;
            for (int c = 3; c <= 7; ++c) v[static_cast<std::size_t>(c)] = plane(h, c);
            for (int k = 0; k < 3; ++k) copy[static_cast<std::size_t>(k)] = plane(h, 134 + k);
            interpolate_54(v, copy);
            for (int c = 3; c <= 7; ++c) EXPECT_EQ(plane(j, c), v[static_cast<std::size_t>(c)]) << "channel " << c;
            for (int k = 0; k < 3; ++k) EXPECT_EQ(plane(j, 134 + k), copy[static_cast<std::size_t>(k)]) << "channel " << 134 + k;
        } else if (joins_holds(o)) {
            EXPECT_NE(plane(j, 3), plane(h, 3)) << "the magnetometer holds are joined";
        } else {
            for (int c = 3; c <= 7; ++c) EXPECT_EQ(plane(j, c), plane(h, c)) << "nothing to join in channel " << c;
        }
    }
}

// "Interpolate undersampled data?" is shown once a file is chosen whose layout holds slow sensors
// between readings: the 54- and 52-sample sectors, SAU, FW2, KSA and the ".orv" models below the
// second generation's 865 Hz and 1000 Hz rates; every other logger layout and file kind leaves
// it hidden.
TEST(FileKindsLoad, InterpolateBoxIsShownForTheLayoutsThatHoldSlowSensors) {
    using L = fixtures::FixtureLayout;
    using M = fixtures::OrvModel;
    for (const fixtures::FixtureOptions& o : fixtures::all_fixture_options()) {
        SCOPED_TRACE(o.name);
        const bool fast_orv = o.layout == L::ORV && (o.orv_model == M::Gen2_865Hz || o.orv_model == M::Gen2_1000Hz);
        const bool shown = (interpolating(o.layout) || o.layout == L::FW2) && !fast_orv;
        const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
        TempDir dir;
        TestBench b;
        const std::string path = dir.file("logger" + fx.extension);
        fx.write(path);
        if (o.answer_yes) b.fakes.prompts.answers.push_back(Answer::Yes);
        ASSERT_TRUE(choose_file_kind(b, path, entry_of(fx)));
        EXPECT_EQ(b.wb.controls.visible("interpolate_cb"), shown);
    }
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        TempDir dir;
        TestBench b;
        ASSERT_TRUE(choose_file_kind(b, k.write(dir), k.entry));
        EXPECT_FALSE(b.wb.controls.visible("interpolate_cb"));
    }
}

// A split size asked of a ".orv" or ".ksa" file becomes an even number of whole blocks of the
// model's count (the mag-wheel and acceleration-only models count as their generation's 30 and 28)
// once "Load data" is pressed, and the first split holds that many samples.
TEST(FileKindsLoad, BlockFileSplitSizesAreRoundedToWholeBlocksOfTheirModel) {
    using M = fixtures::OrvModel;
    struct Case {
        M model;
        bool ksa;
        std::int64_t size;  // of 150 asked
    };
    const Case cases[] = {
        {M::FirstGeneration, false, 120}, {M::Remag, false, 144}, {M::AccOnly, false, 112},  {M::MagWheel, false, 120},
        {M::Gen2, false, 112},            {M::Gen2_865Hz, false, 114}, {M::Gen2_1000Hz, false, 144}, {M::Gen2, true, 104},
    };
    for (const Case& c : cases) {
        fixtures::FixtureOptions o = fixtures::fixture_options_of(c.ksa ? fixtures::FixtureLayout::KSA : fixtures::FixtureLayout::ORV);
        o.data_units = 12;
        if (!c.ksa) {
            o.orv_model = c.model;
            o.orv_rate_code = c.model == M::Gen2_865Hz ? 5 : c.model == M::Gen2_1000Hz ? 6 : 2;
        }
        const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
        SCOPED_TRACE(c.ksa ? std::string("KSA") : "ORV model " + std::to_string(static_cast<int>(c.model)));
        ASSERT_GT(fx.header_samples, c.size);
        TempDir dir;
        TestBench b;
        const std::string path = dir.file("logger" + fx.extension);
        fx.write(path);
        select_and_load(b, path, entry_of(fx), "150");
        ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running);
        EXPECT_EQ(b.wb.controls.text("eventsperfile"), std::to_string(c.size));
        EXPECT_EQ(b.wb.store.target_events, c.size);
    }
}

// ---- What the time base takes from the file ----------------------------------------------------

// A vekt container with a date-time code, four combined analogue flag bits and the flags code,
// at split size 20 of 30 samples: the stored milliseconds are the decimal seconds of every split,
// and the file's flag bits of channel 161 stay as decoded when splits are switched (the flag
// layers above them are the user's and come from the whole-file array).
TEST(FileKindsLoad, VektMillisecondsAndCombinedAnalogueFlagsSurviveSplitSwitches) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    VektOptions o;
    o.date_time = true;
    o.combined_analogue = 4;
    o.flags = true;
    select_and_load(b, write_vekt(dir, "timed.vekt", 30, o), entry_vekt, "20");
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    EXPECT_TRUE(wb.time.vekt_has_time_channels);
    EXPECT_EQ(wb.time.combined_analogue_local, 4);
    for (int s : {1, 2, 3, 1, 2}) {
        if (s != 1 || wb.split.split_loaded_tb_value != 1) switch_to(wb, s);
        const std::int64_t first = split_start(wb.split, s);
        for (std::int64_t i = 0; i < wb.store.target_events; ++i) {
            const std::int64_t x = first + i;
            const std::int32_t t = 12 * 3600 + 23 * 60 + 34 + vekt_seconds(x);
            ASSERT_EQ(wb.store.at(ch::decimal_seconds, i), vekt_millis(x)) << "split " << s << " sample " << i;
            ASSERT_EQ(wb.store.at(ch::seconds_of_day, i), t) << "split " << s << " sample " << i;
            ASSERT_EQ(wb.store.at(ch::day, i), 13);
            ASSERT_EQ(wb.store.at(ch::month, i), 11);
            ASSERT_EQ(wb.store.at(ch::year, i), 2024);
            ASSERT_EQ(wb.store.at(ch::bitwise, i) & 0xF, vekt_flags(x)) << "split " << s << " sample " << i;
        }
    }
}

// A vekt container that brings its own heading says so once, as the load starts.
TEST(FileKindsLoad, VektWithImportedHeadingTellsTheUser) {
    const std::string message =
        "Heading data has been imported, so heading/pitch/roll channels will not be calculated. These imported "
        "channels of data can be overriden/calculated by pressing the \"Override imported heading and recalculate\" "
        "button";
    for (bool heading : {true, false}) {
        SCOPED_TRACE(heading);
        TempDir dir;
        TestBench b;
        VektOptions o;
        o.heading = heading;
        select_and_load(b, write_vekt(dir, "h.vekt", 30, o), entry_vekt);
        ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running);
        const auto& shown = b.fakes.prompts.shown;
        EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [&](const auto& m) { return m.text == message; }),
                  heading ? 1 : 0);
    }
}

// A vekt container's own heading (code 15) reaches the smoothed heading and the heading, and
// the load leaves both as the file wrote them, in every split; "Override imported heading and
// recalculate" then computes the heading from the (absent) magnetometer instead, also for the
// next split.
TEST(FileKindsLoad, VektImportedHeadingSurvivesTheLoadUntilOverridden) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    VektOptions o;
    o.heading = true;
    select_and_load(b, write_vekt(dir, "h.vekt", 60, o), entry_vekt, "40");
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(wb.split.max_halves, 3);
    for (int s : {1, 2}) {
        if (s != 1) switch_to(wb, s);
        const std::int64_t first = split_start(wb.split, s);
        for (std::int64_t i = 0; i < wb.store.target_events; ++i) {
            const std::int32_t want = vekt_channel_value(15, first + i);
            ASSERT_NE(want, 0);
            ASSERT_EQ(wb.store.at(69, i), want) << "split " << s << " sample " << i;
            ASSERT_EQ(wb.store.at(133, i), want) << "split " << s << " sample " << i;
        }
    }
    wb.controls.table().at("override_imported_heading_button").on_click(wb);
    run_pipeline(wb);
    const auto recomputed = [&] {
        for (std::int64_t i = 0; i < wb.store.target_events; ++i)
            if (wb.store.at(133, i) != vekt_channel_value(15, split_start(wb.split, wb.split.split_loaded_tb_value) + i))
                return true;
        return false;
    };
    EXPECT_TRUE(recomputed());
    switch_to(wb, 1);
    EXPECT_TRUE(recomputed());
}

// Comma files run the 18-second clock: seconds 0 ... 17, then two minutes on, with channel 39
// toggling between the blocks. A hexadecimal text file chosen after it keeps the plain clock.
TEST(FileKindsLoad, CommaFilesRunTheEighteenSecondClock) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    select_and_load(b, write_comma(dir, 4000), entry_csv);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(wb.controls.text("freq_det_val"), "100");
    ASSERT_EQ(wb.store.target_events, 4000);
    for (std::int64_t i = 0; i < 4000; ++i) {
        const std::int64_t t = i / 100;  // seconds since the start at 100 Hz
        const std::int64_t block = t / 18;
        ASSERT_EQ(wb.store.at(ch::second, i), t % 18) << i;
        ASSERT_EQ(wb.store.at(ch::minute, i), 2 * block) << i;
        ASSERT_EQ(wb.store.at(ch::goose_block, i), block % 2) << i;
    }

    wb.controls.table().at("reset_load_file_button").on_click(wb);
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Waiting);
    TempDir other;
    wb.controls.set_text("freq_det_val", "2");  // typed into the rate box
    wb.controls.table().at("freq_det_val").on_change(wb);
    select_and_load(b, write_hex(other, 60), entry_dat);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    EXPECT_FALSE(wb.controls.checked("load_goose_ECG_data"));
    const int rate = std::stoi(wb.controls.text("freq_det_val"));
    for (std::int64_t i = 0; i < wb.store.target_events; ++i) {
        ASSERT_EQ(wb.store.at(ch::seconds_of_day, i), i / rate) << i;
        ASSERT_EQ(wb.store.at(ch::goose_block, i), 0) << i;
    }
}

// The last second of a recording is cut short: its samples still run on at the rate from the
// start of that second (0, 25, 50, ... ms at 40 Hz), not all at .000.
TEST(FileKindsLoad, IncompleteLastSecondContinuesAtTheRate) {
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWL;  // 4 sectors of 54 samples at 40 Hz from 23:59:58
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    TempDir dir;
    TestBench b;
    ASSERT_TRUE(load_fixture(b, dir, fx));
    const ChannelStore& s = b.wb.store;
    ASSERT_EQ(s.target_events, 216);
    ASSERT_EQ(b.wb.controls.text("freq_det_val"), "40");
    // Samples 200 ... 215 are the first 16 of second 00:00:03.
    for (std::int64_t i = 200; i < 216; ++i) {
        EXPECT_EQ(s.at(ch::seconds_of_day, i), 3) << i;
        EXPECT_EQ(s.at(ch::decimal_seconds, i), (i - 200) * 25) << i;
    }
    EXPECT_EQ(s.at(ch::decimal_seconds, 199), 975);
}

// A sector that the logger wrote just after a power failure: the user is told after the split.
TEST(FileKindsLoad, SdCardPowerFailsAreReportedAfterTheSplit) {
    const std::string message =
        "SD Card power fails detected in this split. To view time, enable SD card markers in 2D sliders/Metric tab: 1 "
        "fails";
    for (int reset_unit : {2, -1}) {
        SCOPED_TRACE(reset_unit);
        fixtures::FixtureOptions o;
        o.layout = fixtures::FixtureLayout::SWL;
        o.reset_unit = reset_unit;
        const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
        TempDir dir;
        TestBench b;
        ASSERT_TRUE(load_fixture(b, dir, fx));
        const auto& shown = b.fakes.prompts.shown;
        EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [&](const auto& m) { return m.text == message; }),
                  reset_unit >= 0 ? 1 : 0);
        EXPECT_EQ(b.wb.store.at(129, 2 * 54 + 7), reset_unit >= 0 ? 1 : 0);
    }
}

}  // namespace
}  // namespace vekt::testing
