// "Load/export by days": the date passes over the clock planes, the day table, the start of the
// run and a whole run through the pipeline on a logger file that spans three midnights.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/shell.h"
#include "app/export/export_by_days.h"
#include "app/export/batch_export.h"
#include "support/by_days_columns.h"
#include "fixtures/logger_writer.h"
#include "fixtures/synthetic_stream.h"
#include "app/load/file_selection.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "store/split_state.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// Planes of n samples with the given hours (minute and second 0), day counters and dates.
DayCounterInfo planes_of(const std::vector<int>& counter, const std::vector<int>& hour) {
    DayCounterInfo p;
    p.allocate(static_cast<std::int64_t>(counter.size()), 2, 17);
    for (std::size_t i = 0; i < counter.size(); ++i) {
        p.day[i] = static_cast<std::uint16_t>(counter[i]);
        p.hour[i] = static_cast<std::uint8_t>(hour[i]);
    }
    return p;
}

DayDate date_of(const DayCounterInfo& p, std::size_t i) { return {p.day[i], p.month[i], p.year[i] + 2000}; }

std::string text_of(const DayDate& d) {
    return std::to_string(d.day) + "/" + std::to_string(d.month) + "/" + std::to_string(d.year);
}

TEST(ByDaysCalendar, DaysStepAcrossMonthAndYearEndsWithLeapYears) {
    struct Case {
        DayDate day, next;
    };
    const Case cases[] = {
        {{28, 2, 2016}, {29, 2, 2016}}, {{29, 2, 2016}, {1, 3, 2016}},   {{28, 2, 2015}, {1, 3, 2015}},
        {{28, 2, 2100}, {1, 3, 2100}},  {{28, 2, 2000}, {29, 2, 2000}}, {{30, 4, 2016}, {1, 5, 2016}},
        {{31, 12, 2016}, {1, 1, 2017}}, {{15, 6, 2016}, {16, 6, 2016}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text_of(c.day));
        EXPECT_EQ(next_day(c.day), c.next);
        EXPECT_EQ(previous_day(c.next), c.day);
    }
}

TEST(ByDaysDates, TheDayCounterMovesTheDateFromTheStartSample) {
    // Counter rises at samples 3 and 5 and jumps by two at sample 6; s0 = 2.
    DayCounterInfo p = planes_of({7, 7, 1, 2, 2, 3, 5, 5}, {9, 9, 9, 9, 9, 9, 9, 9});
    DayStart st;
    st.date = {28, 2, 2016};
    st.hour = 12, st.minute = 30, st.second = 15;
    st.start_sample = 2;
    dates_from_start_sample(p, st);
    const DayDate want[] = {{28, 2, 2016}, {28, 2, 2016}, {28, 2, 2016}, {29, 2, 2016},
                            {29, 2, 2016}, {1, 3, 2016},  {3, 3, 2016},  {3, 3, 2016}};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(date_of(p, i), want[i]) << i;
    // Samples before s0 take the entered time; s0 and later keep their own.
    EXPECT_EQ(p.hour[0], 12);
    EXPECT_EQ(p.minute[1], 30);
    EXPECT_EQ(p.second[1], 15);
    EXPECT_EQ(p.hour[2], 9);

    // "Add time values": samples before s0 take the clock of s0. A counter that rises right after
    // s0 moves the date too.
    DayCounterInfo q = planes_of({4, 4, 5}, {3, 6, 1});
    st.start_sample = 1;
    st.add_time_values = true;
    dates_from_start_sample(q, st);
    EXPECT_EQ(q.hour[0], 6);
    EXPECT_EQ(date_of(q, 1), (DayDate{28, 2, 2016}));
    EXPECT_EQ(date_of(q, 2), (DayDate{29, 2, 2016}));
}

