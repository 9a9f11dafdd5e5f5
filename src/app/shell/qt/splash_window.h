#pragma once
// The splash window shown before the main window: our start-up picture for about 3 s, then a
// 1 s fade; "Close" ends it at once.
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "app/shell/splash_state.h"

namespace vekt {

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    SplashWindow();

signals:
    void finished();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void on_tick();
    SplashState state_;
    QTimer timer_;
    QLabel* picture_;
    bool done_ = false;
};

}  // namespace vekt
