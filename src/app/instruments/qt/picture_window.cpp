/*
 * Shows a picture made of raw pixels in a window of its own and reports the column of a left click
 * to its owner. Content is checked and copied in, the window takes the picture's size, and a
 * repaint is requested. Painting composes the pointer line and labels on a copy, so the stored
 * picture stays unmarked and the next content starts afresh.
 */
#include "app/instruments/qt/picture_window.h"

#include <QMouseEvent>
#include <QPainter>

namespace vekt {

PictureWindow::PictureWindow(const QString& title, std::function<void(int)> clicked, QWidget* parent)
    : QWidget(parent, Qt::Window), clicked_(std::move(clicked)) {
    setWindowTitle(title);
    setObjectName(title);
}

void PictureWindow::show_content(const PictureContent& c) {
    // Content with too few pixels is ignored and the former picture stays; 640 by 480 needs 307200
    // values.
    if (c.width <= 0 || c.height <= 0 || c.pixels == nullptr ||
        c.pixels->size() < static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height))
        return;
    QImage img(c.width, c.height, QImage::Format_RGB32);
    for (int y = 0; y < c.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // The top byte is filled with 0xFF, as Format_RGB32 expects.
        for (int x = 0; x < c.width; ++x)
            line[x] = 0xFF000000u | (*c.pixels)[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) + static_cast<std::size_t>(x)];
    }
    picture_ = img;
    pointer_x_ = c.pointer_x;
    labels_ = c.labels;
    setFixedSize(c.width, c.height);
    update();
}

QImage PictureWindow::drawn() const {
    QImage img = picture_;
    if (img.isNull()) return img;
    QPainter p(&img);
    if (pointer_x_ >= 0) {
        p.setPen(Qt::white);
        p.drawLine(pointer_x_, 0, pointer_x_, img.height() - 1);
    }
    QFont f = p.font();
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(Qt::white);
    int y = 50;
    for (const std::string& l : labels_) {
        p.drawText(80, y, QString::fromStdString(l));
        y += 20;
    }
    return img;
}

void PictureWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.drawImage(0, 0, drawn());
}

void PictureWindow::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && clicked_) clicked_(static_cast<int>(e->position().x()));
}

}  // namespace vekt
