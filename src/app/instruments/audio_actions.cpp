// Wave files beside the logger file: loading, matching to the clock, the trigger channel.
#include "app/instruments/audio_actions.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/common/long_step.h"
#include "app/common/trace.h"
#include "app/common/workbench.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "input/audio_file.h"
#include "input/clock.h"
#include "platform/paths.h"
#include "store/channel_table.h"
#include "store/split_state.h"

namespace vekt {

namespace {

void console(Workbench& wb, const std::string& line) {
    if (wb.platform.console != nullptr) wb.platform.console->write_line(line);
}

void list_files(Workbench& wb) {
    const AudioState& a = wb.audio;
    console(wb, "");
    for (std::size_t k = 0; k < a.audio_variables.file_names.size(); ++k)
        console(wb, "File #" + std::to_string(k) + " --> " + a.audio_variables.file_names[k]);
    for (std::size_t k = 0; k < a.audio_files_data.size(); ++k) {
        const AudioData& d = a.audio_files_data[k];
        console(wb, "Audio file size #" + std::to_string(k) + " --> " + std::to_string(d.samples.size()) + " / " +
                        std::to_string(d.layout.data_size));
    }
    console(wb, "");
}

// The first whole-file sample whose clock reads the name's date and time; -1 when none does.
std::int64_t matching_sample(const Workbench& wb, const WaveNameTime& t) {
    FileClock clock(wb.store);
    const std::int64_t n = std::min<std::int64_t>(clock.samples(), wb.split.total_events);
    if (t.year < 2000 || t.year > 2255) return -1;
    for (std::int64_t i = 0; i < n; ++i) {
        const ClockReading c = clock.at(i);
        if (c.second == t.second && c.minute == t.minute && c.hour == t.hour && c.day == t.day && c.month == t.month &&
            c.year == t.year - 2000)
            return i;
    }
    return -1;
}

// What was read of one chosen wave file: the whole file with its waveform, or its header only.
struct WaveRead {
    std::string path;
    bool ok = false;
    std::string error;      // names the file and the problem
    AudioData data;         // whole reads
    std::vector<float> waveform;
    WaveLayout layout;      // header reads
};

// The wave files a dialog chose, read on the loop driver's worker (a file of any size, or a
// damaged one, never holds up the window): whole for the strip, or only their headers for the
// match to the clock. Nothing of the workbench is touched there; `finish` hands what was read,
// in the dialog's order, to `take` on the window thread.
class WaveFilesStep final : public LongStep {
public:
    using Take = std::function<void(Workbench&, std::vector<WaveRead>&, bool stopped)>;
    WaveFilesStep(std::vector<std::string> paths, bool whole, Take take)
        : paths_(std::move(paths)), whole_(whole), take_(std::move(take)) {}

    void run() override {
        report();
        for (const std::string& path : paths_) {
            if (stopped()) return;
            WaveRead r;
            r.path = path;
            if (whole_) {
                r.ok = read_audio_file(path, r.data, r.error);
                if (r.ok) r.waveform = waveform_pairs(r.data);
            } else {
                r.ok = probe_audio_file(path, r.layout, r.error);
            }
            reads_.push_back(std::move(r));
            ++done_;
            report();
        }
    }

    void show(Workbench& wb) override {
        const auto n = static_cast<int>(std::max<std::size_t>(paths_.size(), 1));
        set_control_visible(wb.controls, ctl::split_load_progress_bar, true);
        set_control_text(wb.controls, ctl::split_load_progress_bar_tb, whole_ ? "Loading audio files" : "Reading audio file");
        set_control_value(wb.controls, ctl::split_load_progress_bar, 100 * done_.load() / n);
    }

