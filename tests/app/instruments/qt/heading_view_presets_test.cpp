// "View Q'mar" on the "Wireless" page pressed in the real window: the "3 Dimensions" page comes
// to the front, the 2D-3D link and the point-heading display are ticked, the view takes its
// presets, the live smoothing becomes 10 and the magnetometer offsets typed into the boxes (but
// not set with their own button) are applied to the offset channels.
#include <QAbstractButton>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/view_hand.h"

namespace vekt::testing {
namespace {

void type_into(const MainWindow& w, const std::string& name, const std::string& text) {
    show_page_of(w, name);
    auto* e = qobject_cast<QLineEdit*>(w.widget(name));
    ASSERT_NE(e, nullptr) << name;
    e->setFocus();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);  // the typed text replaces the selection
    QTest::keyClicks(e, QString::fromStdString(text));
}

std::string front_page(const MainWindow& w) {
    const auto* tabs = w.findChild<QTabWidget*>("tabControl1");
    return tabs == nullptr ? std::string() : tabs->tabText(tabs->currentIndex()).toStdString();
}

bool ticked(const MainWindow& w, const char* name) {
    const auto* b = qobject_cast<QAbstractButton*>(w.widget(name));
    return b != nullptr && b->isChecked();
}

TEST(HeadingViewPresets, ViewQmarSetsThePageTheBoxesThePresetsAndTheOffsets) {
    Window s("100000");
    Workbench& wb = s.wb;
    ASSERT_FALSE(ticked(*s.w, "sync_2d_3d_cb"));
    ASSERT_FALSE(ticked(*s.w, "quilmar_3d_heading_cb"));
    // Offsets typed on the orientation page; "Set using above values" is not pressed. A box that
    // holds no number counts as 0 and shows it.
    const std::int32_t off[3] = {200, -50, 0};
    type_into(*s.w, "geomag_offset_x_tb", "200");
    type_into(*s.w, "geomag_offset_y_tb", "-50");
    type_into(*s.w, "geomag_offset_z_tb", "abc");
    const std::int64_t n = wb.store.target_events;
    ASSERT_GT(n, 0);
    for (int a = 0; a < 3; ++a)
        ASSERT_EQ(wb.store.channel(83 + a)[10], wb.store.channel(3 + a)[10]) << "no offset applied yet, axis " << a;

    click(*s.w, "heading_test_button");
    settle(100);

    EXPECT_EQ(front_page(*s.w), "3 Dimensions");
    EXPECT_TRUE(ticked(*s.w, "sync_2d_3d_cb"));
    EXPECT_TRUE(ticked(*s.w, "quilmar_3d_heading_cb"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(s.w->widget("realtime_smoothing_tb"))->text().toStdString(), "10");
    EXPECT_EQ(wb.base.view.opengl_horiz_val, 50);
    EXPECT_EQ(wb.base.view.opengl_sphere_trans_val, 25);
    EXPECT_EQ(wb.base.view.opengl_pixel_size_val, 8);
    EXPECT_DOUBLE_EQ(wb.base.view.opengl_size_val, 25.0);
    EXPECT_EQ(qobject_cast<QLineEdit*>(s.w->widget("geomag_offset_z_tb"))->text().toStdString(), "0");
    // Channels 83-85 are the magnetometer minus the offsets at every sample.
    int wrong = 0;
    for (int a = 0; a < 3; ++a)
        for (std::int64_t i = 0; i < n; ++i)
            if (wb.store.channel(83 + a)[i] != wb.store.channel(3 + a)[i] - off[a]) ++wrong;
    EXPECT_EQ(wrong, 0);
    // The window stays usable: the loop settles again.
    EXPECT_TRUE(wait_for([&] { return idle(wb, *s.loop, *s.w); }));
}

}  // namespace
}  // namespace vekt::testing
