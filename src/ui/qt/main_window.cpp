#include "ui/qt/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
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
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyle>
#include <QTabBar>
#include <algorithm>

#include "app/tracks/qt/gps_fix_table_window.h"
#include "app/shell/qt/help_window.h"
#include "app/shell/shell.h"
#include "app/shell/startup.h"
#include "app/instruments/fft_actions.h"
#include "app/instruments/instruments_state.h"
#include "app/instruments/serial_actions.h"
#include "platform/qt/qt_platform.h"
#include "app/shell/qt/loop_driver.h"
#include "ui/page_layout.h"
#include "ui/qt/cell_flow_layout.h"
#include "ui/qt/indicator_strip.h"
#include "ui/qt/view_host.h"
#include "app/view/view_input.h"
#include "controls/control_names.h"

namespace vekt {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }

// The column choices of the export sit on two pages inside "What to save".
const char* const kWhatToSave = "What to save";
const std::vector<std::string>& what_to_save_pages() {
    static const std::vector<std::string> p = {"General / Primary channels", "Additional / metrics channels"};
    return p;
}
bool is_what_to_save_page(const std::string& page) {
    const auto& p = what_to_save_pages();
    return std::find(p.begin(), p.end(), page) != p.end();
}

// Window width before any view asks for more (the classic control strip's width), pixels.
constexpr int kStripWidth = 1150;
// The view keeps at least this height when the screen is short; the strip gives way first.
constexpr int kMinViewHeight = 240;
// With the view shown, its top edge lies this far below the top of the window's client area:
// the pages keep the classic strip's height above it and scroll when they hold more.
constexpr int kViewTop = 212;
constexpr int kMinStripHeight = 160;
// The least height the window keeps for a shown view.
constexpr int kLeastViewHeight = 120;
// A list box is kept short so that a page with one still fits the strip.
constexpr int kListHeight = 110;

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
    // The size asked for is taken before the view reports the size the window gives it.
    connect(view_, &ViewHost::sizeRequested, this, [this](QSize want) { fit_window(want); });
    view_->setObjectName("opengl_panel_cover");
    view_->setMinimumSize(1, 1);
    view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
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
    cells_.assign(rows.size(), nullptr);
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
        QWidget* cell = w;
        if (d.kind == ControlKind::TextBox || d.kind == ControlKind::Slider || d.kind == ControlKind::ComboBox ||
            d.kind == ControlKind::ProgressBar || d.kind == ControlKind::CheckedList || d.kind == ControlKind::Indicator) {
            // The caption label stays beside its box: both share one cell of the page.
            cell = new QWidget();
            auto* row = new QHBoxLayout(cell);
            row->setContentsMargins(0, 0, 0, 0);
            auto* l = new QLabel(qs(d.caption));
            l->setBuddy(w);
            row->addWidget(l);
            row->addWidget(w, 1);
            buddies_.emplace(static_cast<int>(i), l);
            cell->setObjectName(qs(d.name + "_cell"));
        }
        page->layout()->addWidget(cell);
        cells_[i] = cell;
    }
    frame_layout->addStretch(1);
    for (std::size_t i = 0; i < rows.size(); ++i) update_widget(static_cast<int>(i));
    wb_.controls.observer = [this](int index) { update_widget(index); };

    connect(start_tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (updating_) return;
        tabControl14_SelectedIndexChanged(wb_, index);
        after_handler();
        wake_loop();
    });
    connect(io_tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (updating_) return;
        tabControl2_SelectedIndexChanged(wb_, index);
        after_handler();
        wake_loop();
    });
    if (tray_ != nullptr) {
        connect(tray_, &QtTray::double_clicked, this, [this] {
            notifyIcon1_MouseDoubleClick(wb_);
            after_handler();
            wake_loop();
        });
    }

    // Window timers: timer1 renders, timer2 polls the serial link, timer4 is never started.
    timer1_.setObjectName("timer1");
    timer1_.setInterval(1000);
    connect(&timer1_, &QTimer::timeout, this, [this] {
        const int ms = render_interval_ms(wb_.controls.text(ctl::opengl_polling_interval));
        if (timer1_.interval() != ms) timer1_.setInterval(ms);
        view_->update();
    });
    timer2_.setObjectName("timer2");
    timer2_.setInterval(10);
    connect(&timer2_, &QTimer::timeout, this, [this] {
        call_serial_listen_routine(wb_);
        after_handler();
        wake_loop();
    });
    pending_timer_.setSingleShot(true);
    pending_timer_.setInterval(3000);
    connect(&pending_timer_, &QTimer::timeout, this, [this] { end_pending_fit(); });
    timer4_.setObjectName("timer4");
    timer4_.setInterval(3000);
    connect(&timer4_, &QTimer::timeout, this, [this] { ++wb_.requests.redraw_screen; });

    // The shell keeps the classic strip's sizes for its own bookkeeping; the window itself is
    // sized from the screen (fit_window).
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

