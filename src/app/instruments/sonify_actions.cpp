// Sonification of a channel span: the tone, its raw file, the playback and the range boxes.
#include "app/instruments/sonify_actions.h"

#include <algorithm>
#include <charconv>
#include <tuple>
#include <utility>
#include <new>
#include <string>
#include <vector>

#include "app/common/control_areas.h"
#include "app/common/trace.h"
#include "app/common/workbench.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "controls/number_text.h"
#include "export/sonify_file.h"
#include "input/clock.h"
#include "export/save_inputs.h"

namespace vekt {

namespace {

// Turns the stretch of the chosen channel between the two white lines into a tone, writes it to a
// raw file and plays it so that it lasts as long as the recorded stretch. The sliders and the
// channel list feed both the range boxes and the tone through the same small readers, so the two
// agree on settings and span. The Sonify click checks its input, builds the samples, writes the
// file and only then plays, so a playback failure still leaves the file.
constexpr const char* kPage = "Sound";
// Sound samples per second the range boxes assume when no playback rate is known yet.
constexpr std::int64_t kPreviewRate = 7200;

// Without a console the line is dropped, so callers need no check of their own.
void console(Workbench& wb, const std::string& line) {
    if (wb.platform.console != nullptr) wb.platform.console->write_line(line);
}


// Each slider value is raised to at least 1, so a zero or negative setting never reaches the tone
// or the range boxes.
SonifySettings settings_of(const Workbench& wb) {
    const ControlModel& c = wb.controls;
    return {std::max(1, c.value(ctl::sound_base_freq_slider)), std::max(1, c.value(ctl::sound_range_freq_slider)),
            std::max(1, c.value(ctl::sound_expand_freq_slider))};
}

// The clamp turns an index of -1 into the first option and one past the end into the last. The
// option list must not be empty, or the clamp's upper bound would fall below its lower one.
const SonifyOption& chosen_option(const Workbench& wb) {
    const auto& options = sonify_options();
    const int k = std::clamp(wb.controls.selected(ctl::sound_channel_combo), 0, static_cast<int>(options.size()) - 1);
    return options[static_cast<std::size_t>(k)];
}

// The white lines as split samples [L, R), each kept within the split.
void white_lines(const Workbench& wb, std::int64_t& L, std::int64_t& R) {
    const TraceWindow& w = wb.traces.window;
    const std::int64_t T = std::max<std::int64_t>(0, wb.store.target_events);
    // Slider values count from the left edge of the view. With the edge at 1000, a slider at 200
    // and 1100 events, the sum 1200 is cut to 1100. The lines may still be crossed or equal, so
    // callers test R <= L themselves.
    L = std::clamp<std::int64_t>(w.Left_extreme_value + w.values_slider_value, 0, T);
    R = std::clamp<std::int64_t>(w.Left_extreme_value + w.values2_slider_value, 0, T);
}

}  // namespace

void sound_check_range(Workbench& wb, std::int64_t rate) {
    ControlModel& c = wb.controls;
    const SonifySettings s = settings_of(wb);
    // At the preview rate of 7200 this factor is 20, so a base of 3 reads as 60 Hz.
    const double q = static_cast<double>(rate) / 360.0;
    set_control_text(c, ctl::sound_base_freq_tb, number_text(s.base * q));
    set_control_text(c, ctl::sound_expand_freq_tb, std::to_string(s.expand));
    std::int64_t L = 0, R = 0;
    white_lines(wb, L, R);
    // The highest tone needs at least one value, because the minimum and maximum are dereferenced
    // below. On an empty span its box keeps the earlier text, while the other two are already
    // updated.
    if (R <= L || wb.store.graph_data.empty()) return;
    const std::vector<double> v = sonify_values(wb.store, chosen_option(wb), L, R);
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    // The spread of the values, times the peak setting, is added to the base. A spread of 2 with
    // peak 5 and base 3 gives 13, or 260 Hz at the preview rate.
    set_control_text(c, ctl::sound_range_freq_tb, number_text(((*hi - *lo) * s.peak + s.base) * q));
}

void sound_settings_changed(Workbench& wb) {
    ControlModel& c = wb.controls;
    const SonifySettings s = settings_of(wb);
    // The 20 is kPreviewRate / 360, the factor sound_check_range uses, so the two must change
    // together.
    set_control_text(c, ctl::sound_base_freq_tb, std::to_string(s.base * 20));
    set_control_text(c, ctl::sound_expand_freq_tb, std::to_string(s.expand));
    // The highest tone has to read the whole span, so it is recomputed on a settings change only
    // while this box is ticked.
    if (control_checked(c, ctl::sound_live_cb)) sound_check_range(wb, kPreviewRate);
}

void button33_Click(Workbench& wb) {
    trace(wb, "button33_Click");
    if (wb.loop.phase != LoopPhase::Running || wb.store.target_events <= 0 || wb.store.graph_data.empty()) {
        wb.prompts().message("Please load a data file first.");
        return;
    }
    std::int64_t L = 0, R = 0;
    white_lines(wb, L, R);
    if (R <= L) {
        wb.prompts().message("There is nothing to sonify: move the right white line to the right of the left one.");
        return;
    }
    // A positive rate is required before going on, since the span's length in seconds is found
    // below by dividing by F.
    const std::int64_t F = samples_per_second(wb.time.global_sampling_freq);
    if (F <= 0) {
        wb.prompts().message("The sampling frequency of the file is not known, so the sound has no playback rate.");
        return;
    }
    const SonifySettings s = settings_of(wb);
    const SonifyOption& option = chosen_option(wb);
    const std::vector<double> v = sonify_values(wb.store, option, L, R);
    const std::int64_t N = sonify_sample_count(v, s);
    // This duration assumes the preview rate and is only logged; the rate used for playback is
    // worked out below.
    const double d = static_cast<double>(N) / static_cast<double>(kPreviewRate);
    console(wb, "Points " + std::to_string(R - L) + " : " + number_text(d) + " s");
    console(wb, "Points / " + std::to_string(F) + " = " + number_text(static_cast<double>(R - L) / static_cast<double>(F)) + " s");
    // The rate fits N sound samples into the span's own duration. For example, 1000 points at 500
    // per second last 2 s, so 14400 sound samples need about 7200 per second.
    const std::int64_t r = sonify_playback_rate(N, R - L, F);
    // The upper bound keeps the cast to int in the play call from overflowing.
    if (r <= 0 || r > 0x7fffffff) {
        wb.prompts().message("The sound of " + std::to_string(N) + " samples cannot be played in " +
                             number_text(static_cast<double>(R - L) / static_cast<double>(F)) + " s.");
        return;
    }
    std::vector<std::int16_t> block;
    try {
        block = sonify_tone(v, s);
    } catch (const std::bad_alloc&) {
        wb.prompts().message("Unable to allocate memory for the audio");
        return;
    }

    SoundState& st = wb.sound;
    // The number is taken before the write, so a failed write uses it up and the next attempt gets
    // a new name.
    ++st.sound_export_counter;
    const std::string name = std::string("sound data ") + option.caption + " #" + std::to_string(st.sound_export_counter) +
                             " playback rate " + std::to_string(r) + ".raw";
    const std::string path = join_in_folder(control_text(wb.controls, ctl::textBox3), name);
    std::string error;
    if (!write_sonify_file(path, block, error)) {
        wb.prompts().message(error);
        return;
    }
    // The boxes now show the tones at the real playback rate, until the next settings change puts
    // back preview figures.
    sound_check_range(wb, r);
    console(wb, "Playback frequency: " + std::to_string(r));
    // Each sample is a 16-bit value, hence two bytes. The size must be read here, because the
    // block is moved away in the play call.
    console(wb, "Blocksize: " + std::to_string(block.size() * 2));
    if (wb.platform.audio == nullptr) {
        wb.prompts().message("No audio output device: the sound was written to " + path + " but cannot be played.");
        return;
    }
    const std::string why = wb.platform.audio->play(std::move(block), 1, static_cast<int>(r));
    if (!why.empty()) wb.prompts().message(why + " The sound was written to " + path + ".");
    st.sound_stop_playback = false;
}

void add_sonify_controls(ControlTable& t) {
    for (auto [name, caption] : {std::pair{ctl::sound_base_freq_slider, "Minimum frequency"},
                                 std::pair{ctl::sound_range_freq_slider, "Peak frequency"},
                                 std::pair{ctl::sound_expand_freq_slider, "Increase frequency range"}})
        t.add(slider(name, caption, kPage, 1, 100, 1)).on_change = sound_settings_changed;
    // These boxes only show computed results, so they start disabled. The lowest tone's 20 matches
    // a base slider at 1.
    for (auto [name, caption, text] : {std::tuple{ctl::sound_base_freq_tb, "Lowest tone (Hz)", "20"},
                                       std::tuple{ctl::sound_range_freq_tb, "Highest tone (Hz)", "1"},
                                       std::tuple{ctl::sound_expand_freq_tb, "times", "1"}})
        t.add(text_box(name, caption, kPage, text)).initial.enabled = false;
    if (ControlDef* d = t.find(ctl::sound_channel_combo)) {
        d->page = kPage;
        d->caption = "Sonify channel:";
        d->initial.visible = true;
        // The items are rebuilt in the order of sonify_options, because chosen_option uses the
        // selected index directly as a position in that list.
        d->initial.items.clear();
        for (const SonifyOption& o : sonify_options()) d->initial.items.push_back(o.caption);
        d->initial.value = 0;
        d->on_change = sound_settings_changed;  // the range boxes follow the channel
    }
    // Ticking this refreshes the range boxes at once. The Sonify button does not look at it and
    // plays either way.
    t.add(check_box(ctl::sound_live_cb, "Enable sound", kPage, false)).on_change = sound_settings_changed;
    t.add(button(ctl::button33, "Sonify", kPage)).on_click = button33_Click;
    ControlDef& stop = t.add(button(ctl::sound_stop_playback_button, "Stop playback", kPage, false));
    stop.initial.background = 0xFF0000;
    stop.on_click = [](Workbench& wb) {
        wb.sound.sound_stop_playback = true;
        if (wb.platform.audio != nullptr) wb.platform.audio->stop();
    };
}

}  // namespace vekt
