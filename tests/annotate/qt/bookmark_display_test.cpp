// The switches of the "Bookmarks" page that say how a bookmark's band is drawn, each ticked in the
// real window and checked in the rendered frame: the fill between the limit lines, the limit lines
// themselves, the enhanced fill, the category tag above the band and "Hide bookmarks"; and the
// two "View" buttons painting their swatches with the colour of their boxes.
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/view_hand.h"

namespace vekt::testing {
namespace {

// The bookmark colour 180, 100, 100 blended over the dark background at some opacity.
bool reddish(QRgb p) {
    return qRed(p) > 50 && qRed(p) > qGreen(p) + 25 && qRed(p) > qBlue(p) + 25 && std::abs(qGreen(p) - qBlue(p)) < 12;
}

struct Box {
    int x0, x1, y0, y1;
};

int count_reddish(const QImage& img, const Box& b) {
    int n = 0;
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x) n += reddish(img.pixel(x, y));
    return n;
}

double mean_red(const QImage& img, const Box& b) {
    double s = 0;
    int n = 0;
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x)
            if (reddish(img.pixel(x, y))) s += qRed(img.pixel(x, y)), ++n;
    return n > 0 ? s / n : 0;
}

void tick(const MainWindow& w, const std::string& name) {
    click(w, name);
    settle(50);
}

TEST(BookmarkDisplay, EachSwitchChangesTheBandInTheFrame) {
    Window win("1000000");
    Workbench& wb = win.wb;
    MainWindow& w = *win.w;
    const std::int64_t n = wb.store.target_events;
    const int W = win.W(), H = win.H();

    // A bookmark over the second quarter of the split, made between the white lines.
    show_page_of(w, "values_slider");
    auto* left = qobject_cast<QSlider*>(w.widget("values_slider"));
    auto* right = qobject_cast<QSlider*>(w.widget("values2_slider"));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    left->setValue(static_cast<int>(n / 4));
    right->setValue(static_cast<int>(n / 2));
    ASSERT_TRUE(wait_for([&] { return !loop_has_pending_work(wb); }, 10000));
    click(w, "bookmark_add_button");
    settle();
    ASSERT_EQ(wb.bookmarks.table.size(), 1u);
    // The white lines away from the band's ends, where they would cover its limit lines.
    left->setValue(static_cast<int>(n / 16));
    right->setValue(static_cast<int>(n / 8));
    ASSERT_TRUE(wait_for([&] { return !loop_has_pending_work(wb); }, 10000));
    settle();

    // The band lies between scene heights 0.25 and 0.35 (the bookmark band's edges), from the
    // bookmark's first sample to one past its last: columns at a quarter and a half of the traces.
    const int xa = column_at(static_cast<double>(n / 4) / static_cast<double>(n), W, H);
    const int xb = column_at(static_cast<double>(n / 2 + 1) / static_cast<double>(n), W, H);
    const int top = pixel_of(0, 0.35, W, H).y(), bottom = pixel_of(0, 0.25, W, H).y();
    const Box inside{xa + 6, xb - 6, top + 3, bottom - 3};
    const Box left_edge{xa - 2, xa + 2, top + 3, bottom - 3};
    const Box above{xa, xa + 120, pixel_of(0, 0.42, W, H).y(), top - 2};
    const int inside_area = (inside.x1 - inside.x0 + 1) * (inside.y1 - inside.y0 + 1);
    const int edge_rows = bottom - top - 5;

    // The traces alone, as "Hide bookmarks" leaves them: what the band adds is counted above it.
    tick(w, "bookmarks_hide_cb");
    const QImage bare = frame(w, 400);
    const int bare_inside = count_reddish(bare, inside), bare_edge = count_reddish(bare, left_edge);
    const int bare_above = count_reddish(bare, above);
    tick(w, "bookmarks_hide_cb");

    // As the page starts: filled, with its limit lines, no tag.
    const QImage plain = frame(w, 400);
    EXPECT_GT(count_reddish(plain, inside), bare_inside + inside_area / 3);
    EXPECT_GT(count_reddish(plain, left_edge), bare_edge + edge_rows / 2);
    EXPECT_LE(count_reddish(plain, above), bare_above + 2);
    const double plain_red = mean_red(plain, inside);

    // "Fill between bookmark lines" off: the lines stay, the inside is as bare.
    tick(w, "bookmark_fill_between_limit_lines_cb");
    const QImage lines_only = frame(w, 400);
    EXPECT_LE(count_reddish(lines_only, inside), bare_inside + inside_area / 50);
    EXPECT_GT(count_reddish(lines_only, left_edge), bare_edge + edge_rows / 2);

    // "Show bookmark limit lines (2D)" off as well: nothing of the band is left.
    tick(w, "bookmark_limit_lines_cb");
    const QImage nothing = frame(w, 400);
    EXPECT_LE(count_reddish(nothing, inside), bare_inside + inside_area / 50);
    EXPECT_LE(count_reddish(nothing, left_edge), bare_edge + 2);

    // The fill back, enhanced: twice as opaque, so nearer the bookmark's own red.
    tick(w, "bookmark_fill_between_limit_lines_cb");
    tick(w, "bookmark_enhance_cb");
    const QImage enhanced = frame(w, 400);
    EXPECT_GT(count_reddish(enhanced, inside), bare_inside + inside_area / 3);
    EXPECT_GT(mean_red(enhanced, inside), plain_red + 30);

    // "Show bookmark tags": the category's name written above the band in the bookmark's colour.
    tick(w, "bookmark_tags_cb");
    const QImage tagged = frame(w, 400);
    EXPECT_GT(count_reddish(tagged, above), bare_above + 20);

    // "Hide bookmarks": no band, no line, no tag.
    tick(w, "bookmarks_hide_cb");
    const QImage hidden = frame(w, 400);
    EXPECT_LE(count_reddish(hidden, inside), bare_inside + inside_area / 50);
    EXPECT_LE(count_reddish(hidden, left_edge), bare_edge + 2);
    EXPECT_LE(count_reddish(hidden, above), bare_above + 2);
    // Shown again.
    tick(w, "bookmarks_hide_cb");
    EXPECT_GT(count_reddish(frame(w, 400), inside), bare_inside + inside_area / 3);
}