QWidget* MainWindow::cell(const std::string& name) const {
    const int i = wb_.controls.index_of(name);
    return i < 0 ? nullptr : cells_[static_cast<std::size_t>(i)];
}

void MainWindow::attach_loop(LoopDriver& loop) {
    connect(&loop, &LoopDriver::quitRequested, this, [this] { after_handler(); });
    connect(&loop, &LoopDriver::passDone, this, [this] {
        after_handler();
        view_->request_frame();
    });
    // While a split decodes the view stays responsive but refuses input and says why.
    connect(&loop, &LoopDriver::storeBusy, this, [this](bool) {
        view_input_refused(wb_);
        view_->request_frame();
    });
}

void MainWindow::wake_loop() {
    // A handler may have raised a request that no control change announces ("Load data", "Load
    // new file"): the loop is asked for a pass at once, not at the next input event.
    if (wb_.loop.wake) wb_.loop.wake();
}

QWidget* MainWindow::composite_page(const std::string& page, QTabWidget*& sub_tabs, const char* sub_tabs_name) {
    // A page that holds its own controls above a set of pages of its own.
    auto* holder = new QWidget();
    auto* v = new QVBoxLayout(holder);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    // The own controls scroll on their own (the window gives them the height they need), so
    // the height-for-width of their cells does not reach the tab widgets around them.
    auto* own_scroll = new QScrollArea(holder);
    own_scroll->setFrameShape(QFrame::NoFrame);
    own_scroll->setWidgetResizable(true);
    auto* own = new QWidget(own_scroll);
    own->setObjectName(qs(page + "_controls"));
    auto* flow = new CellFlowLayout(own);
    flow->setContentsMargins(6, 0, 6, 0);
    own_scroll->setWidget(own);
    own_scroll->setFixedHeight(0);
    v->addWidget(own_scroll, 0);
    own_strips_.push_back(own_scroll);
    sub_tabs = new QTabWidget(holder);
    sub_tabs->setObjectName(sub_tabs_name);
    v->addWidget(sub_tabs, 1);
    pages_.emplace_back(page, own);
    return holder;
}

QWidget* MainWindow::page_widget(const std::string& page) {
    for (const auto& [name, w] : pages_) {
        if (name == page) return w;
    }
    if (page == "Input/Output") {
        main_tabs_->insertTab(0, composite_page(page, io_tabs_, "tabControl2"), qs(page));
        return pages_.back().second;
    }
    if (page == kWhatToSave) {
        io_tabs_->addTab(composite_page(page, what_to_save_tabs_, "what_to_save_pages"), qs(page));
        QWidget* own = pages_.back().second;
        for (const std::string& sub : what_to_save_pages()) page_widget(sub);
        return own;
    }
    auto* scroll = new QScrollArea();
    auto* content = new QWidget(scroll);
    auto* flow = new CellFlowLayout(content);
    flow->setContentsMargins(6, 4, 6, 4);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    if (is_what_to_save_page(page)) {
        page_widget(kWhatToSave);
        what_to_save_tabs_->addTab(scroll, qs(page));
    } else {
        switch (page_home(page)) {
            case PageHome::StartPages: start_tabs_->addTab(scroll, qs(page)); break;
            case PageHome::InputOutput: io_tabs_->addTab(scroll, qs(page)); break;
            default: main_tabs_->addTab(scroll, qs(page)); break;
        }
    }
    pages_.emplace_back(page, content);
    return content;
}

QWidget* MainWindow::widget(const std::string& name) const {
    int i = wb_.controls.index_of(name);
    return i < 0 ? nullptr : widgets_[static_cast<std::size_t>(i)];
}

void MainWindow::run(const Handler& h) {
    if (!h) return;
    h(wb_);
    after_handler();
    wake_loop();
}

