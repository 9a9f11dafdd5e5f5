// VEKT: a workbench for the data of animal-borne motion loggers.
#include <QApplication>
#include <QSurfaceFormat>

#include "platform/heap_reuse.h"
#include "ui/qt/application.h"
#include "ui/qt/view_host.h"

int main(int argc, char** argv) {
    vekt::start_with_huge_heap_pages(argv);
    vekt::keep_freed_heap_for_reuse();
    QSurfaceFormat::setDefaultFormat(vekt::ViewHost::surface_format());
    QApplication app(argc, argv);
    QApplication::setApplicationName("VEKT");
    return vekt::run_application(app);
}