TEST(ByDaysDates, TheStartTimeShiftsEverySampleWithBorrowsAndCarries) {
    struct Case {
        const char* name;
        int recorded_start_hour;  // recorded time of s0 (minutes and seconds 0)
        int entered_hour, entered_minute;
        int hour, minute, second;  // a later sample's recorded time
        DayDate date;              // and its date
        int want_hour, want_minute, want_second;
        DayDate want_date;
    };
    const Case cases[] = {
        {"back across midnight", 23, 8, 0, 1, 0, 0, {14, 6, 2016}, 10, 0, 0, {13, 6, 2016}},
        {"back across a month", 23, 8, 0, 1, 0, 0, {1, 3, 2016}, 10, 0, 0, {29, 2, 2016}},
        {"back across a year", 23, 8, 0, 0, 59, 59, {1, 1, 2017}, 9, 59, 59, {31, 12, 2016}},
        {"back with minute borrows", 10, 9, 15, 10, 20, 5, {5, 5, 2016}, 9, 35, 5, {5, 5, 2016}},
        {"forward across a month", 6, 20, 0, 12, 0, 0, {28, 2, 2015}, 2, 0, 0, {1, 3, 2015}},
        {"forward across a year", 6, 20, 30, 10, 45, 0, {31, 12, 2016}, 1, 15, 0, {1, 1, 2017}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DayCounterInfo p = planes_of({1, 1, 1}, {0, c.recorded_start_hour, c.hour});
        p.minute[2] = static_cast<std::uint8_t>(c.minute);
        p.second[2] = static_cast<std::uint8_t>(c.second);
        p.day[2] = static_cast<std::uint16_t>(c.date.day);
        p.month[2] = static_cast<std::uint8_t>(c.date.month);
        p.year[2] = static_cast<std::uint8_t>(c.date.year - 2000);
        DayStart st;
        st.start_sample = 1;
        st.hour = c.entered_hour;
        st.minute = c.entered_minute;
        apply_start_time(p, st);
        EXPECT_EQ(p.hour[1], c.entered_hour);  // s0 reads the entered time
        EXPECT_EQ(p.minute[1], c.entered_minute);
        EXPECT_EQ(p.hour[0], 0);  // samples before s0 are left alone
        EXPECT_EQ(p.hour[2], c.want_hour);
        EXPECT_EQ(p.minute[2], c.want_minute);
        EXPECT_EQ(p.second[2], c.want_second);
        EXPECT_EQ(date_of(p, 2), c.want_date);
    }
    // "Add time values": seconds carry into minutes, minutes into hours, hours wrap at 24.
    DayCounterInfo p = planes_of({1}, {23});
    p.minute[0] = 45;
    p.second[0] = 30;
    DayStart st;
    st.add_time_values = true;
    st.hour = 1, st.minute = 30, st.second = 45;
    apply_start_time(p, st);
    EXPECT_EQ(p.hour[0], 1);
    EXPECT_EQ(p.minute[0], 16);
    EXPECT_EQ(p.second[0], 15);
}

TEST(ByDaysDates, CalendarPassAndDaySegmentsCutTheFileAtMidnights) {
    DayCounterInfo p = planes_of({1, 1, 1, 1, 1, 1, 1}, {22, 23, 0, 0, 5, 23, 1});
    p.day[0] = 31, p.month[0] = 12, p.year[0] = 16;
    calendar_pass(p);
    const DayDate want[] = {{31, 12, 2016}, {31, 12, 2016}, {1, 1, 2017}, {1, 1, 2017},
                            {1, 1, 2017},   {1, 1, 2017},   {2, 1, 2017}};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(date_of(p, i), want[i]) << i;
    const DaySegments seg = find_day_segments(p, p.samples);
    EXPECT_EQ(seg.samples_per_day, (std::vector<std::int64_t>{2, 4, 1}));
    EXPECT_EQ(seg.days_found, 3);
    EXPECT_EQ(seg.max_events_in_one_day, 4);
    // Only the samples the file counts are cut into days.
    EXPECT_EQ(find_day_segments(p, 4).samples_per_day, (std::vector<std::int64_t>{2, 2}));
}

TEST(ByDaysDates, MisalignedDaysAreCountedOnceWithTheFirstOne) {
    DayCounterInfo p = planes_of({3, 4, 4, 2, 2, 5, 31, 1, 2, 1}, std::vector<int>(10, 0));
    const DayCheck c = check_day_alignment(p);
    // Samples 3 and 4 lie below the running maximum 4; 31 -> 1 is a month end, but the last 1
    // lies below 2.
    EXPECT_EQ(c.count, 3);
    EXPECT_EQ(c.first_sample, 3);
    EXPECT_EQ(c.first_maximum, 4);
    EXPECT_EQ(c.first_day, 2);
}

TEST(ByDaysDates, MisalignedDaysGiveOneSummaryMessage) {
    DayCheck c;
    c.count = 1234567;
    c.first_sample = 146001;
    c.first_maximum = 12;
    c.first_day = 11;
    EXPECT_EQ(day_misalignment_message(c),
              "Day misalignment at: 146001 at: 12 stored: 11 (1234567 misaligned Datapoints in all)");
}

TEST(ByDaysDates, AtMost499DaysAreStored) {
    std::vector<int> counter(600), hour(600, 0);
    for (int i = 0; i < 600; ++i) counter[static_cast<std::size_t>(i)] = 1 + i % 28;
    DayCounterInfo p = planes_of(counter, hour);
    for (std::size_t i = 0; i < 600; ++i) p.month[i] = static_cast<std::uint8_t>(1 + i / 28 % 12);
    const DaySegments seg = find_day_segments(p, p.samples);
    EXPECT_EQ(seg.days_found, 600);
    EXPECT_EQ(seg.samples_per_day.size(), 499u);
    EXPECT_EQ(seg.max_events_in_one_day, 1);
}

TEST(ByDaysBoxes, BoxesAreReadWithTheirFallbacksAndChecked) {
    struct Case {
        const char* hour;
        const char* day;
        const char* month;
        const char* year;
        const char* start;
        bool ok;
        DayDate date;
        std::int64_t start_sample;
    };
    const Case cases[] = {
        {"7", "29", "2", "2016", "146000", true, {29, 2, 2016}, 146000},
        {"x", "x", "x", "x", "x", true, {1, 1, 2024}, 0},  // unparsable: the fallbacks
        {"24", "1", "1", "2016", "0", false, {1, 1, 2016}, 0},
        {"0", "29", "2", "2015", "0", false, {29, 2, 2015}, 0},
        {"0", "1", "13", "2016", "0", false, {1, 13, 2016}, 0},
        {"0", "1", "1", "1999", "0", false, {1, 1, 1999}, 0},
        {"0", "1", "1", "2016", "-5", false, {1, 1, 2016}, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hour) + " " + c.day + "/" + c.month + "/" + c.year + " " + c.start);
        TestBench b;
        ControlModel& m = b.wb.controls;
        m.set_text("load_export_by_days_hours_tb", c.hour);
        m.set_text("load_export_by_days_days_tb", c.day);
        m.set_text("load_export_by_days_months_tb", c.month);
        m.set_text("load_export_by_days_years_tb", c.year);
        m.set_text("load_export_by_days_event_start_tb", c.start);
        const DayStartEntry e = read_day_start(m);
        EXPECT_EQ(e.ok, c.ok);
        EXPECT_EQ(e.start.date, c.date);
        EXPECT_EQ(e.start.start_sample, c.start_sample);
    }
}

