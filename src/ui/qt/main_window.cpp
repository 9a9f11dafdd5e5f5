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

#include <QScreen>

#include "app/qt/help_window.h"
#include "app/shell.h"
#include "app/startup.h"
#include "platform/qt/qt_platform.h"
#include "ui/page_layout.h"
#include "view/qt/view_host.h"

namespace vekt {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

MainWindow::MainWindow(Workbench& wb, QtTray* tray) : wb_(wb), tray_(tray) {
    setObjectName("Form1");
    setWindowTitle(qs(wb.shell.date_time_string));
    auto* central = new QWidget(this);
    central->setAutoFillBackground(true);
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, Qt::white);
    central->setPalette(pal);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(4, 2, 4, 2);
    auto* top = new QHBoxLayout();
    stack_ = new QStackedWidget(central);
    start_tabs_ = new QTabWidget(stack_);
    start_tabs_->setObjectName("tabControl14");
    main_tabs_ = new QTabWidget(stack_);
    main_tabs_->setObjectName("tabControl1");
    stack_->addWidget(start_tabs_);
    stack_->addWidget(main_tabs_);
    top->addWidget(stack_, 1);
    frame_ = new QWidget(central);
    frame_->setObjectName("window_frame_controls");
    auto* frame_layout = new QVBoxLayout(frame_);
    frame_layout->setContentsMargins(0, 0, 0, 0);
    top->addWidget(frame_, 0, Qt::AlignTop);
    outer->addLayout(top, 1);
    hidden_ = new QWidget(central);
    hidden_->hide();
    view_ = new ViewHost(central);
    view_->attach(&wb_);
    view_->setObjectName("opengl_panel_cover");
    view_->setMinimumSize(1, 1);
    view_->hide();
    outer->addWidget(view_, 0);
    setCentralWidget(central);
    statusBar()->setSizeGripEnabled(false);
    if (tray_ != nullptr) tray_->set_status_bar(statusBar());

    // The pages in their fixed orders first, so the tab order does not depend on the table's.
    for (const std::string& p : start_pages()) page_widget(p);
    page_widget("Input/Output");
    for (const std::string& p : input_output_pages()) page_widget(p);

    const auto& rows = wb_.controls.table().rows();
    widgets_.assign(rows.size(), nullptr);
    std::unordered_map<std::string, int> counts;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ControlDef& d = rows[i];
        QWidget* w = nullptr;
        try {
            w = build_control(static_cast<int>(i));
        } catch (const std::exception& ex) {
            // A control that cannot be built is reported and left out; the window still opens.
            if (wb_.platform.console != nullptr) wb_.platform.console->write_line(ex.what());
            wb_.prompts().message("Pause", "", MessageIcon::Warning);
            continue;
        }
        const PageHome home = page_home(d.page);
        if (home == PageHome::Frame) {
            frame_layout->addWidget(w);
            continue;
        }
        if (home == PageHome::Hidden) {
            w->setParent(hidden_);
            continue;
        }
        QWidget* page = page_widget(d.page);
        auto* grid = static_cast<QGridLayout*>(page->layout());
        int n = counts[d.page]++;
        int row = n / 3;
        int col = (n % 3) * 2;
        if (d.kind == ControlKind::TextBox || d.kind == ControlKind::Slider || d.kind == ControlKind::ComboBox ||
            d.kind == ControlKind::ProgressBar || d.kind == ControlKind::CheckedList) {
            auto* l = new QLabel(qs(d.caption));
            l->setBuddy(w);
            l->setVisible(d.initial.visible);
            grid->addWidget(l, row, col);
            buddies_.emplace(static_cast<int>(i), l);
        }
        if (d.kind == ControlKind::Label || d.kind == ControlKind::Group) {
            grid->addWidget(w, row, col, 1, 2);  // a caption of its own: both cells
        } else {
            grid->addWidget(w, row, col + 1);
        }
    }
    frame_layout->addStretch(1);
    for (std::size_t i = 0; i < rows.size(); ++i) update_widget(static_cast<int>(i));
    wb_.controls.observer = [this](int index) { update_widget(index); };

    connect(start_tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (updating_) return;
        tabControl14_SelectedIndexChanged(wb_, index);
        after_handler();
    });
    connect(io_tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (updating_) return;
        tabControl2_SelectedIndexChanged(wb_, index);
        after_handler();
    });
    if (tray_ != nullptr) {
        connect(tray_, &QtTray::double_clicked, this, [this] {
            notifyIcon1_MouseDoubleClick(wb_);
            after_handler();
        });
    }

    // Window timers: timer1 renders, timer2 polls the serial link, timer4 is never started.
    timer1_.setObjectName("timer1");
    timer1_.setInterval(1000);
    connect(&timer1_, &QTimer::timeout, this, [this] {
        const int i = wb_.controls.index_of("opengl_polling_interval");
        const int ms = i >= 0 ? render_interval_ms(wb_.controls.state(i).text) : 50;
        if (timer1_.interval() != ms) timer1_.setInterval(ms);
        view_->update();
    });
    timer2_.setObjectName("timer2");
    timer2_.setInterval(10);
    timer4_.setObjectName("timer4");
    timer4_.setInterval(3000);
    connect(&timer4_, &QTimer::timeout, this, [this] { ++wb_.requests.redraw_screen; });

    // The client area of the control strip before any load.
    resize(1135, 212);
    QRect screen(0, 0, 1920, 1080);
    if (QScreen* s = QGuiApplication::primaryScreen()) screen = s->geometry();
    wb_.shell.window_width = 1135;
    wb_.shell.window_height = 212;
    wb_.shell.max_width = 1151;
    wb_.shell.max_height = 251;
    if (!construct_main_window_state(wb_, screen.width(), screen.height())) {
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }
    after_handler();
}

