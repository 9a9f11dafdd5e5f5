/*
 * Paints a value as a vertical line; set_line stores the range, fixes the widget's size from it
 * and requests the repaint.
 */
#include "ui/qt/indicator_strip.h"

#include <QPainter>

#include <algorithm>

namespace vekt {

IndicatorStrip::IndicatorStrip(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IndicatorStrip::set_line(int minimum, int maximum, int value) {
    // Swapped ends are put in order, as std::clamp needs its low bound first.
    minimum_ = std::min(minimum, maximum);
    maximum_ = std::max(minimum, maximum);
    value_ = std::clamp(value, minimum_, maximum_);
    setFixedSize(sizeHint());
    update();
}

// Both ends get a column: -100 to 100 is 201 pixels wide.
QSize IndicatorStrip::sizeHint() const { return {maximum_ - minimum_ + 1, 18}; }

void IndicatorStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(24, 24, 32));
    // The strip's middle, where a value of 0 stands.
    p.setPen(QColor(90, 90, 100));
    const int mid = (maximum_ - minimum_) / 2;
    p.drawLine(mid, 0, mid, height() - 1);
    p.setPen(QPen(line_colour(), 1));
    p.drawLine(line_x(), 0, line_x(), height() - 1);
}

}  // namespace vekt
