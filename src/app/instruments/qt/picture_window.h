#pragma once
// A picture the program draws itself (0xRRGGBB pixels, row 0 on top) in a window of its own, at
// its own size, with the labels written at its pointer and a white line there. A click in the
// picture reports the column to the owner.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vekt {

struct PictureContent {
    int width = 0, height = 0;
    const std::vector<std::uint32_t>* pixels = nullptr;
    int pointer_x = -1;           // -1: no pointer line
    std::vector<std::string> labels;  // one per line, from (80, 50) down in steps of 20
};

class PictureWindow : public QWidget {
    Q_OBJECT
public:
    PictureWindow(const QString& title, std::function<void(int)> clicked, QWidget* parent = nullptr);

    void show_content(const PictureContent& c);
    // What the window shows, as drawn.
    QImage drawn() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QImage picture_;
    int pointer_x_ = -1;
    std::vector<std::string> labels_;
    std::function<void(int)> clicked_;
};

}  // namespace vekt