int MainWindow::needed_height(const QWidget* w, int width, bool tab_page) const {
    // Pages behind other tabs are hidden by their tab widget, yet count: the strip does not
    // change height with the tab in front.
    if (w == nullptr || (w->isHidden() && !tab_page)) return 0;
    if (const auto* tabs = qobject_cast<const QTabWidget*>(w)) {
        const int frame = 2 * tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs) + 4;
        int pages = 0;
        for (int i = 0; i < tabs->count(); ++i) {
            const int h = needed_height(tabs->widget(i), width - frame, true);
            pages = std::max(pages, h);
        }
        return tabs->tabBar()->sizeHint().height() + pages + frame;
    }
    if (const auto* scroll = qobject_cast<const QScrollArea*>(w)) return needed_height(scroll->widget(), width);
    if (const QLayout* l = w->layout()) {
        if (const auto* flow = dynamic_cast<const CellFlowLayout*>(l)) return flow->heightForWidth(width);
        if (const auto* box = qobject_cast<const QBoxLayout*>(l)) {
            const QMargins m = box->contentsMargins();
            int h = m.top() + m.bottom();
            int shown = 0;
            for (int i = 0; i < box->count(); ++i) {
                const QWidget* child = box->itemAt(i)->widget();
                if (child == nullptr || child->isHidden()) continue;
                h += needed_height(child, width - m.left() - m.right());
                ++shown;
            }
            return h + std::max(0, shown - 1) * std::max(box->spacing(), 0);
        }
    }
    return w->sizeHint().height();
}

int MainWindow::strip_height(int stack_width, int budget, bool* all_fit) const {
    // The strip is as tall as the tallest page that fits the budget; a taller page scrolls.
    const QWidget* pages = stack_->currentWidget();
    const auto* tabs = qobject_cast<const QTabWidget*>(pages);
    *all_fit = true;
    if (tabs == nullptr) return needed_height(pages, stack_width);
    const int frame = 2 * tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs) + 4;
    const int chrome = tabs->tabBar()->sizeHint().height() + frame;
    int tallest = 0;
    for (int i = 0; i < tabs->count(); ++i) {
        const int h = needed_height(tabs->widget(i), stack_width - frame, true) + chrome;
        if (h > budget) {
            *all_fit = false;
            continue;
        }
        tallest = std::max(tallest, h);
    }
    return std::max(tallest, chrome);
}

MainWindow::Fit MainWindow::compute_fit(bool view_on, int view_width) const {
    QScreen* scr = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    const QRect avail = scr != nullptr ? scr->availableGeometry() : QRect(0, 0, 1920, 1080);
    // The window manager's frame, known once the window is shown.
    int chrome_w = 0, chrome_h = 0;
    if (isVisible()) {
        chrome_w = std::max(0, frameGeometry().width() - width());
        chrome_h = std::max(0, frameGeometry().height() - height());
    }
    const QMargins outer = centralWidget()->layout()->contentsMargins();
    const int margins_w = outer.left() + outer.right();
    const int margins_h = outer.top() + outer.bottom();
    const int gap = std::max(centralWidget()->layout()->spacing(), 0);
    const int status_h = statusBar()->isVisible() || !isVisible() ? statusBar()->sizeHint().height() : 0;
    const int room = avail.height() - chrome_h - status_h - margins_h;
    const int widest = std::max(kStripWidth, avail.width() - chrome_w);
    Fit f;
    f.view_width = std::max(1, avail.width() - chrome_w - margins_w);
    if (view_on) {
        // The strip keeps the classic height (none in the full view); the view has the rest.
        f.width = std::min(std::max(kStripWidth, std::min(view_width, f.view_width) + margins_w), avail.width() - chrome_w);
        f.strip = wb_.shell.full_view ? 0 : std::max(kViewTop - outer.top() - gap, 1);
        f.view_room = std::max(1, room - (f.strip > 0 ? f.strip + gap : 0));
        return f;
    }
    const int budget = room;
    const int frame_w = frame_->sizeHint().width();
    // As narrow as the classic strip allows, wider only while a page would otherwise need to
    // scroll and the screen has the room: wider pages need fewer rows.
    int width = kStripWidth;
    int needed = 0;
    for (;;) {
        width = std::min(width, widest);
        bool all_fit = true;
        needed = strip_height(width - margins_w - frame_w - gap, budget, &all_fit);
        if (all_fit || width >= widest) break;
        width += 150;
    }
    f.width = std::min(width, avail.width() - chrome_w);
    needed = std::max(needed, frame_->sizeHint().height());
    f.strip = std::min(needed, budget);
    f.view_room = std::max(1, room - gap - kMinStripHeight);
    return f;
}

