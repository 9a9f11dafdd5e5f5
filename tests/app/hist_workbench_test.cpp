// The 1D/2D histogram slot on bad input: a range of no or one sample, a channel choice with no
// data behind it, values that are not numbers. The slot says what is missing and draws nothing;
// nothing crashes and the other histogram keeps what it shows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "annotate/bookmark_support.h"
#include "app/common/workbench.h"
#include "app/kinds/hist_1d2d_actions.h"
#include "app/view/settings_menu_actions.h"
#include "vis/vis_slots.h"

namespace vekt::testing {
namespace {

class HistBadInput : public ::testing::Test {
protected:
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    int good = -1, odd = -1;
    void SetUp() override {
        fixtures::FixtureOptions o = fixtures::fixture_options_of(fixtures::FixtureLayout::ORV);
        o.name = "hist";
        o.data_units = 24;
        ASSERT_TRUE(load_logger(b, dir, fixtures::make_logger_fixture(o), "100000"));
        VisEnv env;
        env.random = &b.fakes.random;
        env.target_events = wb.store.target_events;
        env.events_per_file = wb.store.target_events;
        good = create_new_visualisation(wb.vis, env, CreateArgs{.kind = VisKind::Histogram});
        odd = create_new_visualisation(wb.vis, env, CreateArgs{.kind = VisKind::Histogram});
        ASSERT_EQ(odd, 1);
        slot(odd).use_white_lines = true;
        set_white_lines(wb, 10, 90);
        ASSERT_GT(scene(good).grid.total_count, 0);
        ASSERT_EQ(scene(odd).grid.total_count, 80);
    }
    Visualisation& slot(int v) { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
    const Hist1d2dScene& scene(int v) { return wb.vis.slot_blocks[static_cast<std::size_t>(v)].hist; }
    void expect_nothing_drawn(const char* what) {
        EXPECT_FALSE(scene(odd).status.empty()) << what;
        EXPECT_TRUE(scene(odd).mesh.vertices.empty()) << what;
        EXPECT_EQ(slot(odd).hist_total_count, 0) << what;
    }
};

TEST_F(HistBadInput, ARangeOfNoOrOneSampleDrawsNothing) {
    const std::vector<std::int32_t> before = scene(good).grid.counts;
    for (const auto& [l, r] : {std::pair{40, 40}, std::pair{40, 41}}) {
        set_white_lines(wb, l, r);
        expect_nothing_drawn("range");
        EXPECT_NE(scene(odd).status.find("too few"), std::string::npos) << scene(odd).status;
    }
    EXPECT_EQ(scene(good).grid.counts, before);
    // Lines apart again: the slot draws again.
    set_white_lines(wb, 10, 90);
    EXPECT_TRUE(scene(odd).status.empty());
    EXPECT_EQ(scene(odd).grid.total_count, 80);
}

TEST_F(HistBadInput, AChannelChoiceWithNoDataDrawsNothing) {
    const std::vector<std::int32_t> before = scene(good).grid.counts;
    slot(odd).channel_1 = 60;  // a differential that was never made
    create_1d2d_hist_new_vis(wb, odd);
    expect_nothing_drawn("x differential");
    slot(odd).channel_1 = 5;
    slot(odd).hist_is_2d = true;
    slot(odd).channel_2 = 57;
    create_1d2d_hist_new_vis(wb, odd);
    expect_nothing_drawn("y differential");
    EXPECT_NE(scene(odd).status.find("y"), std::string::npos);
    EXPECT_EQ(scene(good).grid.counts, before);
}

TEST_F(HistBadInput, ValuesThatAreNotNumbersDrawNothing) {
    // A differential row holding a value that is not a number at one sample of the range.
    std::vector<float> row(static_cast<std::size_t>(wb.store.target_events), 1.5f);
    row[50] = std::numeric_limits<float>::quiet_NaN();
    wb.differentials.rows.push_back(row);
    slot(odd).channel_1 = 52;
    create_1d2d_hist_new_vis(wb, odd);
    expect_nothing_drawn("NaN");
    EXPECT_NE(scene(odd).status.find("not numbers"), std::string::npos) << scene(odd).status;
    // The same differential without the bad sample in range counts (a constant: nothing in range).
    set_white_lines(wb, 60, 90);
    EXPECT_EQ(scene(odd).grid.total_count, 0);
    EXPECT_TRUE(scene(odd).mesh.vertices.empty());
}

// The subtraction makes a slot: with the board full it is refused with the limit's message and
// leaves every slot as it was.
TEST_F(HistBadInput, SubtractionWithTheBoardFullIsRefusedWithTheLimitsMessage) {
    wb.vis.maxNumberOfVisualisations = 2;
    const MenuHandler act = settings_menu_action("which_3d_1d2d_hist_log_amp_ready");
    ASSERT_NE(act, nullptr);
    MenuPress p;
    p.slot = good;
    p.mods.ctrl = true;
    EXPECT_TRUE(act(wb, p));
    EXPECT_EQ(wb.vis.myVizCreated, 2);
    EXPECT_EQ(b.fakes.prompts.last_text(), vis_limit_message(2));
    EXPECT_FALSE(slot(good).hist_subtract_on);
    EXPECT_EQ(slot(good).subtract_partner_ident, 0);
    EXPECT_EQ(slot(odd).subtract_owner_ident, 0);
}

}  // namespace
}  // namespace vekt::testing
