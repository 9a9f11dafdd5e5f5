// Bookmark multisessions the user's way: bookmarks imported through the bookmark dialog, the
// "What to save" choices and statistics boxes ticked, "Initialise BM multisession (text/column)",
// "Save bookmarks in range to multisession" (a batch over the splits of the file), "Stop BM
// multisession"; the summary and master tables are then read back and every row is checked
// against statistics computed here from the channels of the bookmark's split.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "annotate/bookmark_support.h"
#include "app/common/workbench.h"
#include "export/save_choices.h"
#include "export/bookmark_tables.h"
#include "fixtures/example_recording.h"
#include "fixtures/file_kind_writers.h"

namespace vekt::testing {
namespace {

using fixtures::FixtureLayout;

// Gives NaN for text that does not parse, since from_chars then leaves v as it was; a comparison
// with NaN fails, so an empty or wordy cell cannot pass as 0. Only the leading number is read, and
// text after it is ignored.
double number(const std::string& s) {
    double v = std::nan("");
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// The tolerance is relative for values above 1 in size and a flat 1e-5 below that: a wanted 250
// may be off by 0.0025, a wanted 0.02 by 0.00001. The floor keeps a wanted 0 from demanding an
// exact match.
void expect_close(const std::string& cell, double want, const std::string& what) {
    EXPECT_NEAR(number(cell), want, 1e-5 * std::max(1.0, std::abs(want))) << what << ": " << cell;
}

// Statistics of channel c / k over split samples a..b, as the summary table defines them.
struct Expected {
    // The extremes start far outside the data, so the first sample replaces both of them.
    double max = -1e300, min = 1e300, mean = 0, median = 0, sd = 0;
};
// Both ends count, so a == b gives the statistics of one sample. The range must hold at least one
// sample, because the mean divides by the count and the median indexes into the values.
Expected expected(const ChannelStore& st, int c, std::int64_t a, std::int64_t b, double k) {
    Expected e;
    std::vector<double> v;
    for (std::int64_t i = a; i <= b; ++i) v.push_back(st.at(c, i) / k);
    double sum = 0;
    for (double x : v) sum += x, e.max = std::max(e.max, x), e.min = std::min(e.min, x);
    e.mean = sum / static_cast<double>(v.size());
    double ss = 0;
    for (double x : v) ss += (x - e.mean) * (x - e.mean);
    // Divides by n, not n - 1, so a single sample has a deviation of 0 rather than an undefined
    // one.
    e.sd = std::sqrt(ss / static_cast<double>(v.size()));
    std::sort(v.begin(), v.end());
    // For an even count this is the upper of the two middle values, not their average: of four
    // sorted values it takes the third.
    e.median = v[v.size() / 2];
    return e;
}

// Clears each box listed by save_choices() before ticking the wanted ones, so neither defaults nor
// earlier choices add columns. Boxes outside that list keep their state, which is why the
// statistics boxes are set separately.
void choose_only(ControlModel& c, const std::vector<const char*>& boxes) {
    for (const SaveChoice& ch : save_choices()) c.set_checked(ch.box, false);
    for (const char* b : boxes) c.set_checked(b, true);
}

// Only ticks boxes and clears none, so a statistic that was already on stays on.
void tick_statistics(ControlModel& c) {
    for (const char* b : {"bookmarks_header_paramaters_max_cb", "bookmarks_header_paramaters_min_cb",
                          "bookmarks_header_paramaters_mean_cb", "bookmarks_header_paramaters_median_cb",
                          "bookmarks_header_paramaters_stdev_cb", "bookmarks_header_paramaters_range_cb"})
        c.set_checked(b, true);
}

// The title must equal a whole cell, upper and lower case included, and the first match wins. The
// position also serves for data rows, because the callers first check that a row has as many cells
// as its title line.
std::size_t column(const std::vector<std::string>& titles, const std::string& title) {
    const auto at = std::find(titles.begin(), titles.end(), title);
    EXPECT_NE(at, titles.end()) << "no column " << title;
    return static_cast<std::size_t>(at - titles.begin());
}

// A batch needs several pipeline runs, and the request flag stays set while there is more to do. A
// failed ASSERT here leaves only this helper, not the test that called it.
void run_batch(Workbench& wb) {
    run_pipeline(wb, 5);
    // The limit of 60 passes turns a batch that never clears its request into a test failure
    // instead of an endless loop.
    for (int pass = 0; pass < 60 && wb.requests.load_and_save_all_data; ++pass) run_pipeline(wb, 5);
    ASSERT_FALSE(wb.requests.load_and_save_all_data) << "the run did not end";
}

TEST(BookmarkMultisession, SummaryAndMasterRowsOfEveryBookmarkEqualItsSamplesAcrossSplits) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    ControlModel& c = wb.controls;
    const fixtures::LoggerFixture fx = logger_file(FixtureLayout::SWL, 40);
    ASSERT_TRUE(load_logger(b, dir, fx, "400"));
    const std::int64_t S = wb.split.initial_events_per_file;
    const std::int64_t T = wb.split.total_events;
    // The bouts use offsets up to 2 * S + 40 and also count back 30 from T; four splits' worth of
    // events keeps the last bout well clear of the others.
    ASSERT_GE(T, 4 * S);
    // The second bout lies across split windows and cannot be exported; the others can.
    const std::vector<std::array<std::int64_t, 3>> bouts = {
        {10, 60, 0}, {S - 11, 2 * S - 1, 1}, {2 * S + 5, 2 * S + 25, 2}, {2 * S + 40, 2 * S + 40, 0}, {T - 30, T - 1, 1}};
    // Each bout is {first sample, last sample, category index}, counted from 0 with both ends
    // included: {10, 60, 0} is 51 samples of Rest. The second runs for S + 11 samples, more than
    // initial_events_per_file.
    import_bouts(b, dir, bouts, {"Rest", "Walk", "Dive"});
    ASSERT_EQ(wb.bookmarks.table.size(), bouts.size());

    c.set_text("textBox3", dir.path().string());
    c.set_text("split_filename", "bm");
    // This number ends up in the table names, so the files read back below end in _1. The start
    // then moves the box on to 2 while the open tables keep 1.
    c.set_text("split_counter", "1");
    choose_only(c, {"save_counter", "save_total_event_number", "save_local_event_number", "save_pressure",
                    "save_vedba", "save_pitch"});
    tick_statistics(c);
    // Left unticked so that the master table is written beside the summary.
    c.set_checked("bookmark_export_summaries_to_multisession_header_cb", false);
    // The range counts bookmarks from 1 and includes its end. It takes in bookmark 2 on purpose,
    // so the run has to pass over it and carry on.
    c.set_text("bookmark_export_start", "1");
    c.set_text("bookmark_export_stop", std::to_string(bouts.size()));

    press(wb, "bookmark_initialise_multisession_button");
    EXPECT_EQ(c.text("bookmark_initialise_multisession_button"), "Stop BM multisession");
    EXPECT_EQ(c.text("split_counter"), "2");
    EXPECT_FALSE(c.enabled("save_vedba")) << "the choices are locked while the tables are open";
    press(wb, "bookmark_multisession_save_button");
    run_batch(wb);
    // Read before the stop is pressed, so that a message shown by the stop could not take the
    // place of the run's own.
    const std::string said = b.fakes.prompts.last_text();
    press(wb, "bookmark_initialise_multisession_button");
    EXPECT_EQ(c.text("bookmark_initialise_multisession_button"), "Initialise BM multisession");
    EXPECT_FALSE(c.enabled("bookmark_multisession_save_button"));
    EXPECT_TRUE(c.enabled("save_vedba"));

    const auto summary = crlf_lines(dir.path() / "bm_bookmark_multi_header_1.txt");
    const auto master = crlf_lines(dir.path() / "bm_bookmark_multi_master_1.txt");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bm_bookmark_multi_header_1.txt.part"));
    // Positions in bouts, counted from 0, without the second bout. The skipped bookmark leaves a
    // gap in the numbers: the second summary row must say bookmark 3, not 2.
    const std::vector<std::size_t> exported = {0, 2, 3, 4};
    ASSERT_EQ(summary.size(), 1 + exported.size());
    // The run's closing words say what it wrote: a summary row per bookmark, a master row per
    // sample of each.
    std::int64_t samples = 0;
    // Comes to 51 + 21 + 1 + 30 = 103 samples whatever the split size, so the master table has 104
    // lines with its titles.
    for (std::size_t r : exported) samples += bouts[r][1] - bouts[r][0] + 1;
    EXPECT_EQ(static_cast<std::int64_t>(master.size()), 1 + samples);
    EXPECT_EQ(said, "4 bookmarks added to the bookmark multisession tables: 4 rows in bm_bookmark_multi_header_1.txt and " +
                        std::to_string(samples) + " rows in bm_bookmark_multi_master_1.txt.");
    const std::vector<std::string> titles = tab_cells(summary[0]);
    // The pressure columns carry the text held by the shell, so their stem is taken from there
    // instead of being spelled out.
    const std::string ps = wb.shell.pressure_string;

    // Master rows: one per sample of each exported bookmark, in bookmark order.
    const std::vector<std::string> mtitles = tab_cells(master.at(0));
    const std::vector<std::string> want_mtitles = {"Counter", "Total Event no.", "Event no.", "Category",
                                                   "Bookmark number"};
    // Only the leading titles are compared by position; the channel columns after them are looked
    // up by title.
    ASSERT_GE(mtitles.size(), want_mtitles.size());
    EXPECT_TRUE(std::equal(want_mtitles.begin(), want_mtitles.end(), mtitles.begin())) << master[0];
    std::size_t master_row = 1;

    const std::vector<std::string> category_names = {"Rest", "Walk", "Dive"};
    // Counts master rows from 0 without the title line and runs on from one bookmark to the next.
    // The summary's Pointer is its value at a bookmark's first sample: 0, 51, 72 and 73 for the
    // four rows.
    std::int64_t pointer = 0;
    int moving = 0;  // bookmarks whose VeDBA is not all zero
    for (std::size_t r = 0; r < exported.size(); ++r) {
        const auto& bout = bouts[exported[r]];
        SCOPED_TRACE("bookmark " + std::to_string(exported[r] + 1));
        const std::vector<std::string> row = tab_cells(summary[r + 1]);
        ASSERT_EQ(row.size(), titles.size());
        // The split is taken from the row itself; if the row named the wrong one, the bounds
        // checks below or the comparison of samples would fail.
        const int split = std::stoi(row[column(titles, "Split no.")]);
        // Must come before any channel is read: the store holds one split at a time, and the
        // expected values have to come from the split this bookmark was exported from.
        switch_split(wb, split);
        const std::int64_t first = split_start(wb.split, split);
        // Bouts count samples over the whole recording and the store counts from the split's
        // start, so the start is taken off. The two checks that follow make sure the whole
        // bookmark lies inside the loaded split.
        const std::int64_t a = bout[0] - first, e = bout[1] - first;
        ASSERT_GE(a, 0);
        ASSERT_LT(e, wb.store.target_events);
        const ChannelStore& st = wb.store;
        EXPECT_EQ(row[column(titles, "Bookmark number")], std::to_string(exported[r] + 1));
        EXPECT_EQ(row[column(titles, "Category")], category_names[static_cast<std::size_t>(bout[2])]);
        EXPECT_EQ(row[column(titles, "Pointer")], std::to_string(pointer));
        // The tables count events from 1 and the code from 0: the bout starting at sample 10 is
        // written as Total Event start 11.
        EXPECT_EQ(row[column(titles, "Total Event start")], std::to_string(bout[0] + 1));
        EXPECT_EQ(row[column(titles, "Event start")], std::to_string(a + 1));
        EXPECT_EQ(row[column(titles, "Number events")], std::to_string(e - a + 1));
        // The range is last minus first, one less than the number of events: samples 10 to 60 are
        // 51 events with a range of 50.
        EXPECT_EQ(row[column(titles, "Bookmark Range")], std::to_string(e - a));
        // Hours, minutes and seconds are written without leading zeros, so five past nine reads
        // 9:5:0.
        EXPECT_EQ(row[column(titles, "Time(hh:mm:ss)")],
                  std::to_string(st.at(12, a)) + ":" + std::to_string(st.at(11, a)) + ":" + std::to_string(st.at(10, a)));
        struct Group {
            std::string stem;
            int channel;
            double divisor;
        };
        // The divisor turns the stored integers into the units of the table; a raw VeDBA of 4096
        // is 1. The roll columns are expected although only save_pitch is ticked, because that one
        // choice brings both angles.
        const Group groups[] = {{"VeDBA", 9, 4096}, {"Pitch Angle", 140, 500}, {"Roll Smooth Angle", 68, 500}, {ps, 7, 100000}};
        for (const Group& g : groups) {
            const Expected x = expected(st, g.channel, a, e, g.divisor);
            expect_close(row[column(titles, g.stem + " Max")], x.max, g.stem + " Max");
            expect_close(row[column(titles, g.stem + " Min")], x.min, g.stem + " Min");
            expect_close(row[column(titles, g.stem + " Mean")], x.mean, g.stem + " Mean");
            expect_close(row[column(titles, g.stem + " Median")], x.median, g.stem + " Median");
            expect_close(row[column(titles, g.stem + " Std Dev")], x.sd, g.stem + " Std Dev");
            // No box for the variance is ticked in tick_statistics, yet the column is expected; it
            // must be the square of the same n-based deviation.
            expect_close(row[column(titles, g.stem + " Variance")], x.sd * x.sd, g.stem + " Variance");
        }
        if (expected(st, 9, a, e, 4096).max > 0.0) ++moving;
        // Altitude is stored in hundredths, hence the divisor of 100.
        const double alt_min = expected(st, 33, a, e, 100).min, alt_max = expected(st, 33, a, e, 100).max;
        expect_close(row[column(titles, "Delta max/min altitude")], alt_max - alt_min, "Delta max/min altitude");

        // The sample, the master line and the pointer advance together, and the last two are not
        // reset between bookmarks. One missing or extra master row therefore shifts all that
        // follow and is caught at once.
        for (std::int64_t i = a; i <= e; ++i, ++master_row, ++pointer) {
            ASSERT_LT(master_row, master.size());
            const std::vector<std::string> m = tab_cells(master[master_row]);
            ASSERT_EQ(m.size(), mtitles.size());
            ASSERT_EQ(m[0], std::to_string(pointer));
            // The total event number counts over the whole recording and the next cell within the
            // split, so the two differ by the split's first sample.
            ASSERT_EQ(m[1], std::to_string(first + i + 1));
            ASSERT_EQ(m[2], std::to_string(i + 1));
            ASSERT_EQ(m[3], category_names[static_cast<std::size_t>(bout[2])]);
            ASSERT_EQ(m[4], std::to_string(exported[r] + 1));
            expect_close(m[column(mtitles, "VeDBA")], st.at(9, i) / 4096.0, "master VeDBA");
            // The master table writes "Pitch angle" where the summary writes "Pitch Angle", and
            // the lookup is exact.
            expect_close(m[column(mtitles, "Pitch angle")], st.at(140, i) / 500.0, "master pitch");
        }
    }
    // Ends one past the last line only if the master table holds nothing beyond the samples just
    // checked.
    EXPECT_EQ(master_row, master.size());
    EXPECT_GT(moving, 0) << "the statistics were compared on data that moves";
}

// The example recording (one split) with one bookmark made between the white lines, the tables
// named "ex" in a fresh folder.
struct OneSplitSession : ::testing::Test {
    // Declared first and so destroyed last, after the bench that writes into it.
    TempDir dir;
    TestBench b;
    // These references point into b, so they have to be declared after it.
    Workbench& wb = b.wb;
    ControlModel& c = wb.controls;
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests can rely on a loaded
    // recording.
    void SetUp() override {
        ASSERT_TRUE(load_example_recording(b));
        c.set_text("textBox3", dir.path().string());
        c.set_text("split_filename", "ex");
        choose_only(c, {"save_counter", "save_vedba", "save_pitch"});
        c.set_checked("bookmarks_header_paramaters_max_cb", true);
        c.set_checked("bookmarks_header_paramaters_mean_cb", true);
    }
    // Tests read start and stop back from the bookmark table instead of assuming that they equal
    // the two arguments.
    void bookmark(int left, int right) {
        set_white_lines(wb, left, right);
        press(wb, "bookmark_add_button");
    }
    // The 0 is the value of split_counter when a session starts. Each start moves the counter on,
    // so a test that runs a second session must set it back to 0 for these paths to hold.
    std::filesystem::path summary() const { return dir.path() / "ex_bookmark_multi_header_0.txt"; }
    std::filesystem::path master() const { return dir.path() / "ex_bookmark_multi_master_0.txt"; }
    // The first and last press are the same button, which starts a session when none is open and
    // stops the open one. The tables are read only after the stop.
    void session() {
        press(wb, "bookmark_initialise_multisession_button");
        press(wb, "bookmark_multisession_save_button");
        press(wb, "bookmark_initialise_multisession_button");
    }
};

TEST_F(OneSplitSession, FullAndShortLayoutsOfBothBookmarkTables) {
    bookmark(2600, 3900);
    const std::int64_t a = wb.bookmarks.table[0].start, e = wb.bookmarks.table[0].stop;
    // Pins the distance that the later numbers rest on: 1300 steps between samples, hence 1301
    // samples and master rows.
    ASSERT_EQ(e - a, 1300);
    std::string marked;
    std::array<bool, 10> used{};
    // Slot 9 also takes any larger value, and slot 0 is filled by unmarked samples but skipped
    // when the titles are built. A file without marks leaves the text empty, so no marked columns
    // are expected.
    for (std::uint8_t v : wb.store.marked_events_global) used[std::min<std::size_t>(v, 9)] = true;
    for (int k = 1; k <= 9; ++k)
        if (used[static_cast<std::size_t>(k)])
            marked += "Marked Events " + std::to_string(k) + " total\tMarked Events " + std::to_string(k) + " total VeDBA\t";
    // Each stem has just Max and Mean because SetUp ticks only those two statistics. The single
    // pitch choice accounts for all four angle stems.
    const std::string groups =
        "VeDBA Max\tVeDBA Mean\tPitch Angle Max\tPitch Angle Mean\tPitch Smooth Angle Max\tPitch Smooth Angle Mean\t"
        "Roll Angle Max\tRoll Angle Mean\tRoll Smooth Angle Max\tRoll Smooth Angle Mean\t";
    struct Case {
        bool short_layout;
        bool summaries_only;
        // When empty, the title line is not compared; the values in the row are still checked.
        std::string summary_titles;
        std::string master_titles;  // empty: no master table
    };
    // The short layout is more than the full one cut down: it has Day# in place of the date and
    // "Grd air press" for "Ground air press". Each title line ends with a tab, which belongs to
    // the comparison.
    const Case cases[] = {
        {false, false,
         "Split no.\tBookmark number\tCategory\tPointer\tFilename\tDate (d/m/y)\tTime(hh:mm:ss)\tDecimal seconds\t"
         "Total Event start\tEvent start\tNumber events\tDuration(s)\tActivity\tStart smoothed pressure\t"
         "Stop smoothed pressure\tLongitude\tLatitude\tAltitude\tStart smoothed heading\tStop smoothed heading\t"
         "Start smoothed pitch\tStop smoothed pitch\tStart smoothed roll\tStop smoothed roll\t" +
             marked + "Ground air press\tAltitude begin\tAltitude end\tDelta max/min altitude\t" + groups,
         "Counter\tCategory\tBookmark number\tVeDBA\tPitch angle\tPitch smoothed angle\tRoll angle\tRoll smoothed angle\t"},
        {true, false,
         "Split no.\tBookmark number\tCategory\tPointer\tDay#\tTime(hh:mm:ss)\tDecimal seconds\tTotal Event start\t"
         "Event start\tNumber events\tDuration(s)\t" +
             marked + "Grd air press\tAltitude begin\tAltitude end\tDelta max/min altitude\t" + groups,
         "Counter\tCategory\tVeDBA\tPitch angle\tRoll angle\t"},
        {true, true, "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.short_layout ? "short" : "full") + (k.summaries_only ? ", summaries only" : ""));
        c.set_checked("boar_output_format_cb", k.short_layout);
        c.set_checked("bookmark_export_summaries_to_multisession_header_cb", k.summaries_only);
        // The previous case moved the counter on; without this the next tables would get another
        // number and the paths would miss them.
        c.set_text("split_counter", "0");
        // An old table under the same name would bring up the overwrite question at the start, so
        // both are removed first.
        std::filesystem::remove(summary());
        std::filesystem::remove(master());
        session();
        const auto s = crlf_lines(summary());
        ASSERT_EQ(s.size(), 2u);
        if (!k.summary_titles.empty()) {
            EXPECT_EQ(s[0], k.summary_titles);
        }
        const std::vector<std::string> titles = tab_cells(s[0]), row = tab_cells(s[1]);
        ASSERT_EQ(row.size(), titles.size());
        EXPECT_EQ(row[column(titles, "Number events")], "1301");
        EXPECT_EQ(row[column(titles, "Event start")], std::to_string(a + 1));
        // Duration runs from the first sample to the last, so it counts the 1300 steps and not the
        // 1301 samples.
        expect_close(row[column(titles, "Duration(s)")], 1300.0 / fixtures::example_rate_hz, "Duration(s)");
        const Expected vedba = expected(wb.store, 9, a, e, 4096), pitch = expected(wb.store, 140, a, e, 500);
        expect_close(row[column(titles, "VeDBA Max")], vedba.max, "VeDBA Max");
        expect_close(row[column(titles, "VeDBA Mean")], vedba.mean, "VeDBA Mean");
        expect_close(row[column(titles, "Pitch Angle Mean")], pitch.mean, "Pitch Angle Mean");
        expect_close(row[column(titles, "Altitude begin")], wb.store.at(33, a) / 100.0, "Altitude begin");
        // The end altitude comes from the sample before the bookmark's last, while the begin
        // altitude comes from the first itself.
        expect_close(row[column(titles, "Altitude end")], wb.store.at(33, e - 1) / 100.0, "Altitude end");
        // Both sides are booleans: the Filename column must be there in the full layout and absent
        // in the short one.
        EXPECT_EQ(std::find(titles.begin(), titles.end(), "Filename") != titles.end(), !k.short_layout);
        if (k.summaries_only) {
            EXPECT_FALSE(std::filesystem::exists(master()));
            continue;
        }
        const auto m = crlf_lines(master());
        ASSERT_EQ(m.size(), 1u + 1301u);
        EXPECT_EQ(m[0], k.master_titles);
        // Checks every hundredth sample, 14 rows in all. The + 1 steps over the title line, while
        // the counter in the first cell starts at 0.
        for (std::int64_t i = a; i <= e; i += 100) {
            const std::vector<std::string> cells = tab_cells(m[static_cast<std::size_t>(i - a + 1)]);
            ASSERT_EQ(cells.size(), tab_cells(m[0]).size());
            EXPECT_EQ(cells[0], std::to_string(i - a));
            // The short master table has no Bookmark number column, which moves VeDBA from cell 3
            // to cell 2.
            expect_close(cells[k.short_layout ? 2 : 3], wb.store.at(9, i) / 4096.0, "VeDBA");
        }
    }
}

TEST_F(OneSplitSession, MarkedEventColumnsOnlyForTheValuesTheFileUses) {
    // The recording must start without marks, or the columns found below could come from the file
    // instead of from the two ranges marked here.
    ASSERT_TRUE(std::all_of(wb.store.marked_events_global.begin(), wb.store.marked_events_global.end(),
                            [](std::uint8_t v) { return v == 0; }));
    for (const auto& [x, y, z] : {std::tuple{"100", "200", "2"}, std::tuple{"300", "350", "5"}}) {
        c.set_text("mark_global_events_xyz_tbx", x);
        c.set_text("mark_global_events_xyz_tby", y);
        c.set_text("mark_global_events_xyz_tbz", z);
        press(wb, "mark_global_events_xyz_button");
    }
    // Overlaps only part of each marked range, so totals taken over the whole file would be too
    // large.
    bookmark(150, 320);
    session();
    const auto s = crlf_lines(summary());
    ASSERT_EQ(s.size(), 2u);
    const std::vector<std::string> titles = tab_cells(s[0]), row = tab_cells(s[1]);
    std::vector<std::string> marked;
    for (const std::string& t : titles)
        if (t.rfind("Marked Events ", 0) == 0) marked.push_back(t);
    EXPECT_EQ(marked, (std::vector<std::string>{"Marked Events 2 total", "Marked Events 2 total VeDBA",
                                                "Marked Events 5 total", "Marked Events 5 total VeDBA"}));
    const std::int64_t a = wb.bookmarks.table[0].start, e = wb.bookmarks.table[0].stop;
    // Recounts the marks inside the bookmark from channel 87 and sums the VeDBA of just those
    // samples.
    for (int v : {2, 5}) {
        std::int64_t n = 0;
        double sum = 0;
        for (std::int64_t i = a; i <= e; ++i)
            if (wb.store.at(87, i) == v) ++n, sum += wb.store.at(9, i) / 4096.0;
        EXPECT_GT(n, 0);
        EXPECT_EQ(row[column(titles, "Marked Events " + std::to_string(v) + " total")], std::to_string(n));
        expect_close(row[column(titles, "Marked Events " + std::to_string(v) + " total VeDBA")], sum, "VeDBA of marks");
    }
}

TEST_F(OneSplitSession, IntegralOfTheTickedChannelOverTheBookmark) {
    bookmark(1000, 1400);
    c.set_checked("bm_integrate_cb", true);
    c.set_text("bm_integrate_baseline_tb", "0.25");
    // A reference to the live list, so ticking an entry here, and clearing them all further down,
    // changes what the next session sees.
    auto& items = c.state("bm_integrate_listbox");
    const auto at = std::find(items.items.begin(), items.items.end(), "VeDBA");
    ASSERT_NE(at, items.items.end());
    items.item_checked[static_cast<std::size_t>(at - items.items.begin())] = true;
    session();
    const auto s = crlf_lines(summary());
    ASSERT_EQ(s.size(), 2u);
    const std::vector<std::string> titles = tab_cells(s[0]), row = tab_cells(s[1]);
    const std::int64_t a = wb.bookmarks.table[0].start, e = wb.bookmarks.table[0].stop;
    // Each step's time is the real time between the two samples (seconds of the day plus the
    // milliseconds): the step from the last sample of a second to the first of the next is short.
    double want = 0;
    int second_changes = 0;
    const auto at_seconds = [&](std::int64_t i) { return wb.store.at(13, i) + wb.store.at(40, i) / 1000.0; };
    // Stops before e because each step also reads sample i + 1; 401 samples would make 400 steps.
    for (std::int64_t i = a; i < e; ++i) {
        double dt = at_seconds(i + 1) - at_seconds(i);
        // The clock falls back to 0 at midnight: from 86399.975 to 0 gives -86399.975, and adding
        // a day restores the step of 0.025 s.
        if (dt < 0) dt += 86400.0;
        // Milliseconds that drop from one sample to the next mark the start of a new second.
        if (wb.store.at(40, i + 1) < wb.store.at(40, i)) ++second_changes;
        // Area by trapezoids, with the baseline taken off both ends: a step of 0.025 s from 1.25
        // to 1.45 over a baseline of 0.25 adds 0.025 * (1.0 + 1.2) / 2 = 0.0275. Parts below the
        // baseline count as negative.
        want += dt * ((wb.store.at(9, i) / 4096.0 - 0.25) + (wb.store.at(9, i + 1) / 4096.0 - 0.25)) / 2.0;
    }
    EXPECT_GT(second_changes, 0) << "the bookmark crosses the start of a second";
    expect_close(row[column(titles, "Integral of...VeDBA")], want, "integral");
    EXPECT_TRUE(c.enabled("bm_integrate_cb")) << "the stop frees the integral choice again";

    // Ticked without a channel: the choice is switched off and no integral column is written.
    for (auto&& v : items.item_checked) v = false;
    // The counter goes back to 0 while the first session's tables still exist, so the start asks
    // whether to overwrite them. The answer has to be queued before the press.
    b.fakes.prompts.answers.push_back(Answer::Yes);
    c.set_text("split_counter", "0");
    session();
    EXPECT_FALSE(c.checked("bm_integrate_cb"));
    const auto again = crlf_lines(summary());
    EXPECT_EQ(again[0].find("Integral of"), std::string::npos);
}

// The overwrite question names every table the start would replace; No leaves everything as it
// was. Before, only the summary table was looked for, so an old master table was replaced without
// a question.
TEST_F(OneSplitSession, OverwriteQuestionCoversBothTablesAndNoLeavesThemAlone) {
    bookmark(100, 200);
    struct Case {
        bool summary_exists, master_exists, summaries_only, asked;
    };
    // The third case decides the rule: an old master table raises no question when only summaries
    // are written, since that start would not replace it.
    const Case cases[] = {
        {true, false, false, true}, {false, true, false, true}, {false, true, true, false}, {true, true, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.summary_exists << k.master_exists << k.summaries_only);
        std::filesystem::remove(summary());
        std::filesystem::remove(master());
        // The temporary stream closes at the end of the statement, so the old file is complete
        // before the button is pressed.
        if (k.summary_exists) std::ofstream(summary(), std::ios::binary) << "old summary";
        if (k.master_exists) std::ofstream(master(), std::ios::binary) << "old master";
        c.set_text("split_counter", "0");
        c.set_checked("bookmark_export_summaries_to_multisession_header_cb", k.summaries_only);
        // The list of prompts grows over all the cases, so only those added after this point
        // belong to the current one.
        const std::size_t shown = b.fakes.prompts.shown.size();
        b.fakes.prompts.answers.push_back(Answer::No);
        press(wb, "bookmark_initialise_multisession_button");
        bool asked = false;
        for (std::size_t q = shown; q < b.fakes.prompts.shown.size(); ++q)
            if (b.fakes.prompts.shown[q].caption == "Overwrite?") {
                asked = true;
                // The master table has to be named only when this start would have replaced it.
                if (k.master_exists && !k.summaries_only) {
                    EXPECT_NE(b.fakes.prompts.shown[q].text.find(master().filename().string()), std::string::npos);
                }
            }
        EXPECT_EQ(asked, k.asked);
        if (asked) {
            // A refused start must leave no trace: no open session, the button still offering to
            // start, saving disabled, the counter not moved on and the old files with their old
            // contents.
            EXPECT_FALSE(wb.exporting.bookmark_multisession_activated);
            EXPECT_EQ(c.text("bookmark_initialise_multisession_button").rfind("Initialise BM multisession", 0), 0u);
            EXPECT_FALSE(c.enabled("bookmark_multisession_save_button"));
            EXPECT_TRUE(c.checked("save_between_white_lines_cb"));
            EXPECT_EQ(c.text("split_counter"), "0");
            if (k.summary_exists) {
                EXPECT_EQ(crlf_lines(summary()), std::vector<std::string>{"old summary"});
            }
            if (k.master_exists) {
                EXPECT_EQ(crlf_lines(master()), std::vector<std::string>{"old master"});
            }
        } else {
            // Nothing to replace: the session runs; stopping it writes the summary table.
            b.fakes.prompts.answers.clear();
            ASSERT_TRUE(wb.exporting.bookmark_multisession_activated);
            press(wb, "bookmark_initialise_multisession_button");
            EXPECT_EQ(crlf_lines(master()), std::vector<std::string>{"old master"});
            // No bookmark was saved in this session, so the summary holds its title line alone.
            EXPECT_EQ(crlf_lines(summary()).size(), 1u);
        }
    }
}

// A bookmark of one sample at the split's first sample has no sample before its last: its
// "Altitude end" is its own altitude.
TEST_F(OneSplitSession, OneSampleBookmarkAtTheFirstSample) {
    bookmark(0, 0);
    session();
    const auto s = crlf_lines(summary());
    ASSERT_EQ(s.size(), 2u);
    const std::vector<std::string> titles = tab_cells(s[0]), row = tab_cells(s[1]);
    EXPECT_EQ(row[column(titles, "Number events")], "1");
    expect_close(row[column(titles, "Altitude end")], wb.store.at(33, 0) / 100.0, "Altitude end");
    expect_close(row[column(titles, "Duration(s)")], 0.0, "Duration(s)");
}

// A recording of more than a day (a column-text file at one sample a second, its clock made up
// from 1 January 2024): a bookmark over 25 hours lasts 90,000 s, and the times of its extremes
// carry the date of the day they fall on.
TEST(BookmarkTablesLongRecording, DurationAndDatesOfABookmarkOverADay) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    ControlModel& c = wb.controls;
    // At one sample a second this is 25 h 33 min 20 s, so the clock passes midnight at sample
    // 86400 and goes on to 1:33 the next day.
    constexpr std::int32_t n = 92000;
    ASSERT_TRUE(choose_file_kind(b, write_columns(dir, n), entry_col));
    wb.controls.set_text("freq_det_val", "1");  // typed into the rate box
    // The change handler is called by hand after the text is set, and before the conversion that
    // needs the rate.
    wb.controls.table().at("freq_det_val").on_change(wb);
    press(wb, "convertnow");
    ASSERT_EQ(wb.store.target_events, n) << "one split holds the whole recording";
    c.set_text("textBox3", dir.path().string());
    c.set_text("split_filename", "long");
    choose_only(c, {"save_counter", "save_accel_x"});
    for (const char* box : {"bookmarks_header_paramaters_max_cb", "bookmarks_header_paramaters_max_event_cb",
                            "bookmarks_header_paramaters_min_event_cb"})
        c.set_checked(box, true);
    // The lines are 90,000 samples apart with midnight between them, so the two extremes fall on
    // different dates.
    set_white_lines(wb, 1000, 91000);
    press(wb, "bookmark_add_button");
    press(wb, "bookmark_initialise_multisession_button");
    press(wb, "bookmark_multisession_save_button");
    press(wb, "bookmark_initialise_multisession_button");
    const auto s = crlf_lines(dir.path() / "long_bookmark_multi_header_0.txt");
    ASSERT_EQ(s.size(), 2u);
    const std::vector<std::string> titles = tab_cells(s[0]), row = tab_cells(s[1]);
    const std::int64_t a = wb.bookmarks.table[0].start, e = wb.bookmarks.table[0].stop;
    // One second a sample, from midnight of 1 January 2024.
    expect_close(row[column(titles, "Duration(s)")], static_cast<double>(e - a), "Duration(s)");
    // Accel X rises with the sample number: its maximum is the bookmark's last sample, its
    // minimum the first; each is written with the date of its own day.
    const auto when = [](std::int64_t i) {
        // Sample 1000 gives "0:16:40." and sample 91000, 4600 s into the second day, "1:16:40.".
        // The closing dot fixes the end of the seconds, so 4 cannot pass for 40.
        const std::int64_t t = i % 86400;
        return std::to_string(t / 3600) + ":" + std::to_string(t / 60 % 60) + ":" + std::to_string(t % 60) + ".";
    };
    const std::string max_at = row[column(titles, "Accel X Max at time date event")];
    const std::string min_at = row[column(titles, "Accel X Min at time date event")];
    EXPECT_EQ(max_at.substr(0, when(e).size()), when(e)) << max_at;
    // What follows the first space is the date, day first: 2/1/2024 is 2 January, the second day
    // of the recording.
    EXPECT_EQ(max_at.substr(max_at.find(' ') + 1), "2/1/2024") << max_at;
    EXPECT_EQ(min_at.substr(0, when(a).size()), when(a)) << min_at;
    EXPECT_EQ(min_at.substr(min_at.find(' ') + 1), "1/1/2024") << min_at;
}

// Statistics of a one-sample bookmark are that sample; headings of 350 and 10 degrees average to 0.
TEST(BookmarkTables, OneSampleAndCircularHeadings) {
    ChannelStore st;
    st.allocate(4);
    st.target_events = 4;
    const std::int32_t headings[] = {350 * 4096, 10 * 4096, 350 * 4096, 10 * 4096};
    // Channel 9 becomes 100, 200, 300, 400, so the one-sample range at index 2 must give 300 /
    // 4096 for each statistic except the deviation.
    for (std::int64_t i = 0; i < 4; ++i) st.channel(133)[i] = headings[i], st.channel(9)[i] = static_cast<std::int32_t>(100 * (i + 1));
    const BookmarkStatValues one = bookmark_channel_statistics(st, 9, 4096, 2, 2, false);
    EXPECT_DOUBLE_EQ(one.max, 300 / 4096.0);
    EXPECT_DOUBLE_EQ(one.min, 300 / 4096.0);
    EXPECT_DOUBLE_EQ(one.mean, 300 / 4096.0);
    EXPECT_DOUBLE_EQ(one.median, 300 / 4096.0);
    EXPECT_DOUBLE_EQ(one.stdev, 0.0);
    const BookmarkStatValues h = bookmark_channel_statistics(st, 133, 4096, 0, 3, true);
    // Angles compared on the circle: 359.9999999 is 0.
    auto circle_distance = [](double x, double y, double period) {
        // Takes the shorter way round: 359 and 0 differ by 359 one way and 1 the other, so the
        // distance is 1.
        const double d = std::fmod(std::abs(x - y), period);
        return std::min(d, period - d);
    };
    // A plain average of 350 and 10 would be 180, the opposite direction.
    EXPECT_LT(circle_distance(h.mean, 0.0, 360.0), 1e-9);
    // Both headings lie 10 degrees from the mean, so their sines cancel and the mean vector has
    // length cos(10°), about 0.985.
    EXPECT_NEAR(h.mean_r, std::cos(10.0 * std::acos(-1.0) / 180.0), 1e-12);
    // The period is 180 here because a two-way axis has no front: 0 and 180 are the same answer.
    EXPECT_LT(circle_distance(h.bimodal_mean, 0.0, 180.0), 1e-9);

    // The median heading keeps its quadrant: headings around 200 degrees have a median near 200,
    // not 20.
    const std::int32_t south_west[] = {195 * 4096, 200 * 4096, 205 * 4096, 200 * 4096};
    for (std::int64_t i = 0; i < 4; ++i) st.channel(133)[i] = south_west[i];
    const BookmarkStatValues sw = bookmark_channel_statistics(st, 133, 4096, 0, 3, true);
    // The margin of 5 accepts any of the headings given, but not 20, the same axis in the opposite
    // quadrant.
    EXPECT_NEAR(sw.median, 200.0, 5.0);
}

// Every statistics group is switched on by a "What to save" choice that exists.
TEST(BookmarkTables, EveryGroupHasItsChoiceAndTheIntegralListIsComplete) {
    // Looks each group's choice up by name, and prints the name when no save choice carries it.
    for (const BookmarkStatGroup& g : bookmark_stat_groups()) EXPECT_NE(find_save_choice(g.choice.name()), nullptr) << g.choice.name();
    // Pins the length of the list, so adding or dropping an integral item means changing this
    // number too.
    EXPECT_EQ(bookmark_integral_items().size(), 55u);
}

}  // namespace
}  // namespace vekt::testing