MainWindow::FitKey MainWindow::fit_key() const {
    FitKey k;
    k.start_pages = start_pages_shown();
    k.view_on = !view_->isHidden();
    k.full_view = wb_.shell.full_view;
    if (QScreen* scr = screen()) k.screen = scr->availableGeometry();
    return k;
}

void MainWindow::fit_window(QSize view_request) {
    ShellState& sh = wb_.shell;
    for (QScrollArea* own : own_strips_) {
        // Pages with controls of their own above their sub-pages: as tall as those controls.
        const int w = std::max(1, own->width() > 100 ? own->width() : kStripWidth - 120);
        own->setFixedHeight(needed_height(own->widget(), w));
    }
    const bool view_on = !view_->isHidden();
    if (!view_request.isValid()) {
        view_request = !view_on                ? QSize()
                       : pending_view_.isValid() ? pending_view_
                       : view_want_.isValid()    ? view_want_
                                                 : view_->size();
    }
    const Fit f = compute_fit(view_on, view_on ? view_request.width() : 0);
    const QMargins outer = centralWidget()->layout()->contentsMargins();
    const int gap = std::max(centralWidget()->layout()->spacing(), 0);
    const int status_h = statusBar()->sizeHint().height();
    int h = outer.top() + f.strip + outer.bottom() + status_h;
    auto* layout = static_cast<QBoxLayout*>(centralWidget()->layout());
    if (view_on) {
        // The view takes every pixel below the strip; the strip keeps its height.
        h += (f.strip > 0 ? gap : 0) + std::clamp(view_request.height(), 1, f.view_room);
        stack_->setFixedHeight(std::max(f.strip, 1));
        layout->setStretch(0, 0);
        layout->setStretch(layout->indexOf(view_), 1);
    } else {
        stack_->setMinimumHeight(f.strip);
        stack_->setMaximumHeight(QWIDGETSIZE_MAX);
        layout->setStretch(0, 1);
        layout->setStretch(layout->indexOf(view_), 0);
    }
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    pending_view_ = view_on ? QSize(view_request.width(), std::clamp(view_request.height(), 1, f.view_room)) : QSize();
    view_want_ = pending_view_;
    if (isVisible()) {
        for (const QSize& older : {size(), pending_window_}) {
            if (older.isValid() && std::ranges::find(asked_before_, older) == asked_before_.end())
                asked_before_.push_back(older);
        }
        if (asked_before_.size() > 8) asked_before_.erase(asked_before_.begin());
        pending_window_ = QSize(f.width, h);
        fit_retries_ = 0;
        pending_timer_.start();
    } else {
        end_pending_fit();  // a hidden window takes its size as it is given
    }
    std::erase(asked_before_, QSize(f.width, h));
    fitted_size_ = QSize(f.width, h);
    resize(f.width, h);
    if (view_on) {
        // While the view shows, the window keeps room for a view of some use (or the height
        // asked, if less): a window manager keeps to it, and a smaller size reported back is
        // never the user's own.
        const int view_h = std::clamp(view_request.height(), 1, f.view_room);
        setMinimumSize(0, h - view_h + std::min(view_h, kLeastViewHeight));
    }
    // Inside the screen's free area, frame included.
    QScreen* scr = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (scr != nullptr) {
        const QRect avail = scr->availableGeometry();
        const int fw = f.width + (isVisible() ? frameGeometry().width() - width() : 0);
        const int fh = h + (isVisible() ? frameGeometry().height() - height() : 0);
        const QPoint at = isVisible() ? frameGeometry().topLeft() : pos();
        const int x = std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - fw));
        const int y = std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - fh));
        if (x != at.x() || y != at.y()) move(x, y);
    }
    sh.geometry_changed = false;
    fitted_ = fit_key();
    fitted_once_ = true;
}

void MainWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    if (pending_window_.isValid() && e->size() == pending_window_) return;
    // While a fit is fresh, a size it asked for before or a lower one is a late or forced answer
    // (Qt itself raises a window reported below its least size to that size), not the user's.
    const bool older_answer = pending_window_.isValid() && (std::ranges::find(asked_before_, e->size()) != asked_before_.end() ||
                                                            e->size().height() < pending_window_.height());
    const bool below_least = !view_->isHidden() && fitted_size_.isValid() && e->size().height() < minimumHeight();
    if (below_least && !pending_window_.isValid()) {
        pending_window_ = fitted_size_;
        pending_timer_.start();
    }
    if (!(older_answer || below_least) || fit_retries_ >= 5) {
        // The user's own resize, or what the manager keeps to (it has its reasons): the size
        // stands and the view takes the room it leaves.
        end_pending_fit();
        view_want_ = QSize();
        return;
    }
    // An older answer of the window manager: ask again for the fitted size, a few times.
    ++fit_retries_;
    QTimer::singleShot(50, this, [this] {
        if (pending_window_.isValid() && size() != pending_window_) resize(pending_window_);
    });
}

void MainWindow::end_pending_fit() {
    pending_timer_.stop();
    pending_window_ = QSize();
    pending_view_ = QSize();
    asked_before_.clear();
    fit_retries_ = 0;
}

void MainWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // The frame's size is known only now.
    QTimer::singleShot(0, this, [this] { fit_window(); });
}

