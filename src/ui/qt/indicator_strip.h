#pragma once
// A strip with one vertical line across it, placed at a value between the strip's ends: the live
// page's indicator of one smoothed sensor axis. One pixel of the strip per unit of the value.
#include <QWidget>

namespace vekt {

class IndicatorStrip : public QWidget {
    Q_OBJECT
public:
    explicit IndicatorStrip(QWidget* parent = nullptr);
    void set_line(int minimum, int maximum, int value);
    int line_x() const { return value_ - minimum_; }  // the line's column in the strip
    QSize sizeHint() const override;

    static QColor line_colour() { return QColor(0, 200, 255); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int minimum_ = 0, maximum_ = 0, value_ = 0;
};

}  // namespace vekt
