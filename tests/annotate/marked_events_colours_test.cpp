// The marked-event colour swatches through the page: "Change default Marked Ev's colours" shows
// twenty swatches in their colours; a swatch opens the colour picker at its colour, the chosen
// colour paints the bands of that value and the swatch; closing the picker changes nothing. And
// the caption of the per-category marking button follows a renamed category.
#include <gtest/gtest.h>

#include "annotate/bookmark_support.h"
#include "app/common/workbench.h"
#include "fixtures/example_recording.h"

namespace vekt::testing {
namespace {

std::array<float, 3> rgb_of(const StripQuad& q) { return {q.top[0], q.top[1], q.top[2]}; }

TEST(MarkedEventColours, ASwatchRecoloursItsValueAndItsBands) {
    TestBench b;
    Workbench& wb = b.wb;
    ControlModel& c = wb.controls;
    ASSERT_TRUE(load_example_recording(b));
    EXPECT_FALSE(c.visible("marked_events_cols_1"));
    press(wb, "expression_build_marked_events_colours_button");
    for (int k = 1; k <= 20; ++k) EXPECT_TRUE(c.visible("marked_events_cols_" + std::to_string(k))) << k;
    EXPECT_EQ(c.state("marked_events_cols_3").background, 0x0000ff);
    EXPECT_EQ(c.state("marked_events_cols_20").background, 0x0046ff);

    // Value 3 painted over samples 100..200, as the user marks them.
    c.set_text("mark_global_events_xyz_tbx", "100");
    c.set_text("mark_global_events_xyz_tby", "200");
    c.set_text("mark_global_events_xyz_tbz", "3");
    press(wb, "mark_global_events_xyz_button");
    run_pipeline(wb);
    ASSERT_FALSE(wb.traces.marked_events_strip.empty());

    b.fakes.prompts.colours.push_back(Rgb{10, 200, 30});
    press(wb, "marked_events_cols_3");
    ASSERT_EQ(b.fakes.prompts.colours_asked.size(), 1u);
    EXPECT_EQ(b.fakes.prompts.colours_asked[0].initial, (Rgb{0, 0, 255}));
    EXPECT_EQ(c.state("marked_events_cols_3").background, 0x0ac81e);
    run_pipeline(wb);
    ASSERT_FALSE(wb.traces.marked_events_strip.empty());
    for (const StripQuad& q : wb.traces.marked_events_strip) {
        if (q.top[3] == 0.0f) continue;
        const std::array<float, 3> want = {10 / 255.0f, 200 / 255.0f, 30 / 255.0f};
        EXPECT_EQ(rgb_of(q), want);
    }

    // The picker closed without a choice: swatch 15 keeps its colour.
    press(wb, "marked_events_cols_15");
    EXPECT_EQ(b.fakes.prompts.colours_asked.size(), 2u);
    EXPECT_EQ(c.state("marked_events_cols_15").background, 0x003219);
    press(wb, "marked_events_colours_close_button");
    EXPECT_FALSE(c.visible("marked_events_cols_15"));
}

TEST(MarkedEventColours, CategoryMarkingCaptionFollowsARename) {
    TestBench b;
    Workbench& wb = b.wb;
    ControlModel& c = wb.controls;
    c.set_text("bm_categ_a", "Grooming");
    press(wb, "update_bookmark_categories_list");
    EXPECT_EQ(c.text("bookmarks_mark_events_category_button"),
              "\"Mark Events\" for all Bookmarks of category: Grooming in range to its enabled number");
}

}  // namespace
}  // namespace vekt::testing
