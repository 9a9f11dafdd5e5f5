/*
 * Checks the function trace, the progress bars and a few small helpers. The trace and progress
 * tests each build their own bench, set control values, call the handlers directly and read the
 * results back from the fake console or the controls. Because the counter and bar values persist
 * within a bench, the order of calls inside a test matters.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "app/load/progress.h"
#include "app/common/trace.h"
#include "input/vec.h"
#include "support/test_support.h"

namespace vekt {
namespace {

using testing::TestBench;

TEST(FunctionTrace, ConsoleLineIsLocalDateTimeBlankName) {
    // 2025-03-04 13:05:09 as local wall-clock seconds.
    EXPECT_EQ(format_trace_line(1741093509, "analysis_loop"), "04/03/2025 13:05:09 analysis_loop");
    TestBench t;
    trace(t.wb, "quiet");  // both traces off at start
    EXPECT_TRUE(t.fakes.console.lines.empty());
    EXPECT_EQ(t.wb.trace.debug_textbox_counter, 0);
    t.wb.controls.set_checked("debug_console_fns", false);
    t.wb.controls.set_checked("debug_console_fns", true);
    // The handler runs after the box is set. The single line expected below also shows that
    // switching on writes nothing itself.
    debug_console_fns_CheckedChanged(t.wb);
    trace(t.wb, "reset_base_variables");
    ASSERT_EQ(t.fakes.console.lines.size(), 1u);
    // "dd/mm/yyyy hh:mm:ss name"
    const std::string& line = t.fakes.console.lines[0];
    const std::string shape = "00/00/0000 00:00:00 ";
    // The prefix is 20 characters and the name 20, so 40 in all. Asserting the length first keeps
    // the indexing and substr below in range.
    ASSERT_EQ(line.size(), shape.size() + std::string("reset_base_variables").size()) << line;
    // The clock is live, so only the form is compared: a 0 in the shape accepts any digit, other
    // characters must match exactly.
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '0') {
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(line[i]))) << line;
        } else {
            EXPECT_EQ(line[i], shape[i]) << line;
        }
    }
    EXPECT_EQ(line.substr(shape.size()), "reset_base_variables");
}

TEST(FunctionTrace, InWindowListNewestFirstAndClear) {
    TestBench t;
    t.wb.controls.set_checked("debug_capture_fn", true);
    trace(t.wb, "first");
    trace(t.wb, "second");
    EXPECT_EQ(t.wb.controls.text("debug_textbox_fn_list"), "2 second\r\n1 first\r\n");
    debug_clear_Click(t.wb);
    EXPECT_EQ(t.wb.controls.text("debug_textbox_fn_list"), " ");
    EXPECT_EQ(t.wb.trace.debug_textbox_counter, 3);  // the clear traces itself; the counter never resets
}

TEST(Progress, PercentagesTruncateAndStopAt100) {
    TestBench t;
    initialise_progress_bars(t.wb);
    std::int64_t ts = 9'000;
    ProgressCounts c;
    c.ctr_1000000 = 333;
    c.target_events = 1000;
    // 2500 of 2000 would be 125 %, so the bar must stop at 100, and ts comes down from 9000 to
    // 2000.
    c.total_percentage_complete = 2500;  // splits decoded again after the whole file
    c.total_events = 2000;
    c.time_series_whole_file_run = true;
    c.time_series_total_splits_event_count = &ts;
    update_window_and_progress_bars(t.wb, c);
    EXPECT_EQ(t.wb.controls.value("progressBar1"), 33);
    EXPECT_EQ(t.wb.controls.value("time_series_progress_bar"), 33);
    EXPECT_EQ(t.wb.controls.value("progressBar2"), 100);
    EXPECT_EQ(ts, 2000);
    EXPECT_EQ(t.wb.controls.value("time_series_progress_bar_full"), 100);
    EXPECT_EQ(t.wb.controls.text("saved_events_count"), "333");
    // 10 of 2000 would truncate to 0, so a second bar still at 100 shows that this call left it
    // alone.
    c.total_percentage_complete = 10;
    c.number_of_files = 2;
    update_progress_bar_and_event_counter(t.wb, c);
    EXPECT_EQ(t.wb.controls.value("progressBar1"), 100);
    EXPECT_EQ(t.wb.controls.value("progressBar2"), 100);  // kept from before: two split lengths
    EXPECT_EQ(progress_percent(999, 1000), 99);
    // A zero total gives 0 instead of dividing by it.
    EXPECT_EQ(progress_percent(5, 0), 0);
}

TEST(SmallHelpers, HexDigitsAndVectors) {
    EXPECT_EQ(HexCharToInt('a'), 10);
    EXPECT_EQ(HexCharToInt('f'), 15);
    EXPECT_EQ(HexCharToInt('g'), 0);
    EXPECT_EQ(HexCharToInt('A'), 10);
    EXPECT_EQ(HexCharToInt('F'), 15);
    EXPECT_EQ(HexCharToInt('9'), 9);
    EXPECT_EQ(HexCharToInt('G'), 0);
    // A zero vector has no direction; unit() must return zeros, since a division by its length
    // would give NaN and fail these comparisons.
    vec z = vec(0, 0, 0).unit();
    EXPECT_EQ(z.x, 0.f);
    EXPECT_EQ(z.z, 0.f);
    vec u = vec(3, 0, 4).unit();
    EXPECT_FLOAT_EQ(u.x, 0.6f);
    EXPECT_FLOAT_EQ(u.z, 0.8f);
    vec c = vec(1, 0, 0) ^ vec(0, 1, 0);
    EXPECT_EQ(c.x, 0.f);
    EXPECT_EQ(c.y, 0.f);
    EXPECT_EQ(c.z, 1.f);
    // Between two vectors * is the dot product, 4 + 10 + 18 = 32; with a float it scales.
    EXPECT_FLOAT_EQ(vec(1, 2, 3) * vec(4, 5, 6), 32.f);
    vec d = (vec(1, 2, 3) - vec(1, 1, 1)) * 2.f;
    EXPECT_FLOAT_EQ(d.y, 2.f);
    EXPECT_FLOAT_EQ(vec(3, 4, 12).length(), 13.f);
}

}  // namespace
}  // namespace vekt
