#include "ui/qt/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>

#include "platform/qt/qt_platform.h"
#include "view/qt/view_host.h"

namespace vekt {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }

bool hidden_page(const std::string& page) { return page == "Unused" || page == "unused"; }
}  // namespace

MainWindow::MainWindow(Workbench& wb, QtTray* tray) : wb_(wb), tray_(tray) {
    setWindowTitle(qs(wb.shell.date_time_string));
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    auto* frame = new QHBoxLayout();
    tabs_ = new QTabWidget(central);
    tabs_->setObjectName("tabControl1");
    outer->addLayout(frame);
    outer->addWidget(tabs_);
    view_ = new ViewHost(central);
    view_->attach(&wb_);
    view_->setObjectName("opengl_panel_cover");
    view_->setMinimumSize(1, 1);
    view_->hide();
    outer->addWidget(view_, 1);
    setCentralWidget(central);
    if (tray_ != nullptr) tray_->set_status_bar(statusBar());

    const auto& rows = wb_.controls.table().rows();
    widgets_.assign(rows.size(), nullptr);
    std::unordered_map<std::string, QGridLayout*> pages;
    std::unordered_map<std::string, int> counts;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ControlDef& d = rows[i];
        QWidget* w = build_control(static_cast<int>(i));
        if (w == nullptr) continue;
        if (d.page.empty() || hidden_page(d.page)) {
            if (hidden_page(d.page)) {
                w->setParent(central);
                w->hide();
            } else {
                frame->addWidget(w);
            }
            continue;
        }
        auto it = pages.find(d.page);
        if (it == pages.end()) {
            auto* scroll = new QScrollArea(tabs_);
            auto* page = new QWidget(scroll);
            auto* grid = new QGridLayout(page);
            grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
            scroll->setWidget(page);
            scroll->setWidgetResizable(true);
            tabs_->addTab(scroll, qs(d.page));
            it = pages.emplace(d.page, grid).first;
        }
        int n = counts[d.page]++;
        int row = n / 4;
        int col = (n % 4) * 2;
        if (d.kind == ControlKind::TextBox || d.kind == ControlKind::Slider || d.kind == ControlKind::ComboBox ||
            d.kind == ControlKind::ProgressBar || d.kind == ControlKind::CheckedList) {
            auto* l = new QLabel(qs(d.caption));
            l->setBuddy(w);
            l->setVisible(d.initial.visible);
            it->second->addWidget(l, row, col);
        }
        it->second->addWidget(w, row, col + 1);
    }
    frame->addStretch(1);
    for (std::size_t i = 0; i < rows.size(); ++i) update_widget(static_cast<int>(i));
    wb_.controls.observer = [this](int index) { update_widget(index); };
    if (tray_ != nullptr) {
        connect(tray_, &QtTray::double_clicked, this, [this] {
            wb_.shell.window_hidden = false;
            show();
        });
    }
    setWindowFlag(Qt::WindowStaysOnTopHint, wb_.controls.checked("stay_on_top"));
}

QWidget* MainWindow::widget(const std::string& name) const {
    int i = wb_.controls.index_of(name);
    return i < 0 ? nullptr : widgets_[static_cast<std::size_t>(i)];
}

void MainWindow::run(const Handler& h) {
    if (!h) return;
    h(wb_);
    after_handler();
}

void MainWindow::after_handler() {
    setWindowOpacity(wb_.shell.window_opacity);
    if (wb_.shell.quit_now || wb_.shell.exit_app) {
        if (tray_ != nullptr) tray_->set_visible(false);
        QApplication::quit();
    }
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // The title-bar close goes through the same question as "Close application".
    run(wb_.controls.table().at("close_program_button").on_click);
    if (wb_.controls.checked("close_app_cb") || wb_.shell.quit_now) {
        e->accept();
    } else {
        e->ignore();
    }
}