TEST(ByDaysControls, TheButtonShowsTheGroupAndCloseHidesIt) {
    TestBench b;
    ControlModel& m = b.wb.controls;
    EXPECT_FALSE(m.enabled("load_export_by_days_button"));
    EXPECT_FALSE(m.visible("load_export_by_days_groupbox"));
    EXPECT_EQ(m.text("load_export_by_days_event_start_tb"), "146000");
    EXPECT_FALSE(m.enabled("load_export_by_days_event_time_offset_cb"));
    m.table().at("load_export_by_days_button").on_click(b.wb);
    EXPECT_TRUE(m.visible("load_export_by_days_groupbox"));
    EXPECT_TRUE(m.visible("load_export_by_days_go_button"));
    m.table().at("load_export_by_days_close_button").on_click(b.wb);
    EXPECT_FALSE(m.visible("load_export_by_days_groupbox"));
    EXPECT_FALSE(m.visible("load_export_by_days_years_tb"));
}

// "Select TDO file for acc/mag offsets" fills the panel from a time/date/offsets file: the time
// and white-line sample and date of line 2, the offsets of line 3. A file that stops before line 8
// is named and changes nothing.
TEST(ByDaysControls, TheTdoFileFillsThePanelAndADamagedOneChangesNothing) {
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWA;
    o.data_units = 40;
    o.keep_truth = false;
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    TempDir dir;
    const std::string path = dir.file("seal" + fx.extension);
    fx.write(path);
    TestBench b;
    Workbench& wb = b.wb;
    ControlModel& m = wb.controls;
    b.fakes.files.choices.push_back({true, path, 1});
    wb.input.select_data_file_selection = 2;
    select_data_file_actual(wb);
    b.fakes.files.choices.push_back({true, dir.path().string(), 0});
    set_working_directory_button_Click(wb);
    ASSERT_TRUE(m.enabled("load_export_by_days_button"));
    m.table().at("load_export_by_days_button").on_click(wb);

    const std::string head = "3, 7, 2016\r\n";
    const std::string rest =
        "0.125, -0.05, 0, 120, -40, 7, 1, 2, 3, 409, -205, 7, 1024, -512, 0\r\n0, 0, 0\r\n0, 0, 0\r\n0, 0, 0, 0\r\n3600\r\n"
        "0, 0, 0, 0\r\n";
    const std::string good = dir.file("good.tdo"), damaged = dir.file("damaged.tdo");
    std::ofstream(good, std::ios::binary) << head << "0, 9, 5, 30, 12000, 4, 8, 2016\r\n" << rest;
    std::ofstream(damaged, std::ios::binary) << head << "0, 11, 0, 0, 500, 1, 1, 2020\r\n0, 0, 0\r\n";

    b.fakes.files.choices.push_back({true, good, 0});
    m.table().at("load_export_select_tdo_button").on_click(wb);
    const std::map<std::string, std::string> want = {
        {"load_export_by_days_tdo_tb", good},          {"load_export_by_days_hours_tb", "9"},
        {"load_export_by_days_minutes_tb", "5"},       {"load_export_by_days_seconds_tb", "30"},
        {"load_export_by_days_event_start_tb", "12000"}, {"load_export_by_days_days_tb", "4"},
        {"load_export_by_days_months_tb", "8"},        {"load_export_by_days_years_tb", "2016"},
        {"acc_cor_x", "0.125"},                        {"acc_cor_y", "-0.05"},
        {"geomag_offset_x_tb", "120"},                 {"geomag_offset_y_tb", "-40"},
        {"geomag_offset_z_tb", "7"},                   {"geomag_spd_offset_z_tb", "3"},
        // The fly-wire boxes end with sensor 2's offsets (counts / 4096, in g), not applied.
        {"fly_accel_offset_x", "0.25"},                {"fly_accel_offset_y", "-0.125"},
        {"fly_accel_offset_z", "0"},
    };
    for (const auto& [box, text] : want) EXPECT_EQ(m.text(box), text) << box;
    EXPECT_TRUE(m.checked("load_export_by_days_event_time_offset_cb")) << "mode 0 adds the time values";
    EXPECT_EQ(m.value("accx_offset_slider"), 375);
    EXPECT_EQ(wb.derived.magxoff, 120.0f);
    EXPECT_EQ(m.selected("fly_accel_offset_select"), 1);
    EXPECT_EQ(m.value("fly_accx_offset_slider"), 25) << "the fly-wire offsets are not applied";

    b.fakes.files.choices.push_back({true, damaged, 0});
    m.table().at("load_export_select_tdo_button").on_click(wb);
    EXPECT_NE(b.fakes.prompts.last_text().find(damaged), std::string::npos) << b.fakes.prompts.last_text();
    for (const auto& [box, text] : want) EXPECT_EQ(m.text(box), text) << box << " after the damaged file";
}

