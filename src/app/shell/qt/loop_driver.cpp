#include "app/shell/qt/loop_driver.h"

#include <QCoreApplication>
#include <QEvent>

#include "app/common/workbench.h"
#include "app/export/batch_export.h"
#include "app/load/header_pass.h"
#include "app/common/long_step.h"
#include "app/export/save.h"
#include "export/save_job.h"
#include "controls/control_access.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "controls/control_names.h"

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
    wb_.exporting.batch_save_on_worker = true;
    wb_.loop.header_pass_on_worker = true;
    wb_.loop.long_steps_on_worker = true;
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->installEventFilter(this);
    // Every control change (a widget edit or a write by core code) may need a pass.
    previous_observer_ = wb_.controls.observer;
    wb_.controls.observer = [this](int index) {
        if (previous_observer_) previous_observer_(index);
        wake();
    };
}

LoopDriver::~LoopDriver() {
    wb_.loop.progress.cancel = true;
    if (wb_.exporting.pending_save_job) wb_.exporting.pending_save_job->cancel = true;
    if (wb_.loop.header_pass) cancel_header_pass(*wb_.loop.header_pass);
    if (wb_.loop.long_step) wb_.loop.long_step->stop();
    if (worker_.joinable()) worker_.join();
    if (wb_.loop.long_step) wb_.loop.long_step->set_poke(nullptr);
    wb_.exporting.batch_save_on_worker = false;
    wb_.loop.header_pass_on_worker = false;
    wb_.loop.long_steps_on_worker = false;
    wb_.loop.wake = nullptr;
    wb_.controls.observer = previous_observer_;
}

bool LoopDriver::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::ShortcutOverride:
            // Whatever the user does next may read any channel: the split is completed first.
            if (!split_channels_complete(wb_) && store_free()) complete_split_channels(wb_);
            break;
        default: break;
    }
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
    if (!zero_.isActive()) zero_.start();
}

void LoopDriver::schedule() {
    const LoopState& l = wb_.loop;
    if (l.phase == LoopPhase::Loading || saving_ || stepping_) return;  // the worker's end schedules the next step
    if (!loop_has_pending_work(wb_)) return;    // idle: nothing runs until something wakes us
    // Animations alone run at frame rate; anything else is served at once.
    if (l.animating && !change_test(wb_) && !exit_requested(wb_)) {
        if (!frame_.isActive()) frame_.start();
    } else {
        wake();
    }
}

bool LoopDriver::store_free() const {
    return wb_.loop.phase == LoopPhase::Running && !saving_ && !analysing_ && !stepping_ && !worker_.joinable();
}

