// Test entry point for tests that need a QApplication (run under an X server).
#include <QApplication>
#include <QSurfaceFormat>
#include <gtest/gtest.h>

#include "ui/qt/view_host.h"

int main(int argc, char** argv) {
    QSurfaceFormat::setDefaultFormat(vekt::ViewHost::surface_format());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