// The split rule places day k in split 2k + 1 right after the earlier days; the batch asks for
// the days in turn and the run ends after the last one without asking for another split.
TEST(ByDaysRun, SplitsFollowTheDayTableAndTheRunEndsAfterTheLastDay) {
    TestBench b;
    Workbench& wb = b.wb;
    DaySegments seg;
    seg.samples_per_day = {60, 86400, 70};
    seg.days_found = 3;
    seg.max_events_in_one_day = 86400;
    fill_day_table(wb.by_days, seg);
    EXPECT_EQ(wb.by_days.load_and_split_by_day_max_events_array.size(), 500u);
    EXPECT_EQ(wb.by_days.load_and_split_by_day_length_array[1], 0);
    wb.controls.set_text("textBox4", "86530");
    wb.by_days.load_pending = true;
    by_days_or_default_split_geometry(wb);
    const SplitState& sp = wb.split;
    EXPECT_EQ(sp.max_halves, 5);
    EXPECT_EQ(sp.initial_events_per_file, 86400);
    EXPECT_EQ(wb.controls.text("xfiles"), "3");
    const std::int64_t starts[] = {0, 0, 60, 60, 86460};
    const std::int64_t lengths[] = {60, 60, 86400, 86400, 70};
    for (int s = 1; s <= 5; ++s) {
        EXPECT_EQ(split_start(sp, s), starts[s - 1]) << s;
        EXPECT_EQ(split_length(sp, s), lengths[s - 1]) << s;
    }

    wb.exporting.load_and_split_by_day_max_events = true;
    EXPECT_TRUE(by_days_before_next_split(wb, 3));
    EXPECT_EQ(wb.controls.text("eventsperfile"), "86400");
    EXPECT_TRUE(by_days_before_next_split(wb, 5));
    EXPECT_EQ(wb.controls.text("eventsperfile"), "70");
    EXPECT_FALSE(by_days_before_next_split(wb, 7));  // the day after the last one
    EXPECT_FALSE(wb.exporting.load_and_split_by_day_max_events);
    EXPECT_TRUE(by_days_before_next_split(wb, 7));  // outside a by-days run nothing is held back

    // The next ordinary load forgets the day table.
    wb.controls.set_text("eventsperfile", "1000");
    by_days_or_default_split_geometry(wb);
    EXPECT_TRUE(wb.split.day_sample_counts.empty());
    EXPECT_EQ(split_start(wb.split, 3), 1000);
}

