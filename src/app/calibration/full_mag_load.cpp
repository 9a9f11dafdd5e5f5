/*
 * Samples the magnetometer of the whole loaded file into sub-spheres and turns the chosen ones
 * into whole-file offsets. The load request is checked first, then handed to a long step holding
 * its own copies of the settings it needs; run() decodes into a private store, show() reports the
 * percentage, and finish() moves a complete result into the workbench. The offsets can be worked
 * out only after such a load has finished, and they take effect through a reload of the current
 * split.
 */
#include "app/calibration/full_mag_load.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/calibration/mag_sphere_actions.h"
#include "app/calibration/tdo_actions.h"
#include "app/common/long_step.h"
#include "app/common/workbench.h"
#include "app/load/decode_job.h"
#include "app/load/load_pipeline.h"
#include "app/kinds/full_mag_actions.h"
#include "channels/magnetometer.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "controls/control_table.h"
#include "input/slow_sensor_interpolation.h"
#include "platform/platform.h"
#include "store/split_state.h"
#include "vis/full_mag.h"

namespace vekt {

namespace {

void console(Workbench& wb, const std::string& line) {
    if (wb.platform.console != nullptr) wb.platform.console->write_line(line);
}

// The decoded magnetometer (channels 134-136).
constexpr int kMagX = 134;

// The whole file, split after split, on the worker. Only the even-numbered splits are read (0-based
// 0, 2, 4, ...): they follow one another without overlap and together cover the file. Each is
// decoded into a store of its own with the same steps a split load takes before the magnetometer
// is used (the slow sensors' holds, the Y clean-up), then only its sampled points are kept.
class FullMagLoadStep final : public LongStep {
public:
    // The decode settings, split layout and offsets are held as the step's own members, filled
    // here, because run() is given no Workbench and must not depend on one that changes while it
    // works.
    FullMagLoadStep(const Workbench& wb, std::int64_t size, std::int64_t step)
        : input_(wb.input), config_(wb.loop.decode_config), decoder_(wb.loop.hooks.decode_split), split_(wb.split),
          decode_(wb.decode), path_(wb.loop.file_path), logger_(wb.loop.file != nullptr),
          column_divisor_(wb.loop.column_divisor), undersampled_raw_(wb.loop.undersampled_raw),
          clean_mag_y_(wb.mirrors.clean_mag_y_data_val != 0),
          offsets_{wb.derived.magxoff, wb.derived.magyoff, wb.derived.magzoff} {
        // The mirrored setting replaces the one that came with the decode configuration.
        config_.interpolate_incoming_data = wb.mirrors.interpolate_incoming_data != 0;
        data_.sphere_size = size;
        data_.step = step;
        data_.path = path_;
    }

