// The fix table window through the real main window: "GPS manipulation box" ticked opens it with a
// row per fix; a double click disables a fix, "Update/remove selected" keeps the others, "Close"
// unticks the box and the window goes.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>

#include "app/qt/gps_fix_table_window.h"
#include "app/workbench.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "ui/qt/main_window.h"

namespace vekt::testing {
namespace {

TEST(GpsFixTableWindow, RowsPerFixDisableRemoveAndClose) {
    TempDir dir;
    TestBench t;
    Workbench& wb = t.wb;
    wb.shell.settings_folder = dir.file("VEKT");
    MainWindow w(wb, nullptr);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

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

}  // namespace
}  // namespace vekt::testing