TEST(ByDaysRun, BlockLayoutsNoteTheSamplesToTheNextBlockBoundary) {
    struct Case {
        int block;
        std::vector<std::int64_t> days, skips;  // skips: entries 1 .. days of the length table
    };
    const Case cases[] = {
        {54, {60, 86400, 70}, {48, 48, 0}},
        {0, {60, 86400, 70}, {0, 0, 0}},
        {43, {43, 86, 5}, {0, 0, 0}},
        {38, {1, 1, 1}, {37, 36, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        ByDaysState st;
        DaySegments seg;
        seg.samples_per_day = c.days;
        fill_day_table(st, seg, c.block);
        EXPECT_EQ(st.load_and_split_by_day_length_array[0], 0);
        for (std::size_t k = 0; k < c.skips.size(); ++k) EXPECT_EQ(st.load_and_split_by_day_length_array[k + 1], c.skips[k]) << k;
    }
    LayoutFlags f;
    EXPECT_EQ(day_block_samples(f), 0);
    f.calc_mini_pressure_on_load = true;
    EXPECT_EQ(day_block_samples(f), 54);
    f = {};
    f.graphene_bendy_sensor = true;
    EXPECT_EQ(day_block_samples(f), 52);
}

// ---- The whole run -----------------------------------------------------------------------

std::vector<std::string> lines_of(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> cells_of(const std::string& line) {
    std::vector<std::string> out;
    std::string cell;
    std::istringstream s(line);
    while (std::getline(s, cell, '\t')) out.push_back(cell);
    return out;
}


std::int64_t count_lines(const std::vector<std::string>& lines, const std::string& start) {
    std::int64_t n = 0;
    for (const std::string& l : lines) n += l.rfind(start, 0) == 0 ? 1 : 0;
    return n;
}

// A record-layout logger file at one sample a second from 23:59:00 on day 1 over three midnights:
// the user names the first sample 28/02/2016 23:59:00, so the days are 28/02 (60 samples), 29/02
// and 01/03 (86,400 each) and 02/03 (the rest).
TEST(ExportByDays, OneFilePerCalendarDayEachHoldingExactlyThatDay) {
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::Record;
    o.letters = "A";
    o.rate_code = "40";
    o.record_code = "000";
    o.rate_hz = 1;
    o.start = {1, 23, 59, 0};
    const std::int64_t last_day = 90;
    o.data_units = static_cast<int>(60 + 2 * 86400 + last_day);
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    TempDir in_dir, out_dir;
    const std::string path = in_dir.file("logger.txt");
    fx.write(path);

    TestBench b;
    Workbench& wb = b.wb;
    ControlModel& m = wb.controls;
    b.fakes.files.choices.push_back({true, path, 1});
    wb.input.select_data_file_selection = 2;
    select_data_file_actual(wb);
    ASSERT_EQ(m.text("textBox4"), std::to_string(o.data_units));
    // Setting the working folder offers "Load/export by days" for a logger file.
    b.fakes.files.choices.push_back({true, out_dir.path().string(), 0});
    set_working_directory_button_Click(wb);
    ASSERT_TRUE(m.enabled("load_export_by_days_button"));
    choose_day_columns(m, out_dir.path().string());

    m.table().at("load_export_by_days_button").on_click(wb);
    type_day_start(m, "23", "59", "0", "28", "2", "2016", "0");
    m.table().at("load_export_by_days_go_button").on_click(wb);
    EXPECT_FALSE(m.enabled("load_export_by_days_button"));  // the file is under analysis now
    EXPECT_FALSE(m.visible("load_export_by_days_groupbox"));
    run_pipeline(wb, 100000);

    EXPECT_EQ(m.text("year_offset"), "2016");
    EXPECT_EQ(m.text("day_offset"), "28");
    const std::vector<std::int64_t> days = {60, 86400, 86400, last_day};
    EXPECT_EQ(wb.split.day_sample_counts, days);
    EXPECT_EQ(wb.by_days.how_many_splits, 4);
    // Records are sought one by one: no block remainder between the days.
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(wb.by_days.load_and_split_by_day_length_array[k], 0) << k;
    // The run ended after the last day: no further split was loaded and nothing more exported.
    EXPECT_FALSE(wb.requests.load_and_save_all_data);
    EXPECT_FALSE(wb.exporting.load_and_split_by_day_max_events);
    EXPECT_EQ(wb.split.split_loaded_tb_value, 7);
    EXPECT_EQ(count_lines(b.fakes.console.lines, " New split loaded"), 4);
    EXPECT_EQ(b.fakes.prompts.last_text(), "All done!");

    struct Want {
        const char* date_in_name;
        const char* date_cell;
        std::int64_t first_sample;
        const char* first_time;
    };
    const Want want[] = {{"28_2_2016", "28/02/2016", 0, "23:59:00"},
                         {"29_2_2016", "29/02/2016", 60, "00:00:00"},
                         {"1_3_2016", "01/03/2016", 60 + 86400, "00:00:00"},
                         {"2_3_2016", "02/03/2016", 60 + 2 * 86400, "00:00:00"}};
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(out_dir.path())) ++files;
    EXPECT_EQ(files, 4u);
    for (std::size_t d = 0; d < 4; ++d) {
        SCOPED_TRACE(want[d].date_in_name);
        std::filesystem::path file;
        for (const auto& e : std::filesystem::directory_iterator(out_dir.path()))
            if (e.path().filename().string().find(std::string("Dated_") + want[d].date_in_name + "_Suffix_") !=
                std::string::npos)
                file = e.path();
        ASSERT_FALSE(file.empty());
        const std::vector<std::string> lines = lines_of(file);
        ASSERT_EQ(static_cast<std::int64_t>(lines.size()), days[d] + 1);  // a header line, then the day
        for (std::int64_t r = 0; r < days[d]; ++r) {
            const std::vector<std::string> cells = cells_of(lines[static_cast<std::size_t>(r + 1)]);
            ASSERT_GE(cells.size(), 3u);
            ASSERT_EQ(cells[0], std::to_string(want[d].first_sample + r + 1)) << "row " << r;
            ASSERT_EQ(cells[1], want[d].date_cell) << "row " << r;
        }
        EXPECT_EQ(cells_of(lines[1])[2], want[d].first_time);
        if (d < 3) {
            EXPECT_EQ(cells_of(lines.back())[2], "23:59:59");
        }
    }
}

// A layout of 54-sample sectors: day 2 starts 50 samples into the first sector, and its file
// starts exactly there (not at the next sector boundary) and holds the whole day.
TEST(ExportByDays, SectorLayoutDaysStartInsideASector) {
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWL;
    o.rate_hz = 1;
    o.start = {1, 23, 59, 10};
    o.data_units = 4;  // 216 samples: 50 on day 1, 166 on day 2
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    TempDir in_dir, out_dir;
    const std::string path = in_dir.file("logger.txt");
    fx.write(path);
    TestBench b;
    Workbench& wb = b.wb;
    ControlModel& m = wb.controls;
    b.fakes.files.choices.push_back({true, path, 1});
    wb.input.select_data_file_selection = 2;
    select_data_file_actual(wb);
    ASSERT_EQ(m.text("textBox4"), std::to_string(fx.header_samples));
    choose_day_columns(m, out_dir.path().string());
    m.set_text("load_export_by_days_hours_tb", "23");
    m.set_text("load_export_by_days_minutes_tb", "59");
    m.set_text("load_export_by_days_seconds_tb", "10");
    m.set_text("load_export_by_days_event_start_tb", "0");
    load_export_by_days_go_button_Click(wb);
    run_pipeline(wb, 10000);
    const std::int64_t samples = fx.header_samples;
    ASSERT_EQ(wb.split.day_sample_counts, (std::vector<std::int64_t>{50, samples - 50}));
    // The day table notes the 4 samples from the end of day 1 to the next sector boundary; the
    // last day is followed by nothing.
    EXPECT_EQ(wb.by_days.load_and_split_by_day_length_array[1], 4);
    EXPECT_EQ(wb.by_days.load_and_split_by_day_length_array[2], 0);
    std::filesystem::path day2;
    for (const auto& e : std::filesystem::directory_iterator(out_dir.path()))
        if (e.path().filename().string().find("Dated_2_1_2016") != std::string::npos) day2 = e.path();
    ASSERT_FALSE(day2.empty());
    const std::vector<std::string> lines = lines_of(day2);
    ASSERT_EQ(static_cast<std::int64_t>(lines.size()), samples - 50 + 1);
    EXPECT_EQ(cells_of(lines[1]), (std::vector<std::string>{"51", "02/01/2016", "00:00:00"}));
    EXPECT_EQ(cells_of(lines.back())[0], std::to_string(samples));
}

// Marks made on one day are still there after a visit to another day.
TEST(ExportByDays, MarksOfADaySurviveAVisitToAnotherDay) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    const std::int64_t n = 3700;  // from 23:00:00: 3600 samples on day 1, 100 on day 2
    write_synthetic_stream(dir.file("s.bin"), n);
    prepare_synthetic_load(wb, dir.file("s.bin"), n, 1, 23);
    wb.controls.set_text("load_export_by_days_hours_tb", "23");
    wb.controls.set_text("load_export_by_days_event_start_tb", "0");
    load_export_by_days_go_button_Click(wb);
    // Browse the days by hand instead of exporting them.
    wb.requests.load_and_save_all_data = false;
    wb.exporting.load_and_split_by_day_max_events = false;
    ASSERT_EQ(wb.split.day_sample_counts, (std::vector<std::int64_t>{3600, 100}));
    auto go_to = [&wb](int s) {
        wb.requests.selecting_data_split_value = s;
        wb.requests.load_new_data = true;
        run_pipeline(wb, 100);
        ASSERT_EQ(wb.split.split_loaded_tb_value, s);
    };
    go_to(3);
    ASSERT_EQ(wb.store.target_events, 100);
    wb.store.at(87, 7) = 5;
    go_to(1);
    EXPECT_EQ(wb.store.marked_events_global[3600 + 7], 5);
    EXPECT_EQ(wb.store.at(87, 7), 0);
    wb.store.at(87, 9) = 3;
    go_to(3);
    EXPECT_EQ(wb.store.at(87, 7), 5);
    EXPECT_EQ(wb.store.marked_events_global[9], 3);
    go_to(1);
    EXPECT_EQ(wb.store.at(87, 9), 3);
}

// Days beyond the 499th are not loaded, and the user is told so.
TEST(ExportByDays, MoreThan499DaysSaySoAndLoadTheFirst499) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    const std::int64_t n = 1200;
    write_synthetic_stream(dir.file("s.bin"), n);
    prepare_synthetic_load(wb, dir.file("s.bin"), n, 1);
    // Every second sample starts a new day: the hour falls from 23 to 0.
    DayCounterInfo& p = wb.store.day_counter_info();
    for (std::int64_t i = 0; i < n; ++i) p.hour[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 2 == 0 ? 23 : 0);
    wb.controls.set_text("load_export_by_days_event_start_tb", "0");
    wb.controls.set_text("load_export_by_days_hours_tb", "23");
    load_export_by_days_go_button_Click(wb);
    bool told = false;
    for (const auto& s : b.fakes.prompts.shown)
        told = told || s.text == "The file spans 601 days; only the first 499 days are loaded and exported.";
    EXPECT_TRUE(told);
    EXPECT_EQ(wb.by_days.how_many_splits, 499);
    EXPECT_EQ(wb.split.max_halves, 2 * 499 - 1);
    EXPECT_EQ(wb.split.day_sample_counts.size(), 499u);
    EXPECT_EQ(wb.store.target_events, 1);  // day 1: sample 0 alone
}

