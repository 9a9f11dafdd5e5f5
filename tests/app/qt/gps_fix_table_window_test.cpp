// The fix table window through the real main window: "GPS manipulation box" ticked opens it with a
// row per fix; a double click disables a fix, "Update/remove selected" keeps the others, "Close"
// unticks the box and the window goes. Beside the table, the GPS page's track with the marks of
// the environment search.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/tracks/qt/gps_fix_table_window.h"
#include "app/tracks/qt/gps_track_view.h"
#include "app/common/workbench.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "ui/qt/main_window.h"

namespace vekt::testing {
namespace {

// The real main window on a fresh workbench, shown.
class GpsFixTableAndTrack : public ::testing::Test {
protected:
    TempDir dir;
    TestBench t;
    Workbench& wb = t.wb;
    std::unique_ptr<MainWindow> window;

    void SetUp() override {
        wb.shell.settings_folder = dir.file("VEKT");
        window = std::make_unique<MainWindow>(wb, nullptr);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
};

TEST_F(GpsFixTableAndTrack, FixTableRowsPerFixDisableRemoveAndClose) {
    MainWindow& w = *window;

    auto* box = qobject_cast<QCheckBox*>(w.widget("gps_table"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isEnabled()) << "no fixes yet";

    const std::string csv =
        "Date,Time,Latitude,Longitude,Height\r\n31/03/2021,23:59:58,51.2,-4.2,6\r\n31/03/2021,23:59:59,51.2001,-4.2002,7\r\n"
        "01/04/2021,00:00:00,51.2003,-4.2001,8\r\n01/04/2021,00:00:02,51.2006,-4.2003,9\r\n";
    std::ofstream(dir.file("fixes.csv"), std::ios::binary) << csv;
    t.fakes.files.choices.push_back({true, dir.file("fixes.csv"), 1});
    static_cast<QPushButton*>(w.widget("load_gps_raw_file"))->click();
    ASSERT_TRUE(wb.gps.gps);
    ASSERT_TRUE(wait_for([&] { return box->isEnabled(); }, 5000));

    box->click();
    ASSERT_TRUE(wait_for([&] { return w.gps_fix_table() != nullptr && w.gps_fix_table()->isVisible(); }, 5000));
    QTableWidget* table = w.gps_fix_table()->table();
    ASSERT_EQ(table->rowCount(), 4);
    ASSERT_EQ(table->columnCount(), 7);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Counter");
    EXPECT_EQ(table->horizontalHeaderItem(6)->text(), "Dist (m)");
    EXPECT_EQ(table->item(1, 0)->text(), "2");
    EXPECT_EQ(table->item(1, 1)->text(), "-4.2002000");
    EXPECT_EQ(table->item(1, 2)->text(), "51.2001000");
    EXPECT_EQ(table->item(2, 4)->text(), "01/04/2021");
    EXPECT_EQ(table->item(2, 5)->text(), "00:00:00");

    // A double click on the second row disables that fix.
    const QRect cell = table->visualItemRect(table->item(1, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(wait_for([&] { return wb.gps.table.gps_enabled.size() == 4u && wb.gps.table.gps_enabled[1] == 0; }, 3000));
    ASSERT_EQ(wb.gps.table.gps_enabled.size(), 4u);
    EXPECT_EQ(wb.gps.table.gps_enabled[1], 0);
    EXPECT_EQ(wb.gps.table.gps_enabled[0], 1);

    auto* update = w.gps_fix_table()->findChild<QPushButton*>("gps_plate_update_remove");
    ASSERT_NE(update, nullptr);
    update->click();
    EXPECT_EQ(wb.gps.table.GPS_coords, 3);
    EXPECT_EQ(t.fakes.prompts.last_text(), "3 GPS fixes kept.");
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(1, 1)->text(), "-4.2001000");

    w.gps_fix_table()->findChild<QPushButton*>("gps_plate_close")->click();
    EXPECT_FALSE(wb.controls.checked("gps_table"));
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(wait_for([&] { return w.gps_fix_table() == nullptr; }, 5000));
}

struct EnvFix {
    double lat, lon, temp;
};
// A zigzag walk a few hundred metres across, its temperature rising and falling.
const EnvFix fixes[] = {{51.2000, -4.2000, 10}, {51.2010, -4.1990, 12}, {51.2005, -4.1975, 21},
                        {51.2020, -4.1960, 14}, {51.2012, -4.1945, 25}, {51.2030, -4.1930, 11}};

void type_into(MainWindow& w, const char* name, const char* text) {
    auto* e = qobject_cast<QLineEdit*>(w.widget(name));
    ASSERT_NE(e, nullptr) << name;
    e->selectAll();
    QTest::keyClicks(e, text);
}

bool is_mark(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }

// The GPS page's track in the fix table window: an environment file chosen with "Preload GPS
// data file", the bounds typed and "Search" pressed on the GPS page, "Draw GPS points matching
// behaviour below" ticked: the marked fixes show as red dots where the fixes lie, the others do
// not, and unticking the box takes the dots away.
TEST_F(GpsFixTableAndTrack, TrackShowsTheMarkedFixesAsRedDotsWhereTheyLie) {
    MainWindow& w = *window;

    std::ostringstream env;
    env << "Date,Time,Latitude,Longitude,Height,Temp\r\n";
    for (int i = 0; i < 6; ++i) env << "31/03/2021,12:00:0" << i << "," << fixes[i].lat << "," << fixes[i].lon << ",5," << fixes[i].temp << "\r\n";
    std::ofstream(dir.file("walk.bab"), std::ios::binary) << env.str();
    t.fakes.files.choices.push_back({true, dir.file("walk.bab"), 2});
    static_cast<QPushButton*>(w.widget("load_gps_raw_file"))->click();
    ASSERT_TRUE(wb.gps.gps_environ_loaded);

    // Temperatures above 20: fixes 3 and 5.
    auto* above = qobject_cast<QCheckBox*>(w.widget("gps_environ_greater_than_cb"));
    ASSERT_NE(above, nullptr);
    above->click();
    type_into(w, "gps_environ_greater_than_tb", "20");
    static_cast<QPushButton*>(w.widget("gps_environ_selecting_specific_behaviour_button"))->click();

    auto* box = qobject_cast<QCheckBox*>(w.widget("gps_table"));
    ASSERT_TRUE(wait_for([&] { return box->isEnabled(); }, 5000));
    box->click();
    ASSERT_TRUE(wait_for([&] { return w.gps_fix_table() != nullptr && w.gps_fix_table()->isVisible(); }, 5000));
    QWidget* track = w.gps_fix_table()->track();
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(wait_for([&] { return track->isVisible() && track->width() > 100; }, 5000));

    // Where each fix lies: metres east and north of the middle, the longer extent filling the
    // picture less 12 pixels each side.
    const auto pixel_of = [&](int i) {
        double lon0 = 1e9, lon1 = -1e9, lat0 = 1e9, lat1 = -1e9;
        for (const EnvFix& f : fixes) {
            lon0 = std::min(lon0, f.lon), lon1 = std::max(lon1, f.lon);
            lat0 = std::min(lat0, f.lat), lat1 = std::max(lat1, f.lat);
        }
        const double c = std::cos((lat0 + lat1) / 2 * M_PI / 180);
        const double k = std::min(track->width() - 24, track->height() - 24) / std::max((lon1 - lon0) * c, lat1 - lat0);
        return QPoint(static_cast<int>(std::lround(track->width() / 2.0 + (fixes[i].lon - (lon0 + lon1) / 2) * c * k)),
                      static_cast<int>(std::lround(track->height() / 2.0 - (fixes[i].lat - (lat0 + lat1) / 2) * k)));
    };
    const auto marks_seen = [&] {
        const QImage img = track->grab().toImage();
        std::vector<int> seen;
        for (int i = 0; i < 6; ++i)
            if (is_mark(img.pixel(pixel_of(i)))) seen.push_back(i);
        return seen;
    };
    EXPECT_TRUE(marks_seen().empty()) << "the marks are drawn only when asked for";

    auto* draw = qobject_cast<QCheckBox*>(w.widget("gps_environ_selecting_specific_behaviour_values_cb"));
    ASSERT_NE(draw, nullptr);
    ASSERT_TRUE(draw->isEnabled());
    EXPECT_EQ(draw->text(), "Draw GPS points matching behaviour below");
    draw->click();
    ASSERT_TRUE(wait_for([&] { return marks_seen().size() == 2; }, 5000));
    EXPECT_EQ(marks_seen(), (std::vector<int>{2, 4}));
    // The track itself runs through the unmarked fixes.
    const QImage img = track->grab().toImage();
    EXPECT_NE(img.pixel(pixel_of(0)), GpsTrackView::background().rgb());

    draw->click();
    ASSERT_TRUE(wait_for([&] { return marks_seen().empty(); }, 5000));

    // Coloured by the temperature: each piece of the track takes the colour of the value at the
    // fix it runs to, from the environment's colour plane.
    const auto middle = [&](int i) { return (pixel_of(i) + pixel_of(i + 1)) / 2; };
    // The line's own colour: the pixel about the point least mixed with the background.
    const auto line_colour = [&](const QImage& img, QPoint at) {
        const QColor bg = GpsTrackView::background();
        QRgb best = img.pixel(at);
        int most = -1;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QRgb c = img.pixel(at + QPoint(dx, dy));
                const int d = std::abs(qRed(c) - bg.red()) + std::abs(qGreen(c) - bg.green()) + std::abs(qBlue(c) - bg.blue());
                if (d > most) most = d, best = c;
            }
        return best;
    };
    EXPECT_EQ(line_colour(track->grab().toImage(), middle(0)) & 0xffffff, 0xffffffu) << "a plain track is white";
    auto* colour_by = qobject_cast<QCheckBox*>(w.widget("opengl_gps_colour_by_cb"));
    ASSERT_NE(colour_by, nullptr);
    colour_by->click();
    ASSERT_TRUE(wait_for([&] { return (line_colour(track->grab().toImage(), middle(0)) & 0xffffff) != 0xffffffu; }, 5000));
    const QImage coloured = track->grab().toImage();
    const std::vector<double>& planes = wb.gps_display.gps_3d_array_col;
    ASSERT_EQ(planes.size(), 7u * 4u * 6u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        const QRgb c = line_colour(coloured, middle(i));
        const std::size_t at = 4 * 6 + 4 * static_cast<std::size_t>(i + 1);  // plane 1, fix i + 1
        EXPECT_NEAR(qRed(c), planes[at] * 255, 40);
        EXPECT_NEAR(qGreen(c), planes[at + 1] * 255, 40);
        EXPECT_NEAR(qBlue(c), planes[at + 2] * 255, 40);
    }
}

}  // namespace
}  // namespace vekt::testing
