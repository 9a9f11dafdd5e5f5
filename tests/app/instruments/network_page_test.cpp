// The "NW" page: ticking the display box makes a network from the sliders and fills the result
// boxes; "Set" and a moved slider make it anew. Link settings of 2 to 4 give every point its
// slots' worth of links and the generation ends.
#include <gtest/gtest.h>

#include <string>

#include "app/instruments/instruments_state.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

void slide(Workbench& wb, const char* name, int v) {
    wb.controls.set_value(name, v);
    wb.controls.table().at(name).on_change(wb);
}

TEST(NetworkPage, DisplayBoxMakesANetworkAndLowLinkSettingsEnd) {
    TestBench b;
    Workbench& wb = b.wb;
    EXPECT_FALSE(wb.controls.enabled("opengl_brain_links"));
    wb.controls.set_value("opengl_brain_neurons", 200);
    wb.controls.set_checked("opengl_brain_cb", true);
    wb.controls.table().at("opengl_brain_cb").on_change(wb);
    ASSERT_TRUE(instruments(wb).brain);
    EXPECT_TRUE(wb.controls.enabled("opengl_brain_links"));
    const BrainNetwork& n = instruments(wb).brain_network;
    EXPECT_EQ(n.neurons, 200);
    EXPECT_EQ(n.links, 33);
    EXPECT_EQ(wb.controls.text("opengl_brain_neurons_tb"), "200");
    EXPECT_EQ(wb.controls.text("opengl_brain_links_tb"), "33");
    EXPECT_EQ(wb.controls.text("opengl_brain_interdist_tb"), "0.5");
    EXPECT_EQ(wb.controls.text("opengl_brain_max_tb"), "0.1");
    const double ratio = std::stod(wb.controls.text("opengl_brain_percent_fail"));
    EXPECT_DOUBLE_EQ(ratio, static_cast<double>(n.failures) / static_cast<double>(n.failures + n.successes));

    for (int links : {2, 3, 4}) {
        slide(wb, "opengl_brain_links", links);
        const BrainNetwork& m = instruments(wb).brain_network;
        ASSERT_EQ(m.links, links);
        for (int p = 0; p < m.neurons; ++p) ASSERT_EQ(m.amount[static_cast<std::size_t>(p)], links) << p;
        EXPECT_EQ(wb.controls.text("opengl_brain_links_tb"), std::to_string(links));
    }

    slide(wb, "opengl_brain_min", 250);
    EXPECT_EQ(wb.controls.text("opengl_brain_min_tb"), "0.25");
    wb.controls.set_text("opengl_brain_allowed_fails_tb", "none");
    wb.requests.redraw_screen = 0;
    wb.controls.table().at("button19").on_click(wb);
    EXPECT_GT(wb.requests.redraw_screen, 0);
    EXPECT_EQ(instruments(wb).brain_network.neurons, 200);
}

}  // namespace
}  // namespace vekt::testing
