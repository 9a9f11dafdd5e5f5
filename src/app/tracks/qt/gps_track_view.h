#pragma once
// The GPS page's track, north up with equal metres both ways: lines between consecutive fixes
// in the track's colours and, while "Draw GPS points matching behaviour below" is ticked, a red
// dot on every fix the environment search marked.
#include <QWidget>

namespace vekt {

struct Workbench;

class GpsTrackView : public QWidget {
    Q_OBJECT
public:
    explicit GpsTrackView(const Workbench& wb, QWidget* parent = nullptr);

    static constexpr int mark_radius = 4;
    static QColor background() { return QColor(24, 24, 32); }
    static QColor mark_colour() { return QColor(255, 0, 0); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    const Workbench& wb_;
};

}  // namespace vekt
