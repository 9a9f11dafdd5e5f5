/*
 * Two dialogs that work on the workbench's 2D colour state. In the colour scheme dialog a user's
 * change goes to a workbench action first, and the widgets are then refilled from the state that
 * results, with a flag keeping that refill from being taken for another change. The histogram
 * dialog has the workbench count over a chosen sample range and rebuilds its chart from the stored
 * result.
 */
#include "app/view/qt/colour_scheme_dialog.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QValueAxis>
#include <QVBoxLayout>

#include "app/common/workbench.h"
#include "app/view/colour_scheme_actions.h"
#include "controls/control_names.h"

namespace vekt {

namespace {
// The range matches the 0 to 255 components that QColor takes when the swatch is painted.
QSlider* colour_slider(QWidget* parent, const char* name) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(0, 255);
    return s;
}
}  // namespace

ColourSchemeDialog::ColourSchemeDialog(Workbench& wb, QWidget* parent) : QDialog(parent), wb_(wb) {
    setWindowTitle("2D colour scheme");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    roles_ = new QComboBox(this);
    roles_->setObjectName(QString::fromStdString(std::string(ctl::colourscheme_2d)));
    // Filled before the signals are connected, because adding the first item to an empty box
    // already changes its current index. The name's length is passed along, so it need not end in
    // a null character.
    for (int r = 0; r < colourscheme_2d_named_roles; ++r)
        roles_->addItem(QString::fromUtf8(colourscheme_role_name(r).data(),
                                          static_cast<qsizetype>(colourscheme_role_name(r).size())));
    form->addRow("Colour role", roles_);
    red_ = colour_slider(this, "colourscheme_2d_red");
    green_ = colour_slider(this, "colourscheme_2d_green");
    blue_ = colour_slider(this, "colourscheme_2d_blue");
    form->addRow("Red", red_);
    form->addRow("Green", green_);
    form->addRow("Blue", blue_);
    swatch_ = new QFrame(this);
    swatch_->setObjectName("colourscheme_2d_rect");
    swatch_->setMinimumSize(60, 24);
    // Without this the frame would not paint its palette's window colour, which is how the swatch
    // shows the mix.
    swatch_->setAutoFillBackground(true);
    form->addRow("Colour", swatch_);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout();
    auto* save = new QPushButton("Save colour scheme", this);
    save->setObjectName("colour_scheme_save");
    auto* load = new QPushButton("Load colour scheme", this);
    load->setObjectName("colour_scheme_load");
    auto* reset = new QPushButton("Reset to defaults", this);
    reset->setObjectName("colour_scheme_reset_defaults");
    buttons->addWidget(save);
    buttons->addWidget(load);
    buttons->addWidget(reset);
    layout->addLayout(buttons);

    // An index of -1 means that nothing is selected, and refresh's own index change is skipped
    // through updating_.
    connect(roles_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (updating_ || i < 0) return;
        colourscheme_select_role(wb_, i);
        refresh();
    });
    for (QSlider* s : {red_, green_, blue_}) connect(s, &QSlider::valueChanged, this, [this] { slider_moved(); });
    connect(save, &QPushButton::clicked, this, [this] { colour_scheme_save_Click(wb_); });
    // Loading and resetting are followed by a refresh so the widgets show the state they leave;
    // saving needs none.
    connect(load, &QPushButton::clicked, this, [this] {
        colour_scheme_load_Click(wb_);
        refresh();
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        colour_scheme_reset_defaults_Click(wb_);
        refresh();
    });
    // The stored role goes through the same action as a choice by hand before the widgets are
    // first filled.
    colourscheme_select_role(wb_, wb_.colours2d.colourscheme_2d_val);
    refresh();
}

// All three sliders are sent together, whichever moved. The guard matters during a refill: with
// sliders at 0, 0, 0 and a state of 200, 100, 50, setting red alone would otherwise send 200, 0, 0
// to the workbench before green and blue were filled.
void ColourSchemeDialog::slider_moved() {
    if (updating_) return;
    colourscheme_set_sliders(wb_, red_->value(), green_->value(), blue_->value());
    refresh();
}

