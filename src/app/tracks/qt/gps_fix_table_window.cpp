/*
 * Shows the loaded GPS fixes as table rows beside a drawing of the track, with buttons that act on
 * them. A button or a double click passes a handler to run_ and then calls refresh, which reads
 * the workbench's fix table again, so the window keeps no fix data of its own beyond the cell
 * texts. Row i stands for fix i throughout, which is what lets a clicked row be used directly as a
 * fix index. Whether the window is wanted is held by the gps_table control, which both the Close
 * button and the frame's close untick.
 */
#include "app/tracks/qt/gps_fix_table_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "app/tracks/gps_actions.h"
#include "app/tracks/gps_display_actions.h"
#include "app/tracks/qt/gps_track_view.h"
#include "app/common/workbench.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

QString number(double v, int decimals) { return QString::number(v, 'f', decimals); }

// Pads with a zero to two digits, so 7 becomes "07"; a longer number is not cut.
QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

GpsFixTableWindow::GpsFixTableWindow(Workbench& wb, Runner run, QWidget* parent)
    : QWidget(parent, Qt::Window), wb_(wb), run_(std::move(run)) {
    setObjectName("gps_fix_table_window");
    setWindowTitle("GPS manipulation box");
    setAccessibleName("GPS manipulation box");
    auto* layout = new QVBoxLayout(this);
    table_ = new QTableWidget(this);
    table_->setObjectName("gps_fix_table");
    table_->setAccessibleName("GPS fixes");
    table_->setColumnCount(7);
    table_->setHorizontalHeaderLabels({"Counter", "Longitude", "Latitude", "Alt (m)", "Date", "Time", "Dist (m)"});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* top = new QHBoxLayout;
    top->addWidget(table_, 1);
    track_ = new GpsTrackView(wb_, this);
    top->addWidget(track_, 1);
    layout->addLayout(top);
    // The row is selected again after the refresh so that the toggled fix stays the chosen one.
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        run_([row](Workbench& w) { gps_plate_toggle_fix(w, row); });
        refresh();
        table_->selectRow(row);
    });

    auto* buttons = new QHBoxLayout;
    // The click handler captures h by value because it runs long after this constructor, and its
    // local names, are gone.
    const auto add = [&](const char* name, const char* caption, Handler h) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAccessibleName(caption);
        connect(b, &QPushButton::clicked, this, [this, h] {
            run_(h);
            refresh();
        });
        buttons->addWidget(b);
    };
    // Only unticks the control; this handler does not close the window itself.
    add("gps_plate_close", "Close", [](Workbench& w) { w.controls.set_checked(ctl::gps_table, false); });
    add("gps_plate_resync", "Resync to QM data", gps_plate_resync);
    add("gps_plate_clear_selected", "Clear selected", gps_plate_clear_selected);
    add("gps_plate_update_remove", "Update/remove selected", gps_plate_update_remove_selected);
    // The window's own save writes the same names again (after the question), without a new suffix.
    add("gps_plate_save", "Save GPS", [](Workbench& w) { export_gps_datafiles(w, false); });
    layout->addLayout(buttons);
    resize(1300, 560);
    refresh();
}

void GpsFixTableWindow::refresh() {
    track_->update();
    const GpsTable& t = wb_.gps.table;
    // The cap of 16777216 rows is applied while the count is still 64 bits wide, so a huge count
    // cannot overflow the int. Without a loaded GPS file the count is 0 and the table empties.
    const int n = wb_.gps.gps ? static_cast<int>(std::min<std::int64_t>(t.GPS_coords, 1 << 24)) : 0;
    table_->setRowCount(n);
    for (int i = 0; i < n; ++i) {
        // Seconds, split into hours, minutes and seconds below: 3725 shows as 01:02:05. The hours
        // are not wrapped at 24, so 90000 shows as 25:00:00.
        const std::int32_t s = t.gps_accum_time[static_cast<std::size_t>(i)];
        // The factor 1000 turns the stored step into the metres of the heading, 0.0125 into 12.50.
        // A fix beyond the end of gps_dist shows 0.00.
        const double step = static_cast<std::size_t>(i) < t.gps_dist.size() ? t.gps_dist[static_cast<std::size_t>(i)] * 1000.0 : 0.0;
        const QString cells[7] = {QString::number(i + 1),
                                  number(t.longitude(i), 7),
                                  number(t.latitude(i), 7),
                                  number(t.height(i), 1),
                                  two(t.day(i)) + "/" + two(t.month(i)) + "/" + QString::number(t.year(i)),
                                  two(s / 3600) + ":" + two(s / 60 % 60) + ":" + two(s % 60),
                                  number(step, 2)};
        // A fix that gps_enabled does not reach counts as enabled.
        const bool enabled = static_cast<std::size_t>(i) >= t.gps_enabled.size() || t.gps_enabled[static_cast<std::size_t>(i)] != 0;
        for (int c = 0; c < 7; ++c) {
            auto* item = table_->item(i, c);
            // Cells are created once, when a row is new, and reused by later refreshes; setItem
            // gives the table ownership of them.
            if (item == nullptr) {
                item = new QTableWidgetItem;
                table_->setItem(i, c, item);
            }
            item->setText(cells[c]);
            item->setForeground(enabled ? palette().color(QPalette::Text) : QColor(150, 150, 150));
        }
    }
}

void GpsFixTableWindow::closeEvent(QCloseEvent* e) {
    // Closed from its frame: the box on the GPS page follows.
    if (!closing_from_control_) run_([](Workbench& w) { w.controls.set_checked(ctl::gps_table, false); });
    e->accept();
}

}  // namespace vekt
