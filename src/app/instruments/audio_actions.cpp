// Wave files beside the logger file: loading, matching to the clock, the trigger channel.
#include "app/instruments/audio_actions.h"

#include <algorithm>
#include <string>
#include <vector>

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

}  // namespace

bool load_wave_file(Workbench& wb, const std::string& path) {
    trace(wb, "load_wave_file");
    AudioState& a = wb.audio;
    AudioData d;
    std::string error;
    if (!read_audio_file(path, d, error)) {
        console(wb, error);
        wb.prompts().message(error);
        return false;
    }
    if (!a.audio_files_data.empty() && a.audio_files_data.front().layout.sample_rate != d.layout.sample_rate) {
        const std::string why = path + " is sampled at " + std::to_string(d.layout.sample_rate) +
                                " per second, the files loaded before it at " +
                                std::to_string(a.audio_files_data.front().layout.sample_rate) + ": it is left out.";
        console(wb, why);
        wb.prompts().message(why);
        return false;
    }
    console(wb, "FilEname                   :" + path);
    console(wb, "Sampling Rate              :" + std::to_string(d.layout.sample_rate));
    console(wb, "Number of bits used        :" + std::to_string(d.layout.bits_per_sample));
    console(wb, "Number of channels         :" + std::to_string(d.layout.channels));
    console(wb, "Number of data points      :" + std::to_string(d.frames));
    a.wave_data_f_array.push_back(waveform_pairs(d));
    a.audio_files_data.push_back(std::move(d));
    if (wb.platform.audio != nullptr) wb.platform.audio->stop();
    wb.requests.opengl_state_change = true;
    return true;
}

void audio_sequential_files_load(Workbench& wb) {
    trace(wb, "audio_sequential_files_load");
    const FileChoices c =
        wb.platform.files->open_files("Select .wav files in correct order", {"Select .wav files in correct order (*.wav)"},
                                      paths::home_folder());
    AudioVariables& v = wb.audio.audio_variables;
    v.file_names.clear();
    if (!c.accepted) return;
    for (const std::string& p : c.paths) {
        v.file_names.push_back(p);
        load_wave_file(wb, p);
    }
    list_files(wb);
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
    WaveLayout w;
    std::string error;
    if (!probe_audio_file(c.path, w, error)) {
        console(wb, error);
        wb.prompts().message(error);
        return;
    }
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
    const std::int64_t f = wb.time.global_sampling_freq > 0
                               ? wb.time.global_sampling_freq
                               : samples_per_second_from_text(control_text(wb.controls, ctl::freq_det_val));
    // Whole seconds of sound, each `f` logger samples, whatever the file's own rate.
    const std::int64_t seconds = static_cast<std::int64_t>(
        w.data_size / (static_cast<std::uint64_t>(w.sample_rate) * static_cast<std::uint64_t>(w.bytes_per_sample * w.channels)));
    const std::int64_t end = i + seconds * f;
    a.wave_data_from_file_start_event = i;
    a.wave_data_info_obtained = true;
    a.wave_file_start_event.push_back(i);
    a.wave_file_stop_event.push_back(end);
    a.matched_file = c.path;
    a.matched_layout = w;
    wb.prompts().message("Match found at data point (total event number) --> " + std::to_string(i) +
                         " with last data point at event number --> " + std::to_string(end));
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
