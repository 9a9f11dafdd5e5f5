/*
 * Paints the track from a picture that gps_track_picture lays out afresh for the widget's current
 * size at each paint.
 */
#include "app/tracks/qt/gps_track_view.h"

#include <QPainter>

#include "app/tracks/gps_track_controls.h"
#include "app/common/workbench.h"

namespace vekt {

GpsTrackView::GpsTrackView(const Workbench& wb, QWidget* parent) : QWidget(parent), wb_(wb) {
    setObjectName("gps_track_view");
    setAccessibleName("GPS track");
    setMinimumSize(320, 320);
}

void GpsTrackView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), background());
    if (!wb_.gps.gps) return;
    const GpsTrackPicture pic = gps_track_picture(wb_, width(), height());
    p.setRenderHint(QPainter::Antialiasing, true);
    // Starts at 1 because each line joins a fix to the one before it, in the colour of the later
    // fix.
    for (std::size_t i = 1; i < pic.x.size(); ++i) {
        const auto& c = pic.rgba[i];
        p.setPen(QPen(QColor(c[0], c[1], c[2], c[3]), 2.0));
        p.drawLine(QPointF(pic.x[i - 1], pic.y[i - 1]), QPointF(pic.x[i], pic.y[i]));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(mark_colour());
    // A second pass, so that later lines cannot cover the dots.
    for (std::size_t i = 0; i < pic.x.size(); ++i)
        if (pic.marked[i] != 0) p.drawEllipse(QPointF(pic.x[i], pic.y[i]), mark_radius, mark_radius);
}

}  // namespace vekt