QWidget* MainWindow::build_control(int index) {
    const ControlDef& d = wb_.controls.table().rows()[static_cast<std::size_t>(index)];
    QWidget* w = nullptr;
    switch (d.kind) {
        case ControlKind::Label: w = new QLabel(qs(d.caption)); break;
        case ControlKind::CheckBox:
        case ControlKind::RadioButton: {
            auto* c = new QCheckBox(qs(d.caption));
            connect(c, &QCheckBox::toggled, this, [this, index, name = d.name](bool on) {
                if (updating_) return;
                wb_.controls.set_checked(name, on);
                run(wb_.controls.table().rows()[static_cast<std::size_t>(index)].on_change);
            });
            w = c;
            break;
        }
        case ControlKind::TextBox: {
            auto* e = new QLineEdit();
            connect(e, &QLineEdit::textEdited, this, [this, index, name = d.name](const QString& t) {
                if (updating_) return;
                wb_.controls.set_text(name, t.toStdString());
                run(wb_.controls.table().rows()[static_cast<std::size_t>(index)].on_change);
            });
            w = e;
            break;
        }
        case ControlKind::Slider: {
            auto* s = new QSlider(Qt::Horizontal);
            connect(s, &QSlider::valueChanged, this, [this, name = d.name](int v) {
                if (!updating_) wb_.controls.set_value(name, v);
            });
            w = s;
            break;
        }
        case ControlKind::ComboBox: {
            auto* c = new QComboBox();
            connect(c, &QComboBox::currentIndexChanged, this, [this, name = d.name](int v) {
                if (!updating_) wb_.controls.set_selected(name, v);
            });
            w = c;
            break;
        }
        case ControlKind::Button: {
            auto* b = new QPushButton(qs(d.caption));
            connect(b, &QPushButton::clicked, this, [this, index] {
                run(wb_.controls.table().rows()[static_cast<std::size_t>(index)].on_click);
            });
            w = b;
            break;
        }
        case ControlKind::ProgressBar: w = new QProgressBar(); break;
        case ControlKind::CheckedList: w = new QListWidget(); break;
        case ControlKind::Group: w = new QLabel(qs(d.caption)); break;
    }
    w->setObjectName(qs(d.name));
    w->setAccessibleName(qs(d.caption));
    widgets_[static_cast<std::size_t>(index)] = w;
    return w;
}

void MainWindow::update_widget(int index) {
    QWidget* w = widgets_[static_cast<std::size_t>(index)];
    if (w == nullptr) return;
    const ControlDef& d = wb_.controls.table().rows()[static_cast<std::size_t>(index)];
    const ControlState& s = wb_.controls.state(index);
    updating_ = true;
    switch (d.kind) {
        case ControlKind::Label:
        case ControlKind::Group: static_cast<QLabel*>(w)->setText(qs(s.text)); break;
        case ControlKind::CheckBox:
        case ControlKind::RadioButton: static_cast<QCheckBox*>(w)->setChecked(s.value != 0); break;
        case ControlKind::TextBox: {
            auto* e = static_cast<QLineEdit*>(w);
            if (e->text().toStdString() != s.text) e->setText(qs(s.text));
            break;
        }
        case ControlKind::Slider: {
            auto* sl = static_cast<QSlider*>(w);
            sl->setRange(s.minimum, s.maximum);
            sl->setValue(s.value);
            break;
        }
        case ControlKind::ComboBox: {
            auto* c = static_cast<QComboBox*>(w);
            if (c->count() != static_cast<int>(s.items.size())) {
                c->clear();
                for (const auto& it : s.items) c->addItem(qs(it));
            }
            c->setCurrentIndex(s.value);
            break;
        }
        case ControlKind::Button: static_cast<QPushButton*>(w)->setText(qs(s.text)); break;
        case ControlKind::ProgressBar: {
            auto* p = static_cast<QProgressBar*>(w);
            p->setRange(s.minimum, s.maximum);
            p->setValue(s.value);
            break;
        }
        case ControlKind::CheckedList: {
            auto* l = static_cast<QListWidget*>(w);
            l->clear();
            for (std::size_t i = 0; i < s.items.size(); ++i) {
                auto* item = new QListWidgetItem(qs(s.items[i]), l);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(i < s.item_checked.size() && s.item_checked[i] ? Qt::Checked : Qt::Unchecked);
            }
            break;
        }
    }
    const bool frame_or_page = !hidden_page(d.page);
    w->setVisible(frame_or_page && s.visible);
    w->setEnabled(s.enabled);
    updating_ = false;
}

}  // namespace vekt