    // Leaves its outcome in data_, failure_ and done_ for finish(). A return before the end leaves
    // done_ false, so a partly read file is not shown.
    void run() override {
        report();
        std::ifstream file;
        // Without an open logger file the job gets a null file pointer and only the path.
        if (logger_) {
            file.open(path_, std::ios::binary);
            if (!file.is_open()) {
                failure_ = path_ + ": cannot be opened";
                return;
            }
        }
        const std::int64_t splits = std::max<std::int64_t>(1, split_.max_halves);
        const std::int64_t E = std::max<std::int64_t>(1, split_.initial_events_per_file);
        ChannelStore store;
        bool allocated = false;
        // p is the 0-based split handed to the decoder, s the 1-based number the split functions
        // take. With 5 splits, p runs 0, 2, 4 and s runs 1, 3, 5.
        for (std::int64_t p = 0; p < splits; p += 2) {
            // A stop request is looked at once per split, so it takes effect when the split being
            // decoded is through.
            if (stopped()) return;
            const std::int64_t s = p + 1;
            const std::int64_t first = split_start(split_, s);
            // Capped at E because the store is allocated once, for E samples, and used again for
            // each later split.
            const std::int64_t length = std::min(split_length(split_, s), E);
            if (length <= 0) break;
            if (!allocated) {
                store.allocate(E);
                allocated = true;
            } else {
                store.clear();
            }
            store.target_events = static_cast<std::int32_t>(length);
            store.ctr_1000000 = 0;
            progress_.reset(length);
            DecodeJob job{store, decode_, input_, config_, logger_ ? &file : nullptr, path_, static_cast<int>(p),
                          first, E, column_divisor_, undersampled_raw_, progress_, decoder_};
            decode_split(job);
            if (progress_.failed) {
                failure_ = progress_.messages.empty() ? path_ + ": the file could not be read" : progress_.messages.front();
                return;
            }
            if (clean_mag_y_) clean_mag_y(store, offsets_);
            interpolate_undersampled_channels(config_, store);
            // The count is read back from the store, which the decoder and the steps after it
            // receive by reference, so the three spans follow what they left there.
            const auto n = static_cast<std::size_t>(std::max<std::int32_t>(store.target_events, 0));
            full_mag_take(data_, first, {store.channel(kMagX), n}, {store.channel(kMagX + 1), n}, {store.channel(kMagX + 2), n});
            walked_ = std::max(walked_, first + length);
            // With 5 splits the passes report 100*2/6 = 33, 100*4/6 = 66 and 100*6/6 = 100
            // percent.
            percent_ = static_cast<int>(std::min<std::int64_t>(100, 100 * (p + 2) / (splits + 1)));
            report();
        }
        data_.file_samples = walked_;
        // Set last, once data_ is complete. An empty split ends the loop early but still counts as
        // a finished load.
        done_ = true;
    }

    void show(Workbench& wb) override {
        set_control_text(wb.controls, ctl::split_load_progress_bar_tb, "Loading all mag data");
        set_control_value(wb.controls, ctl::split_load_progress_bar, percent_.load());
        console(wb, "Loading all mag data --> " + std::to_string(percent_.load()) + "%");
    }

