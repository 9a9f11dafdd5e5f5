#pragma once
// The main window, built from the control table: the window-frame strip, the tab pages and the
// view host below them. Widgets and the headless control model are kept in step both ways.
#include <QMainWindow>
#include <QTabWidget>
#include <unordered_map>
#include <vector>

#include "app/workbench.h"

namespace vekt {

class ViewHost;
class QtTray;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Workbench& wb, QtTray* tray);

    // The widget built for a control, or nullptr.
    QWidget* widget(const std::string& name) const;
    ViewHost* view() const { return view_; }

    // Applies the shell state (opacity, keep-on-top, quit) after a handler ran.
    void after_handler();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* build_control(int index);
    void update_widget(int index);
    void run(const Handler& h);

    Workbench& wb_;
    QtTray* tray_;
    QTabWidget* tabs_ = nullptr;
    ViewHost* view_ = nullptr;
    std::vector<QWidget*> widgets_;
    bool updating_ = false;
};

}  // namespace vekt
