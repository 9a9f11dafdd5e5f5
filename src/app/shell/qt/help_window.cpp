/*
 * Builds a help window as a scroll area: the constructor picks one of two help pages, and a
 * callback turns each picture that loads into a label at a fixed place on a white content widget.
 */
#include "app/shell/qt/help_window.h"

#include <QLabel>

#include "app/shell/qt/pictures.h"
#include "app/common/workbench.h"

namespace vekt {

namespace {
struct Placement {
    int x, y, w, h;
};
}  // namespace

HelpWindow::HelpWindow(Workbench& wb, int which) {
    // Closing deletes the object, so it must be created with new and no pointer to it used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    const HelpPage& page = which == 3 ? expression_builder_help() : bookmark_help();
    setObjectName(which == 3 ? "Form3" : "Form4");
    setWindowTitle(QString::fromStdString(page.title));
    resize(page.client_width, page.client_height);
    const std::vector<Placement> places =
        which == 3 ? std::vector<Placement>{{21, 12, 904, 174}, {21, 1392, 904, 235}}
                   : std::vector<Placement>{{27, 36, 771, 164}, {27, 845, 771, 164}, {27, 1410, 771, 722},
                                            {27, 2197, 771, 50}, {27, 2578, 771, 50}};
    auto* content = new QWidget;
    content->setStyleSheet("background: white;");
    int bottom = 0;
    std::size_t i = 0;
    load_help_pictures(wb, page, [&](const std::string& name) {
        // The index advances even when a picture fails to load; calls beyond the table reuse its
        // last rectangle.
        const Placement& p = places[std::min(i++, places.size() - 1)];
        QImage img = load_picture(QString::fromStdString(name), p.w, p.h);
        if (img.isNull()) return false;
        auto* label = new QLabel(content);
        label->setGeometry(p.x, p.y, p.w, p.h);
        label->setScaledContents(true);
        label->setPixmap(QPixmap::fromImage(img));
        // With both pictures of page 3 loaded, this ends at 1392 + 235 + 12 = 1639.
        bottom = std::max(bottom, p.y + p.h + 12);
        return true;
    });
    // Labels placed by setGeometry give the content no size of its own, so the scroll range comes
    // from here.
    content->setMinimumSize(page.client_width - 20, bottom);
    setWidget(content);
    setStyleSheet("background: white;");
}

}  // namespace vekt