TEST(ExportByDays, AStartSamplePastTheFileStartsNothing) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    write_synthetic_stream(dir.file("s.bin"), 100);
    prepare_synthetic_load(wb, dir.file("s.bin"), 100, 1);
    wb.controls.set_text("load_export_by_days_event_start_tb", "146000");
    load_export_by_days_go_button_Click(wb);
    EXPECT_EQ(b.fakes.prompts.last_text(),
              "The start Datapoint lies past the end of the file, which holds 100 Datapoints.");
    EXPECT_FALSE(wb.requests.load_and_save_all_data);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Waiting);
}

TEST(ExportByDays, AFileThatCannotBeOpenedLeavesNoRunBehind) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    prepare_synthetic_load(wb, dir.file("gone.bin"), 100, 1);  // the file itself is never written
    wb.controls.set_text("load_export_by_days_event_start_tb", "0");
    load_export_by_days_go_button_Click(wb);
    EXPECT_EQ(b.fakes.prompts.last_text(), "Unable to open file");
    EXPECT_FALSE(wb.requests.load_and_save_all_data);
    EXPECT_FALSE(wb.exporting.load_and_split_by_day_max_events);
    EXPECT_FALSE(wb.by_days.load_pending);
}

// "Stop export" or "Cancel" pressed while a date pass runs: the pass ends at its next report,
// nothing is loaded or written, the user is told at which pass, and the by-days button waits
// for the file to be chosen again (the clock planes are part-way through the pass).
TEST(ExportByDays, AStopWhileDatingWritesNothingAndSaysWhere) {
    struct Case {
        const char* pass;
        const char* button;
    };
    const Case cases[] = {{"Dating the samples", "stop_export_button"},
                          {"Calendar", "cancel_long_step_button"},
                          {"Finding the days", "stop_export_button"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.pass) + " / " + k.button);
        TestBench b;
        TempDir dir, out_dir;
        Workbench& wb = b.wb;
        ControlModel& m = wb.controls;
        const std::int64_t n = 3700;
        write_synthetic_stream(dir.file("s.bin"), n);
        prepare_synthetic_load(wb, dir.file("s.bin"), n, 1, 23);
        choose_day_columns(m, out_dir.path().string());
        m.set_text("load_export_by_days_hours_tb", "23");
        m.set_text("load_export_by_days_event_start_tb", "0");
        m.set_enabled("load_export_by_days_button", true);
        m.table().at("load_export_by_days_button").on_click(wb);
        const int caption = m.index_of("split_load_progress_bar_tb");
        bool pressed = false, stop_usable = false;
        m.observer = [&](int i) {
            // The bar names the chosen pass: the user presses the button.
            if (i == caption && m.text("split_load_progress_bar_tb") == k.pass && !pressed) {
                pressed = true;
                stop_usable = m.visible(k.button) && m.enabled(k.button);
                m.table().at(k.button).on_click(wb);
            }
        };
        m.table().at("load_export_by_days_go_button").on_click(wb);
        m.observer = nullptr;
        ASSERT_TRUE(pressed);
        EXPECT_TRUE(stop_usable);
        EXPECT_EQ(b.fakes.prompts.last_text(), std::string("Export by days stopped at \"") + k.pass +
                                                   "\": no file was written. To split the file by days, choose it "
                                                   "again with \"Load new file\".");
        EXPECT_EQ(wb.loop.phase, LoopPhase::Waiting);
        EXPECT_FALSE(wb.loop.load_requested);
        EXPECT_FALSE(wb.requests.load_and_save_all_data);
        EXPECT_FALSE(wb.exporting.load_and_split_by_day_max_events);
        EXPECT_FALSE(wb.by_days.load_pending);
        EXPECT_FALSE(wb.time.date_has_been_set);
        EXPECT_FALSE(m.enabled("load_export_by_days_button"));
        EXPECT_FALSE(m.visible("split_load_progress_bar"));
        EXPECT_FALSE(m.visible("stop_export_button"));
        EXPECT_FALSE(m.enabled("cancel_long_step_button"));
        EXPECT_TRUE(b.fakes.tray.balloons.empty());
        run_pipeline(wb, 1000);
        EXPECT_TRUE(std::filesystem::is_empty(out_dir.path()));
    }
}

