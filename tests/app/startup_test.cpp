#include <gtest/gtest.h>

#include <string>

#include "app/common/pipeline_hooks.h"
#include "app/shell/startup.h"
#include "support/test_support.h"

namespace vekt {
namespace {

using testing::TestBench;

// An array that does not fit names itself; one sized by the file asks for fewer events. Either
// way the program ends cleanly after the message.
TEST(AllocationFailure, NamesTheArrayAndEndsTheProgram) {
    struct Case {
        bool loading;
        const char* text;
    };
    const Case cases[] = {
        {true, "Please lower the number of events you are trying to load. Memory allocation error:  turning_points"},
        {false, "Memory allocation error:  turning_points"},
    };
    for (const Case& c : cases) {
        TestBench t;
        report_allocation_failure(t.wb, "turning_points", c.loading);
        ASSERT_EQ(t.fakes.prompts.shown.size(), 1u);
        EXPECT_EQ(t.fakes.prompts.last_text(), c.text);
        EXPECT_TRUE(t.wb.shell.exit_app);
        EXPECT_TRUE(t.wb.shell.quit_now);
    }
}

TEST(FixedBuffers, AllocatedOnceWithTheirStartContent) {
    TestBench t;
    ASSERT_TRUE(allocate_fixed_buffers(t.wb));
    EXPECT_EQ(t.wb.fixed.fft_hist_array.size(), 100'000u);
    EXPECT_EQ(t.wb.fixed.memblock.size(), 512u);
    EXPECT_EQ(t.wb.fixed.command_line.size(), 113u);
    EXPECT_EQ(t.wb.fixed.realtime_mag_median.size(), 300u);
    EXPECT_EQ(t.wb.fixed.realtime_calibration.size(), 120'000u);
    ASSERT_EQ(t.wb.fixed.realtime_calibration_colour.size(), 160'000u);
    for (double v : t.wb.fixed.realtime_calibration_colour) ASSERT_EQ(v, 1.0);
}

// The shell installs every step of the load pipeline and the main loop into the workbench it
// makes: a step left empty would be passed over without a word (a post-load step not run, a
// request of an area nobody serves).
TEST(PipelineHooks, TheProgramStartsWithEveryStepInstalled) {
    TestBench t;
    std::string missing;
    int seen = 0;
    for_each_hook(t.wb.loop.hooks, [&](const char* name, bool set) {
        ++seen;
        if (!set) missing += std::string(" ") + name;
    });
    EXPECT_EQ(seen, pipeline_hook_count);
    EXPECT_EQ(missing, "");
}

}  // namespace
}  // namespace vekt
