/*
 * Sets up the Qt prompts, file chooser and tray with the system clock, random source and console,
 * passes them to the workbench as pointers, and returns the event loop's exit code.
 */
#include "app/qt/application.h"

#include <QEventLoop>

#include "app/workbench.h"
#include "platform/qt/qt_platform.h"
#include "platform/system_services.h"
#include "ui/qt/main_window.h"

namespace vekt {

int run_application(QApplication& app) {
    QtPrompts prompts;
    QtFileChooser files;
    QtTray tray;
    SystemClock clock;
    SystemRandom random;
    StdoutConsole console;
    Workbench wb(Platform{&prompts, &files, &tray, &clock, &random, &console});
    MainWindow window(wb, &tray);
    // The window needs the workbench, which needs these services, so they get their parent last.
    prompts.set_parent(&window);
    files.set_parent(&window);
    window.show();
    return app.exec();
}

}  // namespace vekt