void LoopDriver::step() {
    LoopState& l = wb_.loop;
    if (!split_channels_complete(wb_) && store_free()) {
        // One display frame for the view to draw the split's traces, then the rest of the chain.
        constexpr auto frame_time = std::chrono::milliseconds(16);
        const auto shown_for = std::chrono::steady_clock::now() - split_shown_at_;
        if (shown_for < frame_time) {
            QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(frame_time - shown_for), this, &LoopDriver::step);
            return;
        }
        complete_split_channels(wb_);
    }
    if (saving_) {
        if (exit_requested(wb_) && wb_.exporting.pending_save_job) wb_.exporting.pending_save_job->cancel = true;
        return;
    }
    // The input facts and the whole-file arrays belong to a running header pass until it ends.
    if (analysing_) return;
    if (l.header_pass) {
        start_header_pass();
        return;
    }
    // So is what a long step works on.
    if (stepping_) {
        if (exit_requested(wb_) && l.long_step) l.long_step->stop();
        return;
    }
    if (l.long_step) {
        run_long_step();
        return;
    }
    // The file of "Save data" is written before any pass could change the store under it.
    if (wb_.exporting.pending_save_job && l.phase == LoopPhase::Running) {
        emit passDone();
        start_save();
        return;
    }
    take_quick_load_request(wb_);
    if (l.phase == LoopPhase::Loading) {
        if (exit_requested(wb_)) l.progress.cancel = true;
        if (!worker_.joinable()) start_decode();
        return;
    }
    if (l.load_requested && l.phase == LoopPhase::Waiting) {
        if (start_load(wb_)) {
            start_decode();
            return;
        }
    } else if (l.phase == LoopPhase::Running) {
        // A change pass ends with a frame request; the view serves it once the pass is done.
        if (main_loop_pass(wb_) == PassResult::Changed) wb_.requests.opengl_state_change = true;
        ++passes_;
        if (l.phase == LoopPhase::Loading) {
            start_decode();
            return;
        }
        if (wb_.exporting.pending_save_job) {
            emit passDone();
            start_save();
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
    set_control_enabled(wb_.controls, ctl::cancel_long_step_button, true);
    // "Stop export" stays usable while a batch run loads its next split.
    if (wb_.requests.load_and_save_all_data && !wb_.exporting.batch_stop_requested)
        set_control_enabled(wb_.controls, ctl::stop_export_button, true);
    worker_done_ = false;
    progress_.start();
    // The worker gets the split's decoding job and nothing else of the workbench.
    job_.emplace(decode_job(wb_));
    worker_ = std::thread([this, job = &*job_] {
        decode_split(*job);
        worker_done_ = true;
        QMetaObject::invokeMethod(this, &LoopDriver::decode_finished, Qt::QueuedConnection);
    });
}

void LoopDriver::progress_tick() {
    // Only the atomic progress objects are read while the worker runs.
    if (stepping_) {
        if (wb_.loop.long_step) {
            if (exit_requested(wb_)) wb_.loop.long_step->stop();
            wb_.loop.long_step->show(wb_);
        }
        return;
    }
    if (analysing_) {
        if (wb_.loop.header_pass) {
            if (exit_requested(wb_)) cancel_header_pass(*wb_.loop.header_pass);
            serve_header_pass(wb_, *wb_.loop.header_pass);
        }
        return;
    }
    if (saving_) {
        if (const auto& job = wb_.exporting.pending_save_job) {
            if (exit_requested(wb_)) job->cancel = true;
        }
        return;
    }
    show_decoding_progress(wb_);
    if (exit_requested(wb_)) wb_.loop.progress.cancel = true;
}

void LoopDriver::start_save() {
    // The store belongs to the job until it ends: no pass runs, store-touching buttons are off.
    saving_ = true;
    block_store_actions(wb_, true);
    set_control_enabled(wb_.controls, ctl::stop_export_button,
                   wb_.exporting.pending_save_single || !wb_.exporting.batch_stop_requested);
    emit storeBusy(true);
    progress_.start();
    std::shared_ptr<SaveJob> job = wb_.exporting.pending_save_job;
    // Each percent the save reaches is shown, in order, however busy the window thread is.
    job->progress = [this, last = -1](int percent, double) mutable {
        if (percent == last) return;
        last = percent;
        QMetaObject::invokeMethod(
            this,
            [this, percent] {
                if (saving_) set_control_value(wb_.controls, ctl::save_data_progress_bar, percent);
            },
            Qt::QueuedConnection);
    };
    worker_ = std::thread([this, job] {
        run_save_job(*job);
        QMetaObject::invokeMethod(this, &LoopDriver::save_finished, Qt::QueuedConnection);
    });
}

void LoopDriver::save_finished() {
    if (worker_.joinable()) worker_.join();
    progress_.stop();
    saving_ = false;
    block_store_actions(wb_, false);
    emit storeBusy(false);
    if (wb_.exporting.pending_save_single) {
        complete_single_save(wb_);
    } else {
        complete_batch_save(wb_);
    }
    if (exit_requested(wb_) || wb_.shell.quit_now) {
        wake();
        return;
    }
    emit passDone();
    wake();
}

void LoopDriver::start_header_pass() {
    // Nothing may touch the input facts or the store while the pass runs; the window stays
    // responsive, and "Cancel" stops the pass.
    analysing_ = true;
    block_store_actions(wb_, true);
    set_control_enabled(wb_.controls, ctl::cancel_long_step_button, true);
    emit storeBusy(true);
    progress_.start();
    std::shared_ptr<HeaderPassJob> job = wb_.loop.header_pass;
    // A question or a console line of the pass is served at once, not at the next tick.
    // Every percent of the file reaches the bars, however busy the window thread is.
    set_header_pass_poke(*job, [this](int percent) {
        QMetaObject::invokeMethod(
            this,
            [this, percent] {
                if (analysing_ && wb_.loop.header_pass) serve_header_pass(wb_, *wb_.loop.header_pass, percent);
            },
            Qt::QueuedConnection);
    });
    worker_ = std::thread([this, job] {
        run_header_pass(*job);
        QMetaObject::invokeMethod(this, &LoopDriver::header_pass_finished, Qt::QueuedConnection);
    });
}

void LoopDriver::header_pass_finished() {
    if (worker_.joinable()) worker_.join();
    progress_.stop();
    analysing_ = false;
    if (wb_.loop.header_pass) set_header_pass_poke(*wb_.loop.header_pass, nullptr);
    block_store_actions(wb_, false);
    emit storeBusy(false);
    complete_header_pass(wb_);
    if (wb_.shell.quit_now) {
        emit quitRequested();
        return;
    }
    emit passDone();
    wake();
}

void LoopDriver::run_long_step() {
    // What the step works on belongs to it until it ends: no pass runs, store-touching buttons
    // are off; the stops the step offers stay usable.
    stepping_ = true;
    const bool stop_usable = wb_.controls.enabled(ctl::stop_export_button);
    block_store_actions(wb_, true);
    set_control_enabled(wb_.controls, ctl::stop_export_button, stop_usable);
    emit storeBusy(true);
    progress_.start();
    std::shared_ptr<LongStep> step = wb_.loop.long_step;
    // Every report reaches the window, however busy the window thread is.
    step->set_poke([this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (stepping_ && wb_.loop.long_step) wb_.loop.long_step->show(wb_);
            },
            Qt::QueuedConnection);
    });
    worker_ = std::thread([this, step] {
        step->run();
        QMetaObject::invokeMethod(this, &LoopDriver::long_step_finished, Qt::QueuedConnection);
    });
}

void LoopDriver::long_step_finished() {
    if (worker_.joinable()) worker_.join();
    progress_.stop();
    stepping_ = false;
    if (wb_.loop.long_step) wb_.loop.long_step->set_poke(nullptr);
    block_store_actions(wb_, false);
    emit storeBusy(false);
    complete_long_step(wb_);
    if (wb_.shell.quit_now) {
        emit quitRequested();
        return;
    }
    emit passDone();
    wake();
}

void LoopDriver::decode_finished() {
    if (worker_.joinable()) worker_.join();
    job_.reset();
    progress_.stop();
    set_control_enabled(wb_.controls, ctl::cancel_long_step_button, false);
    finish_split_load(wb_);
    split_shown_at_ = std::chrono::steady_clock::now();
    emit storeBusy(false);
    if (wb_.shell.quit_now) {
        emit quitRequested();
        return;
    }
    emit passDone();
    wake();
}

}  // namespace vekt
