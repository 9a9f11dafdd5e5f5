/*
 * Drives two dialogs through their Qt widgets and checks both directions: workbench data reaching
 * the widgets, and a moved slider reaching the scheme and asking for a redraw. Widgets are found
 * by object name, so renaming one makes the lookup return null.
 */
#include <gtest/gtest.h>

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QSlider>

#include "app/view/qt/colour_scheme_dialog.h"
#include "support/test_support.h"

namespace vekt {
namespace {

TEST(ColourSchemeDialog, RoleListDrivesSlidersAndSlidersWriteTheRole) {
    testing::TestBench t;
    ColourSchemeDialog d(t.wb);
    auto* roles = d.findChild<QComboBox*>("colourscheme_2d");
    auto* red = d.findChild<QSlider*>("colourscheme_2d_red");
    ASSERT_NE(roles, nullptr);
    ASSERT_NE(red, nullptr);
    // The list offers roles 0 to 106, so its index is also the role number.
    EXPECT_EQ(roles->count(), 107);
    roles->setCurrentIndex(18);  // "Temperature white bkgd": red 150
    EXPECT_EQ(red->value(), 150);
    red->setValue(17);
    EXPECT_EQ(t.wb.colours2d.scheme.role(18).red, 17);
    EXPECT_GT(t.wb.requests.redraw_screen, 0);
}

TEST(SecondsHistDialog, ShowsBinsOneTo99) {
    testing::TestBench t;
    t.wb.store.allocate(300);
    t.wb.store.target_events = 300;
    // Seconds run from 0 to 11 in twelve runs of 25 samples. No later second closes the last run,
    // so bin 25 holds 11.
    for (int i = 0; i < 300; ++i) t.wb.store.at(10, i) = i / 25;
    SecondsHistDialog d(t.wb, [] { return std::pair<std::int64_t, std::int64_t>(0, 0); });
    d.generate();
    auto series = d.chart()->series();
    ASSERT_EQ(series.size(), 1);
    auto* bars = qobject_cast<QBarSeries*>(series[0]);
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->barSets().size(), 1);
    EXPECT_EQ(bars->barSets()[0]->count(), 99);
    EXPECT_EQ(bars->barSets()[0]->at(24), 11);  // bin 25: eleven closed seconds
    EXPECT_EQ(d.chart()->title(), "Events per second");
}

}  // namespace
}  // namespace vekt