QWidget* MainWindow::page_widget(const std::string& page) {
    for (const auto& [name, w] : pages_) {
        if (name == page) return w;
    }
    auto* scroll = new QScrollArea();
    auto* content = new QWidget(scroll);
    auto* grid = new QGridLayout(content);
    grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    grid->setContentsMargins(6, 4, 6, 4);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    QWidget* holder = content;
    switch (page_home(page)) {
        case PageHome::StartPages: start_tabs_->addTab(scroll, qs(page)); break;
        case PageHome::InputOutput: io_tabs_->addTab(scroll, qs(page)); break;
        default: {
            if (page == "Input/Output") {
                // The Input/Output page holds its own controls above the tabControl2 pages.
                auto* io_page = new QWidget();
                auto* v = new QVBoxLayout(io_page);
                v->setContentsMargins(0, 0, 0, 0);
                v->addWidget(scroll, 0);
                io_tabs_ = new QTabWidget(io_page);
                io_tabs_->setObjectName("tabControl2");
                v->addWidget(io_tabs_, 1);
                main_tabs_->insertTab(0, io_page, qs(page));
                scroll->setMaximumHeight(0);
            } else {
                main_tabs_->addTab(scroll, qs(page));
            }
        }
    }
    pages_.emplace_back(page, holder);
    return holder;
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

void MainWindow::apply_geometry() {
    ShellState& sh = wb_.shell;
    setMinimumSize(sh.min_width, sh.min_height);
    setMaximumSize(sh.max_width > 0 ? sh.max_width : QWIDGETSIZE_MAX, sh.max_height > 0 ? sh.max_height : QWIDGETSIZE_MAX);
    resize(sh.window_width, sh.window_height);
    sh.geometry_changed = false;
}

void MainWindow::after_handler() {
    ShellState& sh = wb_.shell;
    setWindowOpacity(sh.window_opacity);
    const int close_cb = wb_.controls.index_of("close_app_cb");
    if (close_cb >= 0 && wb_.controls.state(close_cb).value != 0 && !sh.main_loop_running) sh.exit_app = true;
    if (sh.quit_now || sh.exit_app) {
        if (tray_ != nullptr) tray_->set_visible(false);
        QApplication::quit();
        return;
    }
    const bool was_visible = isVisible();
    bool flags_changed = false;
    Qt::WindowFlags f = windowFlags();
    if (sh.control_box_removed && (f & Qt::WindowCloseButtonHint)) {
        f = (f | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
            ~(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
        flags_changed = true;
    }
    if (sh.keep_on_top != keep_on_top_applied_ || !(f & Qt::WindowStaysOnTopHint) != !sh.keep_on_top) {
        f.setFlag(Qt::WindowStaysOnTopHint, sh.keep_on_top);
        keep_on_top_applied_ = sh.keep_on_top;
        flags_changed = true;
    }
    if (flags_changed) {
        setWindowFlags(f);
        if (was_visible && !sh.window_hidden) show();
    }
    if (sh.geometry_changed) apply_geometry();
    updating_ = true;
    stack_->setCurrentWidget(sh.start_pages_visible ? static_cast<QWidget*>(start_tabs_) : main_tabs_);
    // The full view hides the pages; a stopped multisession leaves them locked until the program ends.
    stack_->setVisible(!sh.full_view);
    main_tabs_->setEnabled(!wb_.loop.feature_pages_locked);
    if (sh.start_page_index >= 0 && sh.start_page_index < start_tabs_->count()) {
        start_tabs_->setCurrentIndex(sh.start_page_index);
    }
    if (sh.io_page_index >= 0 && sh.io_page_index < io_tabs_->count()) io_tabs_->setCurrentIndex(sh.io_page_index);
    if (!sh.main_page.empty()) {
        for (int i = 0; i < main_tabs_->count(); ++i) {
            if (main_tabs_->tabText(i).toStdString() == sh.main_page) main_tabs_->setCurrentIndex(i);
        }
        sh.main_page.clear();
    }
    updating_ = false;
    if (sh.window_hidden && isVisible()) hide();
    if (!sh.window_hidden && was_visible != isVisible() && !isVisible()) show();
    if (sh.help_requested != 0) {
        auto* help = new HelpWindow(wb_, sh.help_requested);
        sh.help_requested = 0;
        help->show();
    }
    const int serial = wb_.controls.index_of("serial_listen_realtime");
    const bool listen = serial >= 0 && wb_.controls.state(serial).value != 0;
    if (listen != timer2_.isActive()) {
        if (listen) {
            timer2_.start();
        } else {
            timer2_.stop();
        }
    }
    if (sh.render_timer_running != timer1_.isActive()) {
        if (sh.render_timer_running) {
            timer1_.start();
        } else {
            timer1_.stop();
        }
    }
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // Any close of the window goes through the same question as "Close application".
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
    const bool shown = page_home(d.page) != PageHome::Hidden && s.visible;
    w->setVisible(shown);
    auto buddy = buddies_.find(index);
    if (buddy != buddies_.end()) buddy->second->setVisible(shown);
    w->setEnabled(s.enabled);
    updating_ = false;
}

}  // namespace vekt
