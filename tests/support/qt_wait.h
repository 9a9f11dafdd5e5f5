#pragma once
// Serves the Qt event loop until `done` holds or the deadline passes: a guard for tests that wait
// for the loop driver or a worker, not a speed test.
#include <QCoreApplication>
#include <QElapsedTimer>

namespace vekt::testing {

template <class F>
bool wait_for(F done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace vekt::testing
