#pragma once
// The main window, built from the control table: the start pages and the main pages (with the
// "Input/Output" pages inside, and the column choices inside "What to save"), the window-frame
// controls beside them and the view host below. The window sizes itself from the screen.
// Widgets and the headless control model are kept in step both ways; after every handler the
// window applies the shell state (size, opacity, keep-on-top, hiding, pages, help windows, end).
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <QStackedWidget>
#include <QTabWidget>
#include <QRect>
#include <QScrollArea>
#include <QTimer>
#include <unordered_map>
#include <vector>

#include "app/instruments/qt/picture_window.h"
#include "app/tracks/qt/gps_fix_table_window.h"
#include "app/common/workbench.h"

namespace vekt {

class ViewHost;
class QtTray;
class LoopDriver;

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

    QTabWidget* what_to_save_tabs() const { return what_to_save_tabs_; }
    // The fix table window while "GPS manipulation box" is ticked, else nullptr.
    GpsFixTableWindow* gps_fix_table() const { return gps_fix_table_.data(); }
    PictureWindow* fft_hist_picture() const { return fft_hist_picture_.data(); }
    PictureWindow* vicon_picture() const { return vicon_picture_.data(); }
    // The box holding a control on its page (the control with the label beside it), or nullptr
    // for controls of the window frame and of pages never shown.
    QWidget* cell(const std::string& name) const;

    // Runs the window with this main loop: after every pass the window and the view bring
    // themselves up to date, and the view is disabled while a worker owns the channel store.
    void attach_loop(LoopDriver& loop);

    // Applies the shell state after a handler ran.
    void after_handler();

    // Sizes the window from the screen. Without the view: the control strip as tall as its
    // tallest page needs at the window's width (as far as the screen allows). With the view: the
    // strip as tall as the classic pages (the view's top edge 212 pixels below the window's top;
    // a taller page scrolls), the view below it at the size asked for (`view_request`, pixels;
    // empty: its size now) as far as the screen has room. Then the whole window is moved inside
    // the screen's free area. The view takes whatever room the window has below the strip, so a
    // resize of the window by the user resizes the view.
    void fit_window(QSize view_request = QSize());

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Fit {
        int width = 0;        // window width
        int strip = 0;        // height of the control strip
        int view_room = 0;    // largest view height that fits below the strip
        int view_width = 0;   // largest view width that fits
    };
    QWidget* build_control(int index);
    void update_widget(int index);
    void run(const Handler& h);
    void wake_loop();
    QWidget* page_widget(const std::string& page);
    QWidget* composite_page(const std::string& page, QTabWidget*& sub_tabs, const char* sub_tabs_name);
    Fit compute_fit(bool view_on, int view_width) const;
    int needed_height(const QWidget* w, int width, bool tab_page = false) const;
    int strip_height(int stack_width, int budget, bool* all_fit) const;

    Workbench& wb_;
    QtTray* tray_;
    QStackedWidget* stack_ = nullptr;
    QTabWidget* start_tabs_ = nullptr;  // tabControl14
    QTabWidget* main_tabs_ = nullptr;   // tabControl1
    QTabWidget* io_tabs_ = nullptr;     // tabControl2
    QTabWidget* what_to_save_tabs_ = nullptr;  // the choice pages inside "What to save"
    QWidget* hidden_ = nullptr;         // parent of controls on pages never shown
    QWidget* frame_ = nullptr;          // window-frame controls
    ViewHost* view_ = nullptr;
    std::vector<QWidget*> widgets_;
    std::vector<QWidget*> cells_;
    std::vector<QScrollArea*> own_strips_;  // own controls of pages that hold sub-pages
    std::vector<std::pair<std::string, QWidget*>> pages_;
    std::unordered_map<int, QWidget*> buddies_;  // caption labels beside text boxes and lists
    bool updating_ = false;
    bool keep_on_top_applied_ = true;
    // What the window was last fitted for: which pages, the view's size, the screen.
    struct FitKey {
        bool start_pages = true;
        bool view_on = false;
        bool full_view = false;
        QRect screen;
        bool operator==(const FitKey&) const = default;
    };
    FitKey fitted_;
    bool fitted_once_ = false;
    // The size the last fit gave the window and the view, held for a few seconds after the fit.
    // Qt takes a top-level's new size at once, but a window manager answers in its own time and
    // may report a size the window had or asked for before (`asked_before_`) after the newer one
    // was asked for; such an answer makes the window ask again. Any other size is the user's
    // own (or the manager's considered answer) and stands.
    QSize pending_window_;
    QSize pending_view_;
    std::vector<QSize> asked_before_;
    int fit_retries_ = 0;
    QTimer pending_timer_;
    void end_pending_fit();
    // The view's size as last asked for (a load, a typed size, the full view), kept while the
    // view shows: a later fit keeps it rather than the size the view happens to be laid out at
    // while the window manager's answer is on its way (one pixel, on a window not yet grown).
    // The user's own resize of the window gives the view whatever room it leaves and clears it.
    QSize view_want_;
    FitKey fit_key() const;
    QTimer timer1_, timer2_, timer4_;
    QPointer<GpsFixTableWindow> gps_fix_table_;
    void sync_gps_fix_table();
    // The FFT histogram's picture window, opened by the first histogram and shown again by each
    // new one or pointer click.
    QPointer<PictureWindow> fft_hist_picture_;
    std::int64_t fft_hist_shown_ = 0;
    void sync_fft_hist_picture();
    // The motion-capture page's trace picture "vicon", opened by the first trace drawn.
    QPointer<PictureWindow> vicon_picture_;
    std::int64_t vicon_shown_ = 0;
    void sync_vicon_picture();
    // Opens the picture window when needed and shows `c` in it.
    void show_picture(QPointer<PictureWindow>& window, const char* title, const PictureContent& c,
                      std::function<void(int)> clicked);
};

}  // namespace vekt
