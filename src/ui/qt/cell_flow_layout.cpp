/*
 * One routine, arrange, both measures and places the cells, so the height reported for a width
 * agrees with the rows later laid out at that width. heightForWidth and sizeHint run it without
 * applying, setGeometry with applying. The layout owns the items it is given and deletes those
 * left when it is destroyed.
 */
#include "ui/qt/cell_flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace vekt {

CellFlowLayout::CellFlowLayout(QWidget* parent, int column_step) : QLayout(parent), step_(std::max(column_step, 20)) {
    setSpacing(6);
}

CellFlowLayout::~CellFlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void CellFlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* CellFlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* CellFlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int CellFlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize CellFlowLayout::minimumSize() const {
    // As narrow as the widest single cell; the height follows from the width (heightForWidth).
    int w = 0;
    for (QLayoutItem* item : items_) {
        if (!item->isEmpty()) w = std::max(w, item->minimumSize().width());
    }
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), m.top() + m.bottom()};
}

QSize CellFlowLayout::sizeHint() const {
    // Three column steps wide by default, like the pages of the classic layout.
    const QMargins m = contentsMargins();
    const int w = std::max(minimumSize().width(), 3 * step_ + m.left() + m.right());
    return {w, heightForWidth(w)};
}

void CellFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int CellFlowLayout::arrange(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    const int gap = spacing() >= 0 ? spacing() : 6;
    // The last column needs no gap after it, so 294 pixels hold two steps of 150 with a gap of 6.
    const int columns = std::max(1, (area.width() + gap) / step_);
    int column = 0;
    int y = area.y();
    int row_height = 0;
    bool any = false;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        any = true;
        const QSize hint = item->sizeHint();
        // Rounds up to whole steps, the gap counted in: at step 150 and gap 6 a hint of 144 takes
        // one step, 145 takes two. The clamp holds a cell wider than the row to the full column
        // count.
        int span = std::clamp((hint.width() + gap + step_ - 1) / step_, 1, columns);
        if (column > 0 && column + span > columns) {
            column = 0;
            y += row_height + gap;
            row_height = 0;
        }
        if (apply) {
            const int x = area.x() + column * step_;
            // QRect::right() is the last pixel inside, hence the + 1.
            const int w = std::min(span * step_ - gap, area.right() + 1 - x);
            item->setGeometry(QRect(x, y, std::max(w, 1), hint.height()));
        }
        column += span;
        row_height = std::max(row_height, hint.height());
        if (column >= columns) {
            column = 0;
            y += row_height + gap;
            row_height = 0;
        }
    }
    if (!any) return 0;  // nothing shown: the page takes no room at all
    // A full last row has already moved y past its gap, so that gap is taken off again.
    const int bottom = row_height > 0 ? y + row_height : y - gap;
    return bottom - rect.y() + m.bottom();
}

}  // namespace vekt
