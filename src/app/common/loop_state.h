#pragma once
// State of the load pipeline and the main loop: where the pipeline stands, its progress, the
// pass counters and the flags shared with worker threads.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/decode_config.h"
#include "app/common/pipeline_hooks.h"

namespace vekt {

// Where `analysis_loop` stands. Waiting: start pages shown, no file. Loading: a split is being
// decoded (on a worker thread under Qt); nothing may touch the channel store. Running: the main
// loop serves passes. Passes never run outside Running.
enum class LoopPhase { Waiting, Loading, Running };

// Progress and cancel object shared between the GUI thread and the decoding worker. Everything
// in it is atomic; the worker touches nothing else the GUI reads while the split loads.
struct DecodeProgress {
    std::atomic<bool> cancel{false};          // set by the GUI ("Load new file", close, a new request)
    std::atomic<std::int64_t> decoded{0};     // samples of the split decoded so far
    std::atomic<std::int64_t> target{0};      // samples the split will hold
    std::atomic<std::int64_t> records{0};     // records or sectors consumed
    // Written by the worker only, read by the GUI thread once the worker has finished: the
    // messages a loader had for the user, and whether the split could not be loaded at all.
    std::vector<std::string> messages;
    bool failed = false;
    void reset(std::int64_t target_events) {
        cancel = false;
        decoded = 0;
        records = 0;
        messages.clear();
        failed = false;
        target = target_events;
    }
    int percent() const {
        std::int64_t t = target.load();
        return t > 0 ? static_cast<int>(std::min<std::int64_t>(100, decoded.load() * 100 / t)) : 0;
    }
};

struct HeaderPassJob;
class LongStep;

struct LoopState {
    LoopPhase phase = LoopPhase::Waiting;
    // The header pass of a large file, waiting for the worker or running on it (under Qt). The
    // loop driver sets `header_pass_on_worker`; without it every pass runs at once.
    std::shared_ptr<HeaderPassJob> header_pass;
    bool header_pass_on_worker = false;
    // Another long step (see app/common/long_step.h), waiting for the worker or running on it; the loop
    // driver sets `long_steps_on_worker`, without it a step runs at once.
    std::shared_ptr<LongStep> long_step;
    bool long_steps_on_worker = false;
    // Run once after the next long step has finished (an action that waited for its file).
    std::function<void(Workbench&)> after_long_step;

    // Flags of the pipeline, named as the program has always named them.
    bool pre_enter_main_loop = false;  // from the end of decoding until the main loop starts
    bool first_load = false;           // set after the first post-load chain of a load
    bool first_ever_open3d = false;    // the view was opened automatically once in this run
    bool open_view_after_load = false; // "Load data" started: the view opens after its first split
    bool values_slider_movement_only = false;
    bool first_draw_undersample = true;  // a clear value forces a change pass
    bool reset_graphics = false;
    bool render_timer_running = false;    // `timer1`
    bool animating = false;               // the last pass advanced an animation
    std::int32_t toggle_overlay = 0;
    std::int32_t event_25_percent = 0, event_75_percent = 0;  // a quarter and three quarters of a split
    std::int32_t maxNumberOfVisualisations = 18;
    bool start_pages_shown = true;
    bool feature_pages_locked = false;  // after a multisession stops, until the program closes
    bool load_requested = false;
    bool store_actions_blocked = false;  // a split is loading: store-touching buttons are off
    std::vector<int> blocked_buttons;   // rows disabled for the load, enabled again after it        // "Load data" waits for the scheduler

    // Progress of the load: records decoded, the post-load caption and its value.
    std::int64_t total_percentage_complete = 0;
    std::int32_t update_windows_5000_events_marker = 0;
    std::int32_t split_load_progress = 0;
    std::string split_load_caption;
    DecodeProgress progress;

    // Counters: every pass, every change pass (`update_loop_value`), resyncs.
    std::int64_t passes = 0;
    std::int64_t update_loop_value = 0;
    std::int64_t resync_count = 0;
    std::int64_t loads_started = 0;

    bool pointer_in_view = false;

    // The sphere mesh is subdivided once per run.
    bool sphere_mesh_built = false;

    // The input stream of the loaded file and the export stream object.
    std::unique_ptr<std::ifstream> file;
    std::string file_path;
    DecodeConfig decode_config;  // the decoders' view of the loaded file's layout
    // Read on the GUI thread when a load starts, for the loaders on the worker.
    bool undersampled_raw = false;  // "U" converted file: smoothed magnetometer channels declined
    double column_divisor = 9.81;   // divisor of column and comma text acceleration (g per unit)

    // Steps of other areas, called at their fixed places in the pipeline and the passes.
    PipelineHooks hooks;

    // Called whenever core code raises something the next pass must serve; the Qt scheduler
    // sets it so that an idle program wakes up. Empty when no scheduler runs (tests).
    std::function<void()> wake;
};

}  // namespace vekt