    // The progress bar is cleared on each path. Failure is tested before stopping so that its
    // message is not lost, and wb.vis.full_mag is replaced only by a complete load that holds
    // points; otherwise the earlier result stays.
    void finish(Workbench& wb) override {
        set_control_value(wb.controls, ctl::split_load_progress_bar, 0);
        if (!failure_.empty()) {
            wb.prompts().message(failure_);
            return;
        }
        // A stop that arrives after the last split still discards the result, even though done_ is
        // set.
        if (!done_ || stopped()) {
            console(wb, "Loading all mag data stopped");
            return;
        }
        if (data_.points() == 0) {
            wb.prompts().message("The file holds no magnetometer samples: nothing to show as full magnetometry");
            return;
        }
        data_.defined_total_mag_dr_data = true;
        full_mag_refill_selection(data_);
        // data_ is given away here, so the selection is refilled before the move and the slots are
        // rebuilt after it, from wb.vis.full_mag.
        wb.vis.full_mag = std::move(data_);
        console(wb, "Final --> " + std::to_string(wb.vis.full_mag.points()));
        rebuild_full_mag_slots(wb);
        ++wb.requests.redraw_screen;
    }

private:
    InputState input_;
    DecodeConfig config_;
    std::function<void(DecodeJob&)> decoder_;
    SplitState split_;
    DecodeState decode_;
    std::string path_;
    bool logger_ = false;
    double column_divisor_ = 9.81;
    bool undersampled_raw_ = false;
    bool clean_mag_y_ = false;
    std::array<double, 3> offsets_{};
    DecodeProgress progress_;
    FullMagData data_;
    std::int64_t walked_ = 0;
    std::string failure_;
    // Written by run() on the worker and read by show(), hence atomic.
    std::atomic<int> percent_{0};
    std::atomic<bool> done_{false};
};

// Gives the 0-based slot of the engaged full-magnetometry view, else the first slot of that kind,
// else -1. which_3d_engaged counts from 1, so an engaged value of 3 means slot 2.
int engaged_full_mag(const Workbench& wb) {
    const int e = wb.vis.which_3d_engaged;
    if (e >= 1 && e <= wb.vis.myVizCreated && wb.vis.myViz[static_cast<std::size_t>(e - 1)].kind == VisKind::FullMagnetometry) return e - 1;
    for (int v = 0; v < wb.vis.myVizCreated; ++v)
        if (wb.vis.myViz[static_cast<std::size_t>(v)].kind == VisKind::FullMagnetometry) return v;
    return -1;
}

}  // namespace

void dr_load_all_mag_etc(Workbench& wb) {
    if (wb.loop.phase != LoopPhase::Running || wb.store.target_events <= 0) {
        wb.prompts().message("Please load a data file first: full magnetometry reads the whole of the loaded file");
        return;
    }
    if (wb.loop.long_step) {
        wb.prompts().message("Another whole-file task is running: please wait for it to end");
        return;
    }
    if (!wb.input.heading_or_magnetometry_present) {
        wb.prompts().message("The loaded file holds no magnetometer channels: nothing to show as full magnetometry");
        return;
    }
    const std::string size_text = wb.controls.text(ctl::all_mag_sphere_data_size_tb);
    // Unparsable text becomes -1 and fails the lower limit; the negated comparison also refuses
    // NaN. The upper limit keeps the value within the 32-bit field it is stored in, and 250.5
    // fails the floor test.
    const double size_value = parse_double_or(size_text, -1);
    if (!(size_value >= 100) || size_value > 1e9 || size_value != std::floor(size_value)) {
        wb.prompts().message("The sub-sphere size must be a whole number of samples from 100 on (\"" + size_text + "\" given)");
        return;
    }
    const auto size = static_cast<std::int64_t>(size_value);
    wb.base.derived.all_mag_sphere_data_size = static_cast<std::int32_t>(size);
    const int v = engaged_full_mag(wb);
    // The thinning asked for comes from the view's own option; with no such view each sample is
    // asked for.
    const std::int64_t requested = v >= 0 ? wb.vis.myViz[static_cast<std::size_t>(v)].option_count_10 : 1;
    const std::int64_t total = std::max<std::int64_t>(wb.split.total_events, wb.store.target_events);
    // The step may differ from the one requested, which the user is then told. A requested 0
    // counts as 1 in that comparison.
    const std::int64_t step = full_mag_step(total, size, requested);
    if (step != std::max<std::int64_t>(requested, 1))
        console(wb, "Full magnetometry: every " + std::to_string(step) + "th sample taken, so that the file makes at most " +
                        std::to_string(all_mag_select_flags) + " sub-spheres");
    auto job = std::make_shared<FullMagLoadStep>(wb, size, step);
    start_long_step(wb, std::move(job));
}

void full_mag_send_to_offset_algorithm(Workbench& wb) {
    const FullMagData& d = wb.vis.full_mag;
    if (!d.defined_total_mag_dr_data) return;
    const DerivedState& ds = wb.derived;
    // The offsets in force are scaled by 1/4096 for the fit: 2048 is passed as 0.5.
    const Vec3 off{ds.magxoff / 4096.0, ds.magyoff / 4096.0, ds.magzoff / 4096.0};
    std::string message;
    const std::vector<SubSphereOffset> fits = full_mag_offsets(d, off, message);
    // `message` has two uses: the reason when nothing was fitted, or a note shown alongside fits
    // that were kept.
    if (fits.empty()) {
        wb.prompts().message(message.empty() ? "No sub-sphere is chosen: no whole-file offsets set" : message);
        return;
    }
    keep_whole_file_offsets(wb.containers, fits);
    if (!message.empty()) wb.prompts().message(message);
    console(wb, "Short list by event number --> " + std::to_string(fits.size()));
    // Reloads the split on screen, after the offsets are stored, so that the load finds them.
    wb.requests.selecting_data_split_value = std::max(1, wb.split.split_loaded_tb_value);
    wb.requests.load_new_data = true;
    ++wb.requests.redraw_screen;
}

}  // namespace vekt
