#pragma once
// Lays out the cells of a control page left to right on a grid of equal column steps and wraps
// to the next row when the width is used up; a cell spans as many steps as its width needs, so
// captions of every length keep their columns lined up. Hidden cells take no room. The layout
// has a height for every width, which the window uses to make the control strip tall enough
// for its pages.
#include <QLayout>
#include <QList>

namespace vekt {

class CellFlowLayout : public QLayout {
public:
    explicit CellFlowLayout(QWidget* parent = nullptr, int column_step = 150);
    ~CellFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    int column_step() const { return step_; }

private:
    // Places the cells in `rect` (or only measures when `apply` is false); the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int step_;
};

}  // namespace vekt