void MainWindow::after_handler() {
    ShellState& sh = wb_.shell;
    setWindowOpacity(sh.window_opacity);
    if (wb_.controls.checked(ctl::close_app_cb) && !sh.main_loop_running) sh.exit_app = true;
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
    updating_ = true;
    stack_->setCurrentWidget(sh.start_pages_visible ? static_cast<QWidget*>(start_tabs_) : main_tabs_);
    // The full view hides the pages; a stopped multisession leaves them locked until the program ends.
    stack_->setVisible(!sh.full_view);
    frame_->setVisible(!sh.full_view);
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
    view_->apply_view_state();
    if (sh.geometry_changed || !fitted_once_ || !(fit_key() == fitted_)) fit_window();
    if (sh.window_hidden && isVisible()) hide();
    if (!sh.window_hidden && was_visible != isVisible() && !isVisible()) show();
    if (sh.help_requested != 0) {
        auto* help = new HelpWindow(wb_, sh.help_requested);
        sh.help_requested = 0;
        help->show();
    }
    sync_gps_fix_table();
    sync_fft_hist_picture();
    sync_vicon_picture();
    const bool listen = wb_.controls.checked(ctl::serial_listen_realtime);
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

void MainWindow::sync_gps_fix_table() {
    const bool want = wb_.controls.checked(ctl::gps_table);
    if (want && gps_fix_table_.isNull()) {
        gps_fix_table_ = new GpsFixTableWindow(wb_, [this](const Handler& h) { run(h); }, this);
        gps_fix_table_->setAttribute(Qt::WA_DeleteOnClose, false);
        gps_fix_table_->show();
    } else if (!want && !gps_fix_table_.isNull()) {
        GpsFixTableWindow* w = gps_fix_table_.data();
        gps_fix_table_.clear();
        w->closing_from_control_ = true;
        if (w->isVisible()) w->close();
        w->deleteLater();
    } else if (want) {
        gps_fix_table_->refresh();
    }
}

void MainWindow::sync_fft_hist_picture() {
    const FftToolsState& st = instruments(wb_).fft;
    if (st.fft_hist_revision == fft_hist_shown_ || st.fft_filtered_hist.empty()) return;
    fft_hist_shown_ = st.fft_hist_revision;
    PictureContent c;
    c.width = st.fft_hist_width;
    c.height = st.fft_hist_height;
    c.pixels = &st.fft_filtered_hist;
    c.pointer_x = st.fft_hist_pointer_x;
    if (st.fft_hist_pointer_x >= 0) c.labels = {st.fft_hist_frequency_label, st.fft_hist_value_label};
    show_picture(fft_hist_picture_, "fft_filtered_hist", c,
                 [this](int x) { run([x](Workbench& wb) { fft_hist_point_at(wb, x); }); });
}

void MainWindow::sync_vicon_picture() {
    const MotionCapturePageState& p = instruments(wb_).mocap;
    if (p.traces_drawn == vicon_shown_ || p.picture.empty()) return;
    vicon_shown_ = p.traces_drawn;
    PictureContent c;
    c.width = p.picture_width;
    c.height = p.picture_height;
    c.pixels = &p.picture;
    show_picture(vicon_picture_, "vicon", c, {});
}

void MainWindow::show_picture(QPointer<PictureWindow>& window, const char* title, const PictureContent& c,
                              std::function<void(int)> clicked) {
    if (window.isNull()) window = new PictureWindow(title, std::move(clicked), this);
    window->show_content(c);
    window->show();
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // Any close of the window goes through the same question as "Close application".
    run(wb_.controls.table().at(std::string(ctl::close_program_button)).on_click);
    if (wb_.controls.checked(ctl::close_app_cb) || wb_.shell.quit_now) {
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
            // Enter sets the typed value where the box has a "set" of its own.
            connect(e, &QLineEdit::returnPressed, this, [this, index] {
                run(wb_.controls.table().rows()[static_cast<std::size_t>(index)].on_set);
            });
            w = e;
            break;
        }
        case ControlKind::Slider: {
            auto* s = new QSlider(Qt::Horizontal);
            connect(s, &QSlider::valueChanged, this, [this, index, name = d.name](int v) {
                if (updating_) return;
                wb_.controls.set_value(name, v);
                run(wb_.controls.table().rows()[static_cast<std::size_t>(index)].on_change);
            });
            w = s;
            break;
        }
        case ControlKind::ComboBox: {
            auto* c = new QComboBox();
            connect(c, &QComboBox::currentIndexChanged, this, [this, index, name = d.name](int v) {
                if (updating_) return;
                wb_.controls.set_selected(name, v);
                run(wb_.controls.table().rows()[static_cast<std::size_t>(index)].on_change);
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
        case ControlKind::CheckedList: {
            auto* l = new QListWidget();
            l->setFixedHeight(kListHeight);
            // A tick by hand goes to the model, then to the list's handler.
            connect(l, &QListWidget::itemChanged, this, [this, l, index](QListWidgetItem* item) {
                if (updating_) return;
                const int row = l->row(item);
                ControlState& st = wb_.controls.state(index);
                if (row < 0 || static_cast<std::size_t>(row) >= st.items.size()) return;
                if (st.item_checked.size() < st.items.size()) st.item_checked.resize(st.items.size(), false);
                st.item_checked[static_cast<std::size_t>(row)] = item->checkState() == Qt::Checked;
                run(wb_.controls.table().rows()[static_cast<std::size_t>(index)].on_change);
            });
            w = l;
            break;
        }
        case ControlKind::Group: w = new QLabel(qs(d.caption)); break;
        case ControlKind::Indicator: w = new IndicatorStrip(); break;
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
        case ControlKind::Group:
            static_cast<QLabel*>(w)->setText(qs(s.text));
            w->setAccessibleName(qs(s.text));
            // A swatch shows its colour.
            if (s.background >= 0) w->setStyleSheet(QString("background-color: #%1").arg(s.background, 6, 16, QChar('0')));
            break;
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
            bool same = c->count() == static_cast<int>(s.items.size());
            for (int k = 0; same && k < c->count(); ++k) same = c->itemText(k).toStdString() == s.items[static_cast<std::size_t>(k)];
            if (!same) {
                c->clear();
                for (const auto& it : s.items) c->addItem(qs(it));
            }
            c->setCurrentIndex(s.value);
            break;
        }
        case ControlKind::Button: {
            auto* b = static_cast<QPushButton*>(w);
            b->setText(qs(s.text));
            // A screen reader names the button by what it says now ("Show data" / "Hide data").
            b->setAccessibleName(qs(s.text));
            b->setStyleSheet(s.background < 0 ? QString()
                                              : QString("background-color: #%1").arg(s.background, 6, 16, QChar('0')));
            break;
        }
        case ControlKind::Indicator: static_cast<IndicatorStrip*>(w)->set_line(s.minimum, s.maximum, s.value); break;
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
    QWidget* cell = cells_[static_cast<std::size_t>(index)];
    if (cell != nullptr && cell != w) {
        w->setVisible(true);  // the cell decides
        cell->setVisible(shown);
    } else {
        w->setVisible(shown);
    }
    w->setEnabled(s.enabled);
    updating_ = false;
}

}  // namespace vekt