TEST(BookmarkDisplay, ViewPaintsEachSwatchWithItsBoxes) {
    Window win("1000000");
    MainWindow& w = *win.w;
    const auto type_into = [&](const std::string& name, const std::string& text) {
        show_page_of(w, name);
        auto* e = qobject_cast<QLineEdit*>(w.widget(name));
        ASSERT_NE(e, nullptr) << name;
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QString::fromStdString(text));
    };
    type_into("bookmark_combo_x", "12");
    type_into("bookmark_combo_y", "200");
    type_into("bookmark_combo_z", "300");  // held to 255
    click(w, "bookmark_colour_view_button");
    type_into("bookmark_categ_combo_x", "7");
    type_into("bookmark_categ_combo_y", "8");
    type_into("bookmark_categ_combo_z", "9");
    click(w, "bookmark_categ_colour_view_button");
    settle(100);
    EXPECT_EQ(win.wb.controls.text("bookmark_combo_z"), "255");
    for (const auto& [swatch, rgb] : {std::pair{"bookmark_colour_swatch", qRgb(12, 200, 255)},
                                      std::pair{"bookmark_categ_colour_swatch", qRgb(7, 8, 9)}}) {
        show_page_of(w, swatch);
        QWidget* s = w.widget(swatch);
        ASSERT_NE(s, nullptr) << swatch;
        ASSERT_TRUE(s->isVisible()) << swatch;
        const QImage shot = s->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.pixel(1, 1) & 0xffffff, static_cast<QRgb>(rgb) & 0xffffff) << swatch;
    }
}

}  // namespace
}  // namespace vekt::testing
