// The header pass over every fixture layout, through the selection step as a user would choose it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fixtures/logger_writer.h"
#include "app/load/file_selection.h"
#include "input/header_analysis.h"
#include "support/test_support.h"

namespace vekt {
namespace {

using fixtures::FixtureLayout;
using fixtures::LoggerFixture;

// The dialog entry a user picks for a fixture's file kind.
int entry_for(const LoggerFixture& fx) {
    // Entries count from 1 here, as in select_data_file_selection. An extension without a line of
    // its own falls through to entry 2, the entry the tests below pass for their ".txt" files.
    if (fx.extension == ".cap") return 11;
    if (fx.extension == ".cat") return 12;
    if (fx.extension == ".orv") return 15;
    if (fx.extension == ".ksa") return 17;
    return 2;
}

// Chooses `path` through the dialog entry and runs the selection step with its header pass.
void choose(testing::TestBench& tb, const std::string& path, int entry) {
    // The dialog's answer is queued before the selection step runs, since that step takes its
    // choice from the fake. The queued index counts from 0 and the stored selection from 1, so
    // entry 11 is queued as 10.
    tb.fakes.files.choices.push_back({true, path, entry - 1});
    tb.wb.input.select_data_file_selection = entry;
    select_data_file_actual(tb.wb);
}

// Joins the names of the set flags, each followed by a space, so that two flag sets compare in one
// EXPECT_EQ and a mismatch prints the layouts by name. With no flag set the result is empty.
std::string names(const LayoutFlags& f) {
    std::string s;
    for (const std::string& n : set_layout_flags(f)) s += n + " ";
    return s;
}

// The written bytes are the only thing the header pass receives from the fixture; every expected
// value comes from the fixture's own fields. Each fixture gets a new directory and bench, so a
// value left by one file cannot satisfy the checks of the next.
TEST(HeaderPass, EveryFixtureReportsItsLayoutCalibrationDatesCountsAndPlanes) {
    for (const fixtures::FixtureOptions& options : fixtures::all_fixture_options()) {
        SCOPED_TRACE(options.name);
        const LoggerFixture fx = fixtures::make_logger_fixture(options);
        testing::TempDir dir;
        const std::string path = dir.file("logger" + fx.extension);
        fx.write(path);
        testing::TestBench tb;
        // Set before choose(), because questions raised during the selection step are answered
        // while that call runs.
        tb.fakes.prompts.default_answer = options.answer_yes ? Answer::Yes : Answer::No;
        choose(tb, path, entry_for(fx));
        const InputState& in = tb.wb.input;
        const ControlModel& c = tb.wb.controls;

        EXPECT_EQ(c.text("textBox4"), std::to_string(fx.header_samples));
        EXPECT_EQ(in.total_samples, fx.header_samples);
        EXPECT_EQ(names(in.flags), names(fx.flags));
        // An empty code in the fixture means "nothing to compare", not "the code must be empty".
        // The rate text below follows the same convention.
        if (!fx.structure_code.empty()) {
            EXPECT_EQ(in.structure_code, fx.structure_code);
        }
        EXPECT_NEAR(in.g_range_coeff, fx.g_range_coeff, 1e-12);
        if (!fx.rate_text.empty()) {
            EXPECT_EQ(c.text("freq_det_val"), fx.rate_text);
        }
        // Only the coefficients of the fixture's own sensor are compared. With None, whatever the
        // input state holds for the other sensors is left unchecked.
        switch (fx.calibration) {
            case fixtures::Calibration::Bmp085:
                EXPECT_EQ(in.bmp085.ac1, fx.bmp085.ac1);
                EXPECT_EQ(in.bmp085.ac3, fx.bmp085.ac3);
                EXPECT_EQ(in.bmp085.ac4, fx.bmp085.ac4);
                EXPECT_EQ(in.bmp085.mb, fx.bmp085.mb);
                EXPECT_EQ(in.bmp085.md, fx.bmp085.md);
                EXPECT_TRUE(in.bmp085.good);
                break;
            case fixtures::Calibration::Ms5:
                EXPECT_EQ(in.ms5.c, fx.ms5.c);
                break;
            case fixtures::Calibration::Bmp280:
                EXPECT_EQ(in.bmp280.dig_T1, fx.bmp280.dig_T1);
                EXPECT_EQ(in.bmp280.dig_T3, fx.bmp280.dig_T3);
                EXPECT_EQ(in.bmp280.dig_P1, fx.bmp280.dig_P1);
                EXPECT_EQ(in.bmp280.dig_P8, fx.bmp280.dig_P8);
                EXPECT_EQ(in.bmp280.dig_P9, fx.bmp280.dig_P9);
                EXPECT_TRUE(in.bmp280.good);
                break;
            case fixtures::Calibration::Dps310:
                EXPECT_EQ(in.dps310.c0, fx.dps310.c0);
                EXPECT_EQ(in.dps310.c1, fx.dps310.c1);
                EXPECT_EQ(in.dps310.c00, fx.dps310.c00);
                EXPECT_EQ(in.dps310.c10, fx.dps310.c10);
                EXPECT_EQ(in.dps310.c01, fx.dps310.c01);
                EXPECT_EQ(in.dps310.c30, fx.dps310.c30);
                break;
            case fixtures::Calibration::None:
                break;
        }
        // Whether the date is known is compared for each fixture, the date itself only when there
        // is one.
        EXPECT_EQ(in.start_date_known, fx.start_date_known);
        if (fx.start_date_known) {
            EXPECT_EQ(in.start_date, fx.start_date);
        }
        // Empty planes mean that the fixture states no clock per sample, and then the start and
        // stop times are skipped as well.
        if (!fx.planes.day.empty()) {
            EXPECT_EQ(in.start_time, fx.start_time);
            EXPECT_EQ(in.stop_time, fx.stop_time);
            const DayCounterInfo& d = tb.wb.store.day_counter_info();
            // These two sizes are asserted rather than expected: the loop below indexes the day
            // counter by sample number, and a shorter result must end the test before that.
            ASSERT_EQ(d.samples, fx.header_samples);
            ASSERT_EQ(tb.wb.store.marked_events_global.size(), static_cast<std::size_t>(fx.header_samples));
            // Stops after five wrong samples, so that a clock shifted over the whole file does not
            // print a line for each of its samples.
            int wrong = 0;
            for (std::int64_t i = 0; i < fx.header_samples && wrong < 5; ++i) {
                const auto u = static_cast<std::size_t>(i);
                const bool same = d.day[u] == fx.planes.day[u] && d.hour[u] == fx.planes.hour[u] &&
                                  d.minute[u] == fx.planes.minute[u] && d.second[u] == fx.planes.second[u] &&
                                  d.month[u] == fx.planes.month[u] && d.year[u] == fx.planes.year[u];
                if (!same) {
                    ++wrong;
                    // The casts to int make the stream print numbers, since a byte-sized field
                    // would come out as a character.
                    ADD_FAILURE() << "sample " << i << ": " << d.day[u] << " " << int(d.hour[u]) << ":"
                                  << int(d.minute[u]) << ":" << int(d.second[u]) << " " << int(d.month[u]) << "/"
                                  << int(d.year[u]) << " expected " << fx.planes.day[u] << " " << fx.planes.hour[u]
                                  << ":" << fx.planes.minute[u] << ":" << fx.planes.second[u] << " "
                                  << fx.planes.month[u] << "/" << fx.planes.year[u];
                }
            }
        }
        EXPECT_EQ(in.audio_trigger_samples, fx.audio_triggers);
        // Checks the fixture itself: if it wrote no fixes although some were asked for, the
        // comparison below would pass on two empty lists.
        EXPECT_EQ(fx.gps.size(), static_cast<std::size_t>(options.gps_fixes));
        ASSERT_EQ(in.gps_fixes.size(), fx.gps.size());
        for (std::size_t k = 0; k < fx.gps.size(); ++k) {
            EXPECT_NEAR(in.gps_fixes[k].latitude, fx.gps[k].latitude, 1e-9) << k;
            EXPECT_NEAR(in.gps_fixes[k].longitude, fx.gps[k].longitude, 1e-9) << k;
            EXPECT_NEAR(in.gps_fixes[k].height, fx.gps[k].height, 1e-9) << k;
            EXPECT_EQ(in.gps_fixes[k].accum_time, fx.gps[k].accum_time) << k;
            EXPECT_EQ(in.gps_fixes[k].time_diff, fx.gps[k].time_diff) << k;
            EXPECT_EQ(in.gps_fixes[k].day, fx.gps[k].day) << k;
        }
        // An accepted file locks the selection until "Load new file".
        if (fx.header_samples > 0) {
            // A fixture without samples is left out, as these control states are expected only
            // once a file has been accepted.
            EXPECT_EQ(c.text("select_file_to_convert_button"), "File analysed");
            EXPECT_TRUE(c.enabled("convertnow"));
            EXPECT_TRUE(c.enabled("set_working_directory_button"));
        }
    }
}

TEST(HeaderPass, TheRateOfARecordFileIsCountedFromItsClock) {
    fixtures::FixtureOptions options = fixtures::all_fixture_options().front();
    options.rate_hz = 25;
    const LoggerFixture fx = fixtures::make_logger_fixture(options);
    testing::TempDir dir;
    fx.write(dir.file("r.txt"));
    testing::TestBench tb;
    choose(tb, dir.file("r.txt"), 2);
    EXPECT_EQ(tb.wb.input.freq_ctr, 25);
    // Relies on the first fixture holding 100 records: 100 / 25 = 4 seconds, which is about
    // 0.00111 hours.
    EXPECT_NEAR(tb.wb.input.hours_est, 100.0 / 25 / 3600, 1e-12);
}

TEST(HeaderPass, SectorLayoutsAskThePebbleQuestionOnlyForSpaAndSwa) {
    // Pairs each layout with whether the question must appear. The two false cases matter as much
    // as the true ones: they fail if the question is asked for every sector layout.
    for (const auto& [layout, asks] : {std::pair{FixtureLayout::SPA, true}, std::pair{FixtureLayout::SWA, true},
                                       std::pair{FixtureLayout::SWL, false}, std::pair{FixtureLayout::TWA, false}}) {
        fixtures::FixtureOptions options;
        options.layout = layout;
        const LoggerFixture fx = fixtures::make_logger_fixture(options);
        testing::TempDir dir;
        fx.write(dir.file("q.txt"));
        testing::TestBench tb;
        choose(tb, dir.file("q.txt"), 2);
        const auto& shown = tb.fakes.prompts.shown;
        // All three parts must match, so another question or a plain message shown during the
        // selection does not count.
        const bool asked = std::any_of(shown.begin(), shown.end(), [](const auto& s) {
            return s.question && s.text == "Pebble Quilmar?" && s.caption == "Pebble Quilmar?";
        });
        EXPECT_EQ(asked, asks) << static_cast<int>(layout);
    }
}

TEST(HeaderPass, AudioTriggersUseTheLayoutsOwnSectorSizeAndFillerCancelsThem) {
    fixtures::FixtureOptions options;
    options.layout = FixtureLayout::TRB;
    options.audio_trigger_unit = 3;
    LoggerFixture fx = fixtures::make_logger_fixture(options);
    testing::TempDir dir;
    fx.write(dir.file("t.txt"));
    testing::TestBench tb;
    choose(tb, dir.file("t.txt"), 2);
    // The trigger lands on the first sample of its unit. Units count from 0 and TRB holds 43
    // samples in each, so unit 3 starts at sample 3 * 43 = 129.
    EXPECT_EQ(tb.wb.input.audio_trigger_samples, std::vector<std::int64_t>{3 * 43});

    // A logger that fills byte 511 with spaces records no triggers at all.
    for (int u = 0; u < options.data_units; ++u) fx.bytes[static_cast<std::size_t>(1024 + u * 512 + 511)] = 32;
    // The data starts at byte 1024, so the last byte of unit 3 is 1024 + 3 * 512 + 511 = 3071, and
    // the loop has replaced the trigger there too. A second bench keeps the first load's trigger
    // list out of the result.
    fx.write(dir.file("s.txt"));
    testing::TestBench tb2;
    choose(tb2, dir.file("s.txt"), 2);
    EXPECT_TRUE(tb2.wb.input.audio_trigger_samples.empty());
    // The filler cancels the triggers only; the sample count must stay that of the unchanged
    // fixture.
    EXPECT_EQ(tb2.wb.input.total_samples, fx.header_samples);
}

TEST(HeaderPass, RecordDataEndingOnASectorBoundaryAndTooShortForARate) {
    struct Case {
        int records;
        int rate_hz;
        int expected_rate;
    };
    // 25-byte records: 20 to a sector. 40 records end exactly at the end of the second sector.
    for (const Case& c : {Case{40, 10, 10}, Case{1, 40, 0}}) {
        // The test depends on position 6 of the fixture list being the 25-byte layout; the
        // assertion on byte_length below catches a reordered list.
        fixtures::FixtureOptions options = fixtures::all_fixture_options()[6];
        options.data_units = c.records;
        options.rate_hz = c.rate_hz;
        const LoggerFixture fx = fixtures::make_logger_fixture(options);
        ASSERT_EQ(fx.byte_length, 25);
        testing::TempDir dir;
        fx.write(dir.file("b.txt"));
        testing::TestBench tb;
        choose(tb, dir.file("b.txt"), 2);
        EXPECT_EQ(tb.wb.input.total_samples, c.records);
        // 40 records at 10 Hz span four seconds of clock, enough to count a rate. A single record
        // never shows the second changing, so its rate stays 0.
        EXPECT_EQ(tb.wb.input.freq_ctr, c.expected_rate);
        // No rate: the length estimate is 0 rather than a division by zero.
        EXPECT_TRUE(std::isfinite(tb.wb.input.hours_est));
        if (c.expected_rate == 0) {
            EXPECT_EQ(tb.wb.input.hours_est, 0.0);
        }
    }
}

TEST(HeaderPass, LettersAfterACommaPrefixAreReadFromByteTwo) {
    fixtures::FixtureOptions options = fixtures::all_fixture_options()[6];  // 25-byte records "AMTPX"
    LoggerFixture fx = fixtures::make_logger_fixture(options);
    // Copies nine characters without the terminating null, over the start of the file only. The
    // layout letters now begin at byte 2 and two spaces follow them; the records are untouched, so
    // flags, record length and count must equal the fixture's.
    std::memcpy(fx.bytes.data(), "x,AMTPX  ", 9);
    testing::TempDir dir;
    fx.write(dir.file("c.txt"));
    testing::TestBench tb;
    choose(tb, dir.file("c.txt"), 2);
    EXPECT_EQ(tb.wb.input.byte_length, 25);
    EXPECT_EQ(names(tb.wb.input.flags), names(fx.flags));
    EXPECT_EQ(tb.wb.input.total_samples, fx.header_samples);
}

TEST(HeaderPass, DaysBeyondAByteKeepTheirNumber) {
    // 300 days of one record per hour would need 7200 records; a coarser clock does the same:
    // a file whose hour falls back 300 times.
    fixtures::FixtureOptions options = fixtures::all_fixture_options()[6];  // 25-byte records
    // This fixture supplies only the record length and extension; its bytes are replaced below.
    options.rate_hz = 1;
    options.data_units = 0;
    LoggerFixture fx = fixtures::make_logger_fixture(options);
    const int bl = fx.byte_length;
    // 512 / 25 gives 20 records to a sector; the 12 bytes left over stay unused, as a record does
    // not cross into the next sector.
    const int per_sector = 512 / bl;
    const int records = 600;
    // 600 records fill 30 sectors, and two zeroed sectors follow. Zeros carry no record markers,
    // so the count has to end at 600.
    fx.bytes.assign(static_cast<std::size_t>(1024 + (records / per_sector + 2) * 512), 0);
    // The first 1024 bytes come from an unmodified fixture of the same layout, because the assign
    // above has just cleared this one's header.
    const LoggerFixture base = fixtures::make_logger_fixture(fixtures::all_fixture_options()[6]);
    std::copy(base.bytes.begin(), base.bytes.begin() + 1024, fx.bytes.begin());
    for (int i = 0; i < records; ++i) {
        // Record 25, for example, is slot 5 of sector 1: 1024 + 512 + 5 * 25 = byte 1661.
        std::uint8_t* r = fx.bytes.data() + 1024 + (i / per_sector) * 512 + (i % per_sector) * bl;
        // Each record is framed by marker_b in its first byte and marker_a in its last; the clock
        // bytes sit directly before the closing marker.
        r[0] = options.marker_b;
        r[bl - 1] = options.marker_a;
        r[bl - 4] = 0;                                 // second
        r[bl - 3] = 0;                                 // minute
        r[bl - 2] = static_cast<std::uint8_t>(i % 2 == 0 ? 12 : 1);  // the hour falls every second record
    }
    testing::TempDir dir;
    fx.write(dir.file("long.txt"));
    testing::TestBench tb;
    choose(tb, dir.file("long.txt"), 2);
    ASSERT_EQ(tb.wb.input.total_samples, records);
    const DayCounterInfo& d = tb.wb.store.day_counter_info();
    // The hour runs 12, 1, 12, 1, so it falls at each odd record, 300 times in 600, and counting
    // starts at day 1. A day kept in one byte would show 301 - 256 = 45 here.
    EXPECT_EQ(d.day[records - 1], 301);  // the hour fell 300 times
    EXPECT_EQ(tb.wb.input.stop_time.day, 301);
}

}  // namespace
}  // namespace vekt
