// A processed differential offered where the window lets a user choose a source: the 1D/2D and 3D
// histograms' channel choosers and PPAM's source. PPAM computed from it through its own button
// holds the values of the cubic written out here from the decoded channel. A turning-point
// conversion that has to lower the current marked-event value leaves the three boxes that show
// that value agreeing.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/view_hand.h"

namespace vekt::testing {
namespace {

std::vector<std::string> entries(const MainWindow& w, const std::string& name) {
    show_page_of(w, name);
    auto* c = qobject_cast<QComboBox*>(w.widget(name));
    EXPECT_NE(c, nullptr) << name;
    std::vector<std::string> v;
    if (c == nullptr) return v;
    EXPECT_TRUE(c->isVisible()) << name << " cannot be reached";
    for (int k = 0; k < c->count(); ++k) v.push_back(c->itemText(k).toStdString());
    return v;
}

void type_into(const MainWindow& w, const std::string& name, const std::string& text) {
    show_page_of(w, name);
    auto* e = qobject_cast<QLineEdit*>(w.widget(name));
    ASSERT_NE(e, nullptr) << name;
    // Typed as a user types: the old text selected and replaced key by key.
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QString::fromStdString(text));
    settle(50);
    ASSERT_EQ(e->text().toStdString(), text);
}

// "Accel X" (entry 4 of the available channels) added with the default range 5 and processed.
void process_accel_x(const MainWindow& w) {
    show_page_of(w, "differential_channels_channels_enable_cbl");
    auto* available = qobject_cast<QListWidget*>(w.widget("differential_channels_channels_enable_cbl"));
    ASSERT_NE(available, nullptr);
    ASSERT_EQ(available->item(4)->text().toStdString(), "Accel X");
    available->item(4)->setCheckState(Qt::Checked);
    click(w, "differential_channels_add_button");
    click(w, "differential_channels_process_button");
    settle(100);
}

TEST(DifferentialChoosers, HistogramAndPpamChoosersOfferTheDifferentialAndPpamReadsIt) {
    Window win("1000000");
    Workbench& wb = win.wb;
    MainWindow& w = *win.w;
    const std::int64_t n = wb.store.target_events;
    ASSERT_GT(n, 1000);

    // Before any differential the histogram choosers hold their fixed channels.
    const std::vector<std::string> x0 = entries(w, "opengl_box4_1d2d_histplot_x");
    ASSERT_EQ(x0.size(), 52u);
    EXPECT_EQ(x0[0], "Accel vectorial sum");
    EXPECT_EQ(x0[5], "Accel X smooth");
    EXPECT_EQ(x0[47], "Light level");
    EXPECT_EQ(x0[48], "PPAM");
    EXPECT_EQ(x0[49], "PPAM Smoothed");
    EXPECT_EQ(x0[50], "Time");
    EXPECT_EQ(x0[51], "Consecutiveness of nodes");
    EXPECT_EQ(entries(w, "opengl_box4_1d2d_histplot_y").size(), 50u);
    for (const char* axis : {"opengl_even_select_3d_graph_combo_x", "opengl_even_select_3d_graph_combo_y",
                             "opengl_even_select_3d_graph_combo_z"})
        EXPECT_EQ(entries(w, axis).size(), 48u) << axis;
    ASSERT_EQ(entries(w, "ppam_combo").size(), 65u);

    process_accel_x(w);
    const std::string diff = "Diff Accel X (R=5)";
    const std::vector<std::string> x = entries(w, "opengl_box4_1d2d_histplot_x");
    ASSERT_EQ(x.size(), 53u);
    EXPECT_EQ(x[52], diff);
    const std::vector<std::string> y = entries(w, "opengl_box4_1d2d_histplot_y");
    ASSERT_EQ(y.size(), 51u);
    EXPECT_EQ(y[49], "PPAM Smoothed");
    EXPECT_EQ(y[50], diff);
    for (const char* axis : {"opengl_even_select_3d_graph_combo_x", "opengl_even_select_3d_graph_combo_y",
                             "opengl_even_select_3d_graph_combo_z"}) {
        const std::vector<std::string> h = entries(w, axis);
        ASSERT_EQ(h.size(), 49u) << axis;
        EXPECT_EQ(h[47], "Light level") << axis;
        EXPECT_EQ(h[48], diff) << axis;
    }
    const std::vector<std::string> p = entries(w, "ppam_combo");
    ASSERT_EQ(p.size(), 66u);
    EXPECT_EQ(p[39], "Pitch smoothed");
    EXPECT_EQ(p[65], diff);

    // PPAM of the differential: X^3 0, X^2 0, X 1, constant term 0, so PPAM = VeDBA smoothed - d.
    auto* ppam = qobject_cast<QComboBox*>(w.widget("ppam_combo"));
    ASSERT_NE(ppam, nullptr);
    ppam->setCurrentIndex(65);
    settle(50);
    ASSERT_EQ(wb.controls.selected("ppam_combo"), 65);
    type_into(w, "pam_ax3_tb", "0");
    type_into(w, "pam_bx2_tb", "0");
    type_into(w, "pam_cx_tb", "1");
    type_into(w, "pam_d_tb", "0");
    type_into(w, "pam_minimum_pitch_tb", "-89");
    click(w, "calculate_ppam_button");
    settle(100);

    // The differential written out: (x[i + 2] - x[i - 2]) / 4096 for i = 3 .. n - 3, else 0.
    const std::int32_t* ax = wb.store.channel(0);
    const std::int32_t* vedba_sm = wb.store.channel(111);
    const std::int32_t* out = wb.store.channel(162);
    int differing = 0, checked = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const float d = i >= 3 && i < n - 2 ? static_cast<float>((ax[i + 2] - ax[i - 2]) / 4096.0) : 0.0f;
        const double want = std::trunc((vedba_sm[i] / 4096.0 - static_cast<double>(d)) * 4096.0);
        differing += std::abs(out[i] - want) > 1.0;
        ++checked;
    }
    EXPECT_EQ(checked, n);
    EXPECT_EQ(differing, 0);
    // Not the pitch: the default source would give other values where the animal moves.
    int from_differential = 0;
    for (std::int64_t i = 3; i < n - 2; ++i) from_differential += ax[i + 2] != ax[i - 2];
    EXPECT_GT(from_differential, n / 10);
}

TEST(DifferentialChoosers, ATurningPointConversionLeavesTheThreeValueBoxesAgreeing) {
    Window win("1000000");
    Workbench& wb = win.wb;
    MainWindow& w = *win.w;
    process_accel_x(w);

    // 9 typed as the current marked-event value: every box that shows it says 9.
    type_into(w, "marked_events_category_value_tb", "9");
    EXPECT_EQ(wb.controls.text("bookmarks_me_value_tb"), "9");
    EXPECT_EQ(wb.controls.text("expression_build_marked_events_category_value_tb"), "9");

    // The conversion marks with the value and the value + 1, so it uses 8: all three show 8.
    click(w, "turning_points_convert_button");
    settle(100);
    for (const char* box : {"marked_events_category_value_tb", "bookmarks_me_value_tb",
                            "expression_build_marked_events_category_value_tb"})
        EXPECT_EQ(wb.controls.text(box), "8") << box;
    auto* shown = qobject_cast<QLineEdit*>(w.widget("marked_events_category_value_tb"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text().toStdString(), "8");
}

}  // namespace
}  // namespace vekt::testing
