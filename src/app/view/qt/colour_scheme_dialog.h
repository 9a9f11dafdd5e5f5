#pragma once
// The 2D colour-scheme designer (role list, red/green/blue sliders, swatch, Save/Load/Reset) and
// the "Seconds per minute histogram" group with its "T Hist" chart.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <utility>

class QComboBox;
class QSlider;
class QFrame;
class QCheckBox;
class QChart;
class QBarSeries;

namespace vekt {

struct Workbench;

class ColourSchemeDialog : public QDialog {
    Q_OBJECT
public:
    ColourSchemeDialog(Workbench& wb, QWidget* parent = nullptr);
    // Brings role list, sliders and swatch in step with the workbench.
    void refresh();

private:
    void slider_moved();
    Workbench& wb_;
    QComboBox* roles_ = nullptr;
    QSlider* red_ = nullptr;
    QSlider* green_ = nullptr;
    QSlider* blue_ = nullptr;
    QFrame* swatch_ = nullptr;
    bool updating_ = false;
};

class SecondsHistDialog : public QDialog {
    Q_OBJECT
public:
    // `white_lines` gives the samples [first, last) between the white lines.
    SecondsHistDialog(Workbench& wb, std::function<std::pair<std::int64_t, std::int64_t>()> white_lines,
                      QWidget* parent = nullptr);
    // "T Hist": counts and shows the histogram.
    void generate();
    QChart* chart() const { return chart_; }

private:
    Workbench& wb_;
    std::function<std::pair<std::int64_t, std::int64_t>()> white_lines_;
    QCheckBox* between_ = nullptr;
    QChart* chart_ = nullptr;
};

}  // namespace vekt
