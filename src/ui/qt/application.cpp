#include "ui/qt/application.h"

#include <QEventLoop>

#include "app/shell/assembly.h"
#include "app/shell/qt/splash_window.h"
#include "app/common/workbench.h"
#include "platform/qt/qt_audio.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_speech.h"
#include "platform/block_devices.h"
#include "platform/system_services.h"
#include "app/shell/qt/loop_driver.h"
#include "ui/qt/main_window.h"

namespace vekt {

int run_application(QApplication& app) {
    // The splash runs in a message loop of its own; the main window is built only after it.
    {
        SplashWindow splash;
        QEventLoop loop;
        QObject::connect(&splash, &SplashWindow::finished, &loop, &QEventLoop::quit);
        splash.show();
        loop.exec();
    }
    QtPrompts prompts;
    QtFileChooser files;
    QtTray tray;
    SystemClock clock;
    SystemRandom random;
    StdoutConsole console;
    QtSerialPorts serial;
    SysBlockDevices block_devices;
    QtAudioOutput audio;
    QtNetwork network;
    QtSpeech speech;
    Workbench wb(Platform{&prompts, &files, &tray, &clock, &random, &console, &serial, &block_devices, &audio, &network,
                          &speech},
                 main_window_controls(), default_pipeline_hooks());
    MainWindow window(wb, &tray);
    prompts.set_parent(&window);
    files.set_parent(&window);
    if (wb.shell.quit_now || wb.shell.exit_app) return 0;
    // The main loop runs on the event loop: passes while anything is pending, none when idle.
    LoopDriver loop(wb);
    window.attach_loop(loop);
    window.show();
    return app.exec();
}

}  // namespace vekt
