/*
 * Drives the load pipeline and the main loop from Qt's event loop, one step per timer shot.
 * Control changes and input events arm a zero timer; a step starts a load, runs one pass or looks
 * after a running decode, and another is scheduled only while work is pending. Decoding runs on a
 * worker thread, whose end is queued back to the driver's thread to finish the load there.
 */
#include "store/qt/loop_driver.h"

#include <QCoreApplication>
#include <QEvent>

#include "app/workbench.h"
#include "ui/control_access.h"
#include "store/load_pipeline.h"
#include "store/main_loop.h"

namespace vekt {

LoopDriver::LoopDriver(Workbench& wb, QObject* parent) : QObject(parent), wb_(wb) {
    zero_.setSingleShot(true);
    zero_.setInterval(0);
    frame_.setSingleShot(true);
    frame_.setInterval(16);  // about one display frame
    progress_.setInterval(100);
    connect(&zero_, &QTimer::timeout, this, &LoopDriver::step);
    connect(&frame_, &QTimer::timeout, this, &LoopDriver::step);
    connect(&progress_, &QTimer::timeout, this, &LoopDriver::progress_tick);
    wb_.loop.wake = [this] { wake(); };
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->installEventFilter(this);
    // Every control change (a widget edit or a write by core code) may need a pass.
    previous_observer_ = wb_.controls.observer;
    wb_.controls.observer = [this](int index) {
        if (previous_observer_) previous_observer_(index);
        wake();
    };
}

// Cancel is set before the join, which blocks until the decode returns, because the worker uses
// both this object and the workbench.
LoopDriver::~LoopDriver() {
    wb_.loop.progress.cancel = true;
    if (worker_.joinable()) worker_.join();
    wb_.loop.wake = nullptr;
    wb_.controls.observer = previous_observer_;
}

bool LoopDriver::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Resize:
            wake();
            break;
        default: break;
    }
    return QObject::eventFilter(watched, event);
}

void LoopDriver::wake() {
    // Wakes that arrive before the timer fires merge into one step: ten control changes in one
    // handler cost one pass.
    if (!zero_.isActive()) zero_.start();
}

void LoopDriver::schedule() {
    const LoopState& l = wb_.loop;
    if (l.phase == LoopPhase::Loading) return;  // the worker's end schedules the next step
    if (!loop_has_pending_work(wb_)) return;    // idle: nothing runs until something wakes us
    // Animations alone run at frame rate; anything else is served at once.
    if (l.animating && !change_test(wb_) && !exit_requested(wb_)) {
        if (!frame_.isActive()) frame_.start();
    } else {
        wake();
    }
}

void LoopDriver::step() {
    LoopState& l = wb_.loop;
    take_quick_load_request(wb_);
    if (l.phase == LoopPhase::Loading) {
        if (exit_requested(wb_)) l.progress.cancel = true;
        // The phase can already be Loading with no worker yet; a joinable worker means a decode is
        // under way, and its thread object must not be assigned over.
        if (!worker_.joinable()) start_decode();
        return;
    }
    if (l.load_requested && l.phase == LoopPhase::Waiting) {
        if (start_load(wb_)) {
            start_decode();
            return;
        }
    } else if (l.phase == LoopPhase::Running) {
        main_loop_pass(wb_);
        ++passes_;
        // The pass itself may have begun a load, so the phase is read again.
        if (l.phase == LoopPhase::Loading) {
            start_decode();
            return;
        }
    }
    if (wb_.shell.quit_now) {
        emit quitRequested();
        return;
    }
    emit passDone();
    schedule();
}

void LoopDriver::start_decode() {
    emit storeBusy(true);
    worker_done_ = false;
    progress_.start();
    worker_ = std::thread([this] {
        decode_split(wb_, wb_.loop.progress);
        worker_done_ = true;
        // Queued, so that the join and the finishing steps run on the driver's thread, not on the
        // worker.
        QMetaObject::invokeMethod(this, &LoopDriver::decode_finished, Qt::QueuedConnection);
    });
}

void LoopDriver::progress_tick() {
    // Only the atomic progress object is read while the worker runs.
    set_value_if(wb_.controls, "split_load_progress_bar", wb_.loop.progress.percent());
    if (exit_requested(wb_)) wb_.loop.progress.cancel = true;
}

void LoopDriver::decode_finished() {
    // Joining first ends the worker's use of the store and leaves the thread object free for the
    // next decode.
    if (worker_.joinable()) worker_.join();
    progress_.stop();
    finish_split_load(wb_);
    emit storeBusy(false);
    if (wb_.shell.quit_now) {
        emit quitRequested();
        return;
    }
    emit passDone();
    wake();
}

}  // namespace vekt
