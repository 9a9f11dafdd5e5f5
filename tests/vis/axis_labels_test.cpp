// Axis-label lists and their glyph stores: the tails of each list, the differential labels, the
// records cut to their store's width, and the stores present in every slot once the slot system
// is switched on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/view/frame_request.h"
#include "app/common/workbench.h"
#include "support/test_support.h"
#include "vis/axis_labels.h"

namespace vekt::testing {
namespace {

// Each list has 48 common positions, then its own tail, then the differentials, so fixed is 48
// plus the tail length: DotX has 48 + 3 = 51 and its first differential sits at index 51.
TEST(AxisLabels, ListsEndWithTheirTailsAndTheDifferentials) {
    const std::vector<std::string> diffs{"VeDBA", "Pitch"};
    struct Case {
        AxisList list;
        std::size_t fixed;
        std::vector<std::string> tail;
    };
    const Case cases[] = {
        {AxisList::DotX, 51, {"Altitude", "Climb rate", "Time"}},
        {AxisList::DotY, 51, {"Altitude", "Climb rate", "Compass heading 3D"}},
        {AxisList::DotZ, 50, {"Altitude", "Climb rate"}},
        {AxisList::ParallelCoords, 49, {"Altitude"}},
        {AxisList::DotColour, 51, {"Climb rate", "Marked Events", "Time"}},
        {AxisList::Dot1d2dColour, 50, {"Marked Events", "Time"}},
        {AxisList::BallColour, 49, {"Time"}},
        {AxisList::Hist1d2dX, 52, {"PPAM", "PPAM Smoothed", "Time", "Consecutiveness of nodes"}},
        {AxisList::Hist1d2dY, 50, {"PPAM", "PPAM Smoothed"}},
        {AxisList::Hist3d, 48, {}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> l = axis_label_list(c.list, diffs);
        ASSERT_EQ(l.size(), c.fixed + 2);
        for (std::size_t k = 0; k < c.tail.size(); ++k) EXPECT_EQ(l[48 + k], c.tail[k]);
        EXPECT_EQ(l[c.fixed], "Diff VeDBA");
        EXPECT_EQ(l[c.fixed + 1], "Diff Pitch");
        EXPECT_EQ(l[0], "Accel vectorial sum");
        EXPECT_EQ(l[47], "Light level");
    }
    // Position 5 is spelled out for DotX and shortened for Hist1d2dX, so it is a label's position,
    // not its text, that the lists share.
    EXPECT_EQ(axis_label_list(AxisList::DotX, {})[5], "Accel X smoothed");
    EXPECT_EQ(axis_label_list(AxisList::Hist1d2dX, {})[5], "Accel X smooth");
    EXPECT_EQ(axis_label_list(AxisList::Hist3d, {})[37], "Geomag vectorial sum smooth");
    EXPECT_EQ(axis_label_list(AxisList::Hist3d, {})[1], "Accel sm vectorial sum");
}

TEST(AxisLabels, GlyphRecordsAreCutToTheirStore) {
    // Three records of 35 numbers, filled with -1 to show stray writes. A record holds its glyph
    // count first and then the glyphs, so record 1 starts at 35 and a 50-letter text leaves the
    // count 33 there.
    std::vector<std::int32_t> store(35 * 3, -1);
    const std::string longer(50, 'a');
    ASSERT_TRUE(put_glyph_label(store, 35, 33, 1, longer));
    EXPECT_EQ(store[35], 33);
    EXPECT_EQ(glyph_label_text(store, 35, 1), std::string(33, 'a'));
    ASSERT_TRUE(put_glyph_label(store, 35, 33, 2, "Pitch"));
    EXPECT_EQ(glyph_label_text(store, 35, 2), "Pitch");
    EXPECT_EQ(store[0], -1);  // other records untouched
    // Record 3 would start at 105, the size of the store, so the call must report false rather
    // than write.
    EXPECT_FALSE(put_glyph_label(store, 35, 33, 3, "past the end"));
    EXPECT_FALSE(put_glyph_label(store, 35, 33, -1, "before the start"));
}

TEST(AxisLabels, SwitchingTheSlotSystemOnFillsEveryStoreOfEverySlot) {
    TestBench b;
    Workbench& wb = b.wb;
    enable_new_3d_system(wb);
    ASSERT_TRUE(wb.vis.opengl_new_system_enable);
    // An ASSERT, as the loop below indexes myViz up to 17.
    ASSERT_EQ(wb.vis.maxNumberOfVisualisations, 18);
    for (int s = 0; s < 18; ++s) {
        const Visualisation& v = wb.vis.myViz[static_cast<std::size_t>(s)];
        EXPECT_EQ(glyph_label_text(v.dot_x_labels, 35, 50), "Time");
        EXPECT_EQ(glyph_label_text(v.dot_y_labels, 35, 50), "Compass heading 3D");
        EXPECT_EQ(glyph_label_text(v.dot_z_labels, 35, 49), "Climb rate");
        EXPECT_EQ(glyph_label_text(v.pcoords_labels, 35, 48), "Altitude");
        EXPECT_EQ(glyph_label_text(v.dot_colour_labels, 35, 49), "Marked Events");
        EXPECT_EQ(glyph_label_text(v.dot1d2d_colour_labels, 35, 48), "Marked Events");
        EXPECT_EQ(glyph_label_text(v.ball_colour_labels, 35, 48), "Time");
        EXPECT_EQ(glyph_label_text(v.hist1d2d_axis_labels, 40, 51), "Consecutiveness of nodes");
        // This store holds more than one list: record 149 is entry 49 of the list starting at
        // record 100.
        EXPECT_EQ(glyph_label_text(v.hist1d2d_axis_labels, 40, 149), "PPAM Smoothed");
        // The label has 27 characters, but a 25-wide record keeps one place for the count and 24
        // for glyphs, hence the cut after "smo".
        EXPECT_EQ(glyph_label_text(v.hist3d_axis_labels, 25, 200 + 37), "Geomag vectorial sum smo");
        EXPECT_EQ(glyph_label_text(v.orientation_axis_labels, 25, 3), "- Y");
        EXPECT_EQ(glyph_label_text(v.orientation_device_labels, 25, 3), "Orvena");
    }
    // No differentials here: 48 common labels and a tail of 3 make 51, and "Time" stays last in
    // the x list.
    EXPECT_EQ(wb.vis._3d_dot_plot_labels_y.size(), 51u);
    EXPECT_EQ(wb.vis._3d_dot_plot_labels_x.back(), "Time");
}

TEST(AxisLabels, HistogramRangeTextsAreCutToForty) {
    Visualisation v;
    translate_chars_to_number_array_1d2d_startstop_timedate(v, "12/03/2024 10:11:12", 0);
    // The last argument picks the store, 0 for the start and 1 for the stop. The 45 digits are cut
    // to 40 although the record is 50 wide.
    translate_chars_to_number_array_1d2d_startstop_timedate(v, std::string(45, '9'), 1);
    EXPECT_EQ(glyph_label_text(v.hist_start_label, 50, 0), "12/03/2024 10:11:12");
    EXPECT_EQ(v.hist_stop_label[0], 40);
}

TEST(OverlaySelections, FortyThreeNamesInOrder) {
    const auto& n = overlay_display_select_names();
    // The names are C strings, so EXPECT_STREQ compares their characters; index 42 is the
    // forty-third.
    EXPECT_STREQ(n[0], "Default");
    EXPECT_STREQ(n[1], "Default extra");
    EXPECT_STREQ(n[30], "Marked Events");
    EXPECT_STREQ(n[42], "Geomagnetism smoothed vectorial sum");
}

}  // namespace
}  // namespace vekt::testing
