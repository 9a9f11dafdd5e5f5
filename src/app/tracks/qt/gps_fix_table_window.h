#pragma once
// The fix table window ("GPS manipulation box"): every fix of the loaded GPS table as a scrolling
// row (counter, longitude, latitude, height, date, time and the step to the next fix), disabled
// fixes greyed; a double click toggles a fix's enabled state; the track beside the table. The
// buttons run the table's actions through the main window, as any control does.
#include <QTableWidget>
#include <QWidget>
#include <functional>

#include "controls/control_table.h"

namespace vekt {

struct Workbench;

class GpsFixTableWindow : public QWidget {
    Q_OBJECT
public:
    using Runner = std::function<void(const Handler&)>;
    GpsFixTableWindow(Workbench& wb, Runner run, QWidget* parent = nullptr);

    // Rows from the fix table as it is now.
    void refresh();
    QTableWidget* table() const { return table_; }
    QWidget* track() const { return track_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    Workbench& wb_;
    Runner run_;
    QTableWidget* table_ = nullptr;
    QWidget* track_ = nullptr;
    bool closing_from_control_ = false;

    friend class MainWindow;
};

}  // namespace vekt