// Qt delivers these signals directly, inside the setters, so updating_ is still true when the
// handlers run. It must stay set until the last widget has been filled.
void ColourSchemeDialog::refresh() {
    updating_ = true;
    const Colours2dState& c = wb_.colours2d;
    roles_->setCurrentIndex(c.colourscheme_2d_val);
    red_->setValue(c.colourscheme_2d_red_val);
    green_->setValue(c.colourscheme_2d_green_val);
    blue_->setValue(c.colourscheme_2d_blue_val);
    QPalette p = swatch_->palette();
    p.setColor(QPalette::Window, QColor(c.colourscheme_2d_red_val, c.colourscheme_2d_green_val, c.colourscheme_2d_blue_val));
    swatch_->setPalette(p);
    updating_ = false;
}

// The callback for the white lines is kept and asked at each generation, so the range is the one
// current at that moment; it may be empty.
SecondsHistDialog::SecondsHistDialog(Workbench& wb,
                                     std::function<std::pair<std::int64_t, std::int64_t>()> white_lines,
                                     QWidget* parent)
    : QDialog(parent), wb_(wb), white_lines_(std::move(white_lines)) {
    setWindowTitle("Seconds per minute histogram");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    auto* go = new QPushButton("T Hist", this);
    go->setObjectName("generate_seconds_hist_button");
    between_ = new QCheckBox("Between white lines only", this);
    between_->setObjectName("generate_seconds_whitelines_cb");
    auto* close = new QPushButton("Close", this);
    close->setObjectName("generate_seconds_gb_close_button");
    row->addWidget(go);
    row->addWidget(between_);
    row->addStretch(1);
    row->addWidget(close);
    layout->addLayout(row);
    chart_ = new QChart();
    auto* view = new QChartView(chart_, this);
    view->setObjectName("generate_seconds_chart");
    view->setMinimumSize(420, 260);
    layout->addWidget(view, 1);
    connect(go, &QPushButton::clicked, this, [this] { generate(); });
    // Closing only hides the dialog, so its chart is kept, and the workbench's visibility flag is
    // cleared with it.
    connect(close, &QPushButton::clicked, this, [this] {
        wb_.colours2d.seconds_group_visible = false;
        hide();
    });
}

// The range runs from 0 to target_events unless the box is ticked and a callback was given, in
// which case the callback's pair replaces both ends.
void SecondsHistDialog::generate() {
    std::int64_t first = 0;
    std::int64_t last = wb_.store.target_events;
    if (between_->isChecked() && white_lines_) std::tie(first, last) = white_lines_();
    generate_seconds_hist(wb_, first, last);
    const SecondsHist& h = wb_.colours2d.seconds;

    // Earlier series and axes are taken out first, otherwise each run would add another set to the
    // same chart.
    chart_->removeAllSeries();
    for (QAbstractAxis* a : chart_->axes()) chart_->removeAxis(a);
    auto* set = new QBarSet("Series1");
    QStringList bins;
    // Bin 0 is left out of both the bars and the labels, which keeps the two lists in step.
    for (int b = 1; b < time_histogram_bins; ++b) {
        *set << h.time_histogram[static_cast<std::size_t>(b)];
        bins << QString::number(b);
    }
    auto* series = new QBarSeries();
    series->setName("Series1");
    series->append(set);
    chart_->addSeries(series);
    auto* x = new QBarCategoryAxis();
    // The categories must exist before the range names them. As there is no category "0", a lower
    // limit of 0 is raised to "1".
    x->append(bins);
    // Bins 1..99 sit at categories 0..98.
    x->setRange(QString::number(std::max(h.axis_min, 1)), QString::number(std::max(h.axis_max, 1)));
    // An axis has to belong to the chart before a series can be attached to it, hence this order
    // for both axes.
    chart_->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis();
    chart_->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart_->setTitle("Events per second");
    chart_->legend()->hide();
}

}  // namespace vekt
