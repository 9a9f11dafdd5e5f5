#pragma once
// The main window, built from the control table: the start pages and the main pages (with the
// "Input/Output" pages inside), the window-frame controls beside them and the view host below.
// Widgets and the headless control model are kept in step both ways; after every handler the
// window applies the shell state (size, opacity, keep-on-top, hiding, pages, help windows, end).
#include <QMainWindow>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <unordered_map>
#include <vector>

#include "app/workbench.h"

namespace vekt {

class ViewHost;
class QtTray;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Builds every control, then runs the construction steps of the state (screen limits, reset,
    // fixed buffers) for the primary screen.
    MainWindow(Workbench& wb, QtTray* tray);

    // The widget built for a control, or nullptr.
    QWidget* widget(const std::string& name) const;
    ViewHost* view() const { return view_; }
    QTabWidget* start_tabs() const { return start_tabs_; }
    QTabWidget* main_tabs() const { return main_tabs_; }
    QTabWidget* io_tabs() const { return io_tabs_; }
    bool start_pages_shown() const { return stack_->currentWidget() == start_tabs_; }
    QTimer* timer1() { return &timer1_; }

    // Applies the shell state after a handler ran.
    void after_handler();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* build_control(int index);
    void update_widget(int index);
    void run(const Handler& h);
    QWidget* page_widget(const std::string& page);
    void apply_geometry();

    Workbench& wb_;
    QtTray* tray_;
    QStackedWidget* stack_ = nullptr;
    QTabWidget* start_tabs_ = nullptr;  // tabControl14
    QTabWidget* main_tabs_ = nullptr;   // tabControl1
    QTabWidget* io_tabs_ = nullptr;     // tabControl2
    QWidget* hidden_ = nullptr;         // parent of controls on pages never shown
    QWidget* frame_ = nullptr;          // window-frame controls
    ViewHost* view_ = nullptr;
    std::vector<QWidget*> widgets_;
    std::vector<std::pair<std::string, QWidget*>> pages_;
    std::unordered_map<int, QWidget*> buddies_;  // caption labels beside text boxes and lists
    bool updating_ = false;
    bool keep_on_top_applied_ = true;
    QTimer timer1_, timer2_, timer4_;
};

}  // namespace vekt