// "Stop export" pressed after the first day's file: the run ends there, the message names the
// one file written, no other file is there and later saves are no longer named by the day.
TEST(ExportByDays, AStopDuringTheRunKeepsTheDaysWrittenAndSaysSo) {
    TestBench b;
    TempDir dir, out_dir;
    Workbench& wb = b.wb;
    ControlModel& m = wb.controls;
    const std::int64_t n = 3600 + 86400 + 100;  // from 23:00:00: three days
    write_synthetic_stream(dir.file("s.bin"), n);
    prepare_synthetic_load(wb, dir.file("s.bin"), n, 1, 23);
    choose_day_columns(m, out_dir.path().string());
    m.set_text("load_export_by_days_hours_tb", "23");
    m.set_text("load_export_by_days_event_start_tb", "0");
    int steps = 0;
    wb.loop.hooks.batch_step = [&steps](Workbench& w) {
        load_and_save_all_data_function(w);
        if (++steps == 1) w.controls.table().at("stop_export_button").on_click(w);
    };
    m.set_enabled("load_export_by_days_button", true);
    m.table().at("load_export_by_days_button").on_click(wb);
    m.table().at("load_export_by_days_go_button").on_click(wb);
    ASSERT_EQ(wb.split.day_sample_counts, (std::vector<std::int64_t>{3600, 86400, 100}));
    run_pipeline(wb, 100000);
    EXPECT_EQ(b.fakes.prompts.last_text(), "Export stopped: 1 file written (split 1).");
    EXPECT_FALSE(wb.requests.load_and_save_all_data);
    EXPECT_FALSE(wb.exporting.load_and_split_by_day_max_events);
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(out_dir.path())) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(static_cast<std::int64_t>(lines_of(files[0]).size()), 3600 + 1);
    // Only the written file was announced.
    for (const auto& balloon : b.fakes.tray.balloons) EXPECT_EQ(std::filesystem::path(balloon.path), files[0]);
}

}  // namespace
}  // namespace vekt::testing