    void finish(Workbench& wb) override {
        set_control_value(wb.controls, ctl::split_load_progress_bar, 0);
        set_control_visible(wb.controls, ctl::split_load_progress_bar, false);
        set_control_enabled(wb.controls, ctl::cancel_long_step_button, false);
        if (stopped()) console(wb, "Reading audio files stopped");
        take_(wb, reads_, stopped());
    }

private:
    const std::vector<std::string> paths_;
    const bool whole_;
    const Take take_;
    std::vector<WaveRead> reads_;  // worker while it runs, window thread in `finish`
    std::atomic<int> done_{0};
};

// Starts the reading; false (said) when another long step holds the worker.
bool start_wave_files_step(Workbench& wb, std::vector<std::string> paths, bool whole, WaveFilesStep::Take take) {
    if (wb.loop.long_step) {
        wb.prompts().message("Audio files are read once the work under way has ended: choose them again then.");
        return false;
    }
    set_control_enabled(wb.controls, ctl::cancel_long_step_button, true);
    start_long_step(wb, std::make_shared<WaveFilesStep>(std::move(paths), whole, std::move(take)));
    return true;
}

// A whole file read for the strip joins the loaded ones (window thread); false (said) when it
// could not be read or is sampled at another rate than the files before it.
bool take_wave_file(Workbench& wb, WaveRead& r) {
    AudioState& a = wb.audio;
    if (!r.ok) {
        console(wb, r.error);
        wb.prompts().message(r.error);
        return false;
    }
    AudioData& d = r.data;
    if (!a.audio_files_data.empty() && a.audio_files_data.front().layout.sample_rate != d.layout.sample_rate) {
        const std::string why = r.path + " is sampled at " + std::to_string(d.layout.sample_rate) +
                                " per second, the files loaded before it at " +
                                std::to_string(a.audio_files_data.front().layout.sample_rate) + ": it is left out.";
        console(wb, why);
        wb.prompts().message(why);
        return false;
    }
    console(wb, "FilEname                   :" + r.path);
    console(wb, "Sampling Rate              :" + std::to_string(d.layout.sample_rate));
    console(wb, "Number of bits used        :" + std::to_string(d.layout.bits_per_sample));
    console(wb, "Number of channels         :" + std::to_string(d.layout.channels));
    console(wb, "Number of data points      :" + std::to_string(d.frames));
    a.wave_data_f_array.push_back(std::move(r.waveform));
    a.audio_files_data.push_back(std::move(d));
    if (wb.platform.audio != nullptr) wb.platform.audio->stop();
    wb.requests.opengl_state_change = true;
    return true;
}

// The header of the file "Load audio file" chose, matched to the logger clock (window thread).
void match_wave_file(Workbench& wb, const WaveRead& r, const WaveNameTime& t) {
    AudioState& a = wb.audio;
    if (!r.ok) {
        console(wb, r.error);
        wb.prompts().message(r.error);
        return;
    }
    const WaveLayout& w = r.layout;
    console(wb, "Number of audio channels --> " + std::to_string(w.channels));
    console(wb, "Sampling frequency --> " + std::to_string(w.sample_rate));
    console(wb, "Bytes per sample --> " + std::to_string(w.bytes_per_sample));
    console(wb, "Data file size --> " + std::to_string(w.data_size));
    console(wb, "Current data pointer at --> " + std::to_string(w.data_start));
    list_files(wb);
    const std::int64_t i = matching_sample(wb, t);
    if (i < 0) {
        wb.prompts().message("No date/time stamp match with data and audio file start");
        return;
    }
    const std::int64_t f = samples_per_second(wb.time.global_sampling_freq);
    // Whole seconds of sound, each `f` logger samples, whatever the file's own rate.
    const std::int64_t seconds = static_cast<std::int64_t>(
        w.data_size / (static_cast<std::uint64_t>(w.sample_rate) * static_cast<std::uint64_t>(w.bytes_per_sample * w.channels)));
    const std::int64_t end = i + seconds * f;
    a.wave_data_from_file_start_event = i;
    a.wave_data_info_obtained = true;
    a.wave_file_start_event.push_back(i);
    a.wave_file_stop_event.push_back(end);
    a.matched_file = r.path;
    a.matched_layout = w;
    wb.prompts().message("Match found at data point (total event number) --> " + std::to_string(i) +
                         " with last data point at event number --> " + std::to_string(end));
}

}  // namespace

bool load_wave_file(Workbench& wb, const std::string& path) {
    trace(wb, "load_wave_file");
    WaveRead r;
    r.path = path;
    r.ok = read_audio_file(path, r.data, r.error);
    if (r.ok) r.waveform = waveform_pairs(r.data);
    return take_wave_file(wb, r);
}

void audio_sequential_files_load(Workbench& wb) {
    trace(wb, "audio_sequential_files_load");
    const FileChoices c =
        wb.platform.files->open_files("Select .wav files in correct order", {"Select .wav files in correct order (*.wav)"},
                                      paths::home_folder());
    AudioVariables& v = wb.audio.audio_variables;
    v.file_names.clear();
    if (!c.accepted) return;
    v.file_names = c.paths;
    start_wave_files_step(wb, c.paths, true, [](Workbench& w, std::vector<WaveRead>& reads, bool) {
        trace(w, "load_wave_file");
        for (WaveRead& r : reads) take_wave_file(w, r);
        list_files(w);
    });
}

void load_audio_files_actual(Workbench& wb) {
    trace(wb, "load_audio_files_actual");
    AudioState& a = wb.audio;
    const FileChoice c = wb.platform.files->open_file("Select .wav file", {"Select .wav file (*.wav)"}, paths::home_folder());
    if (!c.accepted) return;
    a.wave_file_start_event.clear();
    a.wave_file_stop_event.clear();
    a.audio_variables.file_names = {c.path};
    WaveNameTime t;
    if (!wave_name_time(c.path, t)) {
        wb.prompts().message(c.path + " does not begin with its start date and time (YYYYMMDD_hhmmss).");
        return;
    }
    console(wb, std::to_string(t.year) + "/" + std::to_string(t.month) + "/" + std::to_string(t.day) + " " +
                    std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second));
    start_wave_files_step(wb, {c.path}, false, [t](Workbench& w, std::vector<WaveRead>& reads, bool) {
        if (!reads.empty()) match_wave_file(w, reads.front(), t);
    });
}

void create_audio_triggers_channel(Workbench& wb) {
    ChannelStore& s = wb.store;
    if (s.target_events <= 0 || s.graph_data.empty()) return;
    std::int32_t* c = s.channel(ch::audio_trigger);
    std::fill(c, c + s.target_events, 0);
    const std::int64_t a = split_start(wb.split, wb.split.split_loaded_tb_value);
    const TraceWindow& w = wb.traces.window;
    const std::int64_t lo = std::max<std::int64_t>(w.Left_extreme_value, 0) + a;
    const std::int64_t hi = std::min<std::int64_t>(w.Right_extreme_value, s.target_events) + a;
    const std::vector<std::int64_t>& t = wb.input.audio_trigger_samples;
    for (std::size_t k = 0; k < t.size(); ++k)
        if (t[k] >= lo && t[k] < hi) c[t[k] - a] = static_cast<std::int32_t>(k + 1);
}

void audio_after_split_load(Workbench& wb) {
    if (wb.input.audio_trigger_samples.empty()) return;
    if (!wb.audio.audio_files_sequential_loaded) {
        wb.audio.audio_files_sequential_loaded = true;
        audio_sequential_files_load(wb);
    }
    create_audio_triggers_channel(wb);
}

}  // namespace vekt
