/*
 * Paints pictures in memory with QPainter, so there is something to show when no usable image file
 * lies beside the program. load_picture tries a file in the program folder first and falls back to
 * make_help_picture, which looks the name up in a fixed table. make_splash_picture stands apart
 * from that lookup and takes no name. Both painting functions use draw_traces for their sample
 * curves. Nothing is cached, so a repeated call reads or paints again.
 */
#include "app/shell/qt/pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace vekt {

namespace {

// A stack of synthetic traces like the ones the workbench shows: acceleration bursts over a
// slow depth curve.
void draw_traces(QPainter& p, const QRectF& r) {
    // One colour per row: rows must not grow beyond the entries here, since k indexes this array.
    const QColor colours[] = {QColor(255, 90, 80), QColor(90, 220, 120), QColor(90, 150, 255), QColor(240, 200, 60)};
    const int rows = 4;
    for (int k = 0; k < rows; ++k) {
        // Each curve swings around the middle of its own band. For the splash rectangle, top 150
        // and height 270, a band is 67.5 high and the middles lie at 183.75, 251.25, 318.75 and
        // 386.25.
        const double base = r.top() + r.height() * (k + 0.5) / rows;
        QPainterPath path;
        const int n = 400;
        // Runs to n inclusive, so that the last point lands exactly on the right edge.
        for (int i = 0; i <= n; ++i) {
            const double t = static_cast<double>(i) / n;
            // A Gaussian bump centred at t = 0.3, 0.45, 0.6 and 0.75 for rows 0 to 3, so the
            // bursts step to the right from row to row. At 0.08 from the centre it has fallen to
            // about 0.37.
            const double burst = qExp(-qPow((t - 0.3 - 0.15 * k) / 0.08, 2));
            // The sine keeps a quarter of its swing away from the burst and gets all of it at the
            // peak, 0.35 of a band either way. The last row adds a slow cosine, so its limit is
            // twice that. The minus draws positive values upwards, because y grows downwards.
            const double y = base - r.height() / rows * 0.35 *
                                        (qSin(t * (18 + 7 * k)) * (0.25 + 0.75 * burst) + (k == 3 ? qCos(t * 3) : 0));
            const double x = r.left() + t * r.width();
            if (i == 0) {
                path.moveTo(x, y);
            } else {
                path.lineTo(x, y);
            }
        }
        p.setPen(QPen(colours[k], 2.0));
        p.drawPath(path);
    }
}

}  // namespace

QImage make_splash_picture() {
    QImage img(600, 480, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 480);
    g.setColorAt(0, QColor(18, 30, 48));
    g.setColorAt(1, QColor(8, 60, 72));
    p.fillRect(img.rect(), g);
    // A faint grid, like a chart's.
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    // The grid covers the rectangle handed to draw_traces below, so the two have to be moved
    // together.
    for (int x = 40; x < 600; x += 40) p.drawLine(x, 150, x, 420);
    for (int y = 150; y <= 420; y += 30) p.drawLine(20, y, 580, y);
    draw_traces(p, QRectF(20, 150, 560, 270));
    p.setPen(Qt::white);
    QFont title("DejaVu Sans", 54, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(0, 30, 600, 80), Qt::AlignCenter, "VEKT");
    QFont sub("DejaVu Sans", 14);
    p.setFont(sub);
    p.setPen(QColor(200, 225, 235));
    p.drawText(QRect(0, 105, 600, 30), Qt::AlignCenter, "Motion-logger workbench");
    p.setFont(QFont("DejaVu Sans", 10));
    p.drawText(QRect(20, 430, 500, 20), Qt::AlignLeft | Qt::AlignVCenter,
               "Acceleration  -  Magnetometer  -  Pressure  -  GPS  -  Audio");
    return img;
}

QImage make_help_picture(const QString& name, int width, int height) {
    struct Page {
        const char* name;
        const char* title;
        const char* lines;
    };
    static const Page pages[] = {
        {"capture.bmp", "Behaviour builder: writing a rule",
         "Pick a channel, a comparison and a value from the token lists to build an expression.\n"
         "Join expressions with AND / OR; brackets group them.\n"
         "\"Mark events\" marks every sample where the rule holds; \"Bookmark\" makes ranges of them."},
        {"capture2.bmp", "Behaviour builder: time series",
         "Chain rules into a sequence: each step must follow the previous within its window.\n"
         "Run over the split or over the whole file; results appear as marked events."},
        {"bookmark_help1.bmp", "Bookmarks",
         "Left click sets the left white line, right click the right one.\n"
         "The bookmark button stores the range between the lines in the selected category."},
        {"bookmark_help2.bmp", "Categories",
         "Fourteen categories, A to N, each with its own colour and display switch."},
        {"bookmark_help3.bmp", "Editing bookmarks",
         "Select a bookmark to move its edges, change its category or delete it.\n"
         "Delete actions work on a size limit, a range, a category or all bookmarks.\n"
         "Bookmarks are saved to .bmk files and can be loaded back or exported as .raw data."},
        {"bookmark_help4.bmp", "Ethograms", "Load a behaviour ethogram (.csv) to create bookmarks from it."},
        {"bookmark_help5.bmp", "Statistics", "Per-bookmark statistics go to the multisession table."},
    };
    for (const Page& page : pages) {
        // The whole name must match, extension and letter case included.
        if (name != page.name) continue;
        // Width and height must be positive: a QImage without pixels is null and cannot be painted
        // on.
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(30, 60, 110), 2));
        // A pen is centred on its line, so the inset keeps both pixels of the border inside the
        // image.
        p.drawRect(img.rect().adjusted(1, 1, -2, -2));
        p.fillRect(QRect(2, 2, width - 4, 28), QColor(225, 235, 248));
        p.setFont(QFont("DejaVu Sans", 12, QFont::Bold));
        p.drawText(QRect(12, 2, width - 24, 28), Qt::AlignLeft | Qt::AlignVCenter, page.title);
        p.setPen(QColor(20, 20, 20));
        p.setFont(QFont("DejaVu Sans", 10));
        p.drawText(QRect(12, 36, width - 24, height - 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   page.lines);
        // The curves fill 45% to 95% of the height, for example 180 to 380 on a 400-pixel page. A
        // page of 200 pixels or less carries text only.
        if (height > 200) draw_traces(p, QRectF(12, height * 0.45, width - 24, height * 0.5));
        return img;
    }
    return {};
}

QImage load_picture(const QString& name, int width, int height) {
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    if (QFileInfo::exists(path)) {
        // A file keeps its own size; width and height apply only to the drawn fallback. A file
        // that exists but cannot be decoded also ends in the fallback.
        QImage img(path);
        if (!img.isNull()) return img;
    }
    return make_help_picture(name, width, height);
}

}  // namespace vekt
