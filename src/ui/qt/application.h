#pragma once
#include <QApplication>

namespace vekt {

// Shows the splash, then builds and runs the main window; returns the process exit code.
int run_application(QApplication& app);

}  // namespace vekt
