#pragma once
// Schedules the main loop on the Qt event loop. A pass runs from a zero-delay timer while
// anything is pending, from a frame timer while only an animation runs, and not at all while
// nothing changes: an idle program uses no processor. Control changes and core requests wake
// it. A split is decoded on a worker thread; the GUI thread polls its progress object and runs
// the post-load chain when it finishes. The rows of a batch export's file are written on the
// same worker, with no pass running meanwhile, and so are the header pass of a large file, whose
// questions the GUI thread asks while the worker waits, and the other long steps. Nothing here pumps events from inside work.
#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <cstdint>
#include <optional>
#include <thread>

#include "app/load/decode_job.h"

namespace vekt {

struct Workbench;

class LoopDriver : public QObject {
    Q_OBJECT
public:
    explicit LoopDriver(Workbench& wb, QObject* parent = nullptr);
    // Cancels a running decode and waits for its thread.
    ~LoopDriver() override;

    // Asks for a pass (or the next step of a load) as soon as the event loop is free.
    void wake();

    std::int64_t passes_run() const { return passes_; }
    bool decoding() const { return worker_.joinable(); }
    // The rows of a file ("Save data" or a batch export's) are being written on the worker.
    bool saving() const { return saving_; }
    // The header pass of a large file runs on the worker.
    bool analysing() const { return analysing_; }
    // Another long step (the by-days date passes, say) runs on the worker.
    bool stepping() const { return stepping_; }
    int frame_interval_ms() const { return frame_.interval(); }

protected:
    // Presses, releases, keys and the wheel anywhere in the application wake the loop: a
    // handler may have raised something the next pass serves.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // No worker holds the store and the loop runs: the GUI thread may derive into it.
    bool store_free() const;

signals:
    void storeBusy(bool busy);
    void quitRequested();
    // After every pass and every finished split: the window and the view bring themselves up to date.
    void passDone();

private:
    void step();
    void start_decode();
    void decode_finished();
    void progress_tick();
    void schedule();
    void start_save();
    void save_finished();
    void start_header_pass();
    void header_pass_finished();
    void run_long_step();
    void long_step_finished();

    Workbench& wb_;
    QTimer zero_;
    QTimer frame_;
    QTimer progress_;
    std::optional<DecodeJob> job_;  // what the decoding worker may touch, built before it starts
    std::thread worker_;
    std::atomic<bool> worker_done_{false};
    bool saving_ = false;
    bool analysing_ = false;
    bool stepping_ = false;
    std::int64_t passes_ = 0;
    // When the last split's first part of the post-load chain ended: its first frame is drawn
    // before the rest of the chain runs.
    std::chrono::steady_clock::time_point split_shown_at_{};
    std::function<void(int)> previous_observer_;
};

}  // namespace vekt
