// Spoken commands. The recogniser hears on its own thread and hands each utterance to the
// window's thread; the handler there only answers aloud and sets the one pending request, which
// the next change pass carries out.
#include "app/instruments/speech_actions.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "app/common/workbench.h"
#include "app/instruments/instruments_state.h"
#include "app/view/frame_request.h"
#include "controls/control_access.h"
#include "controls/control_names.h"

namespace vekt {
namespace {

void console(Workbench& wb, const std::string& line) {
    if (wb.platform.console != nullptr) wb.platform.console->write_line(line);
}

// Says `text`; a missing voice is reported once, and the commands work on without it.
void say(Workbench& wb, const std::string& text) {
    // With no speech service nothing is said or reported; the notice below is for a service that
    // gives a reason for failing.
    if (wb.platform.speech == nullptr) return;
    const std::string why = wb.platform.speech->say(text);
    SpeechState& st = instruments(wb).speech;
    if (why.empty() || st.voice_missing_reported) return;
    // Set before the notice goes out and not cleared here, so later answers that fail stay silent
    // instead of opening a message box after each phrase.
    st.voice_missing_reported = true;
    console(wb, "Spoken answers are off: " + why);
    wb.prompts().message("Spoken commands work, but their answers cannot be spoken: " + why, "Spoken commands",
                         MessageIcon::Information);
}

// A phrase, its spoken answer ("" none) and its request: a code for `speech_response_val`, or one
// of the two rotation flags.
enum class Flag { None, Rotate, StopRotate };
// Code 0 means the row sets no code. It may still carry an answer or a flag: "2d all off" is
// answered aloud but asks for nothing, while "rotate" works through its flag alone.
struct PhraseRow {
    const char* phrase;
    const char* answer;
    int code;
    Flag flag;
};

// The phrase text does double duty: spoken_command_phrases() hands it to the recogniser, and
// new_SpeechRecognized() compares it with what comes back. The codes must match the cases in
// serve_spoken_commands(), where the off and on codes of a switch share a line, such as 2 and 3
// for acceleration.
constexpr std::array<PhraseRow, 32> rows = {{
    {"Hello", "Hello User, how are you?", 0, Flag::None},
    {"testing", "", 0, Flag::None},
    {"Hi", "Hi", 0, Flag::None},
    {"Bye", "", 0, Flag::None},
    {"Thank You", "", 0, Flag::None},
    {"rotate", "rotate", 0, Flag::Rotate},
    {"stop rotate", "stop rotate", 0, Flag::StopRotate},
    {"autorotate", "rotate", 0, Flag::Rotate},
    {"autorotate stop", "stop rotate", 0, Flag::StopRotate},
    {"show 3d", "show or hide 3d", 1, Flag::None},
    {"hide 3d", "show or hide 3d", 1, Flag::None},
    {"acceleration off", "acceleration off", 2, Flag::None},
    {"geomag off", "geomag off", 4, Flag::None},
    {"temperature off", "temperature off", 6, Flag::None},
    {"pressure off", "pressure off", 8, Flag::None},
    {"vedba off", "vedba off", 10, Flag::None},
    {"acceleration on", "acceleration on", 3, Flag::None},
    {"geomag on", "geomag on", 5, Flag::None},
    {"temperature on", "temperature on", 7, Flag::None},
    {"pressure on", "pressure on", 9, Flag::None},
    {"vedba on", "vedba on", 11, Flag::None},
    {"2d all off", "2d all off", 0, Flag::None},
    {"3d visuals off", "3d visuals off", 13, Flag::None},
    {"3d visuals on", "3d visuals on", 19, Flag::None},
    {"dubai plot", "dubai plot", 12, Flag::None},
    {"four sphere", "four sphere", 14, Flag::None},
    {"four sphere off", "four sphere off", 20, Flag::None},
    {"height by temperature", "height by temperature", 15, Flag::None},
    {"height by pressure", "height by pressure", 16, Flag::None},
    {"colour by pressure", "colour by pressure", 18, Flag::None},
    {"colour by temperature", "colour by temperature", 17, Flag::None},
    {"data slide", "data slide", 21, Flag::None},
}};

// The switches are named as the other pages name them; one this workbench does not build is
// left alone.
void tick(Workbench& wb, std::string_view name, bool on) {
    const int i = wb.controls.index_of(name);
    if (i >= 0) wb.controls.set_checked(i, on);
}

void choose(Workbench& wb, std::string_view name, int entry) {
    const int i = wb.controls.index_of(name);
    if (i >= 0) wb.controls.set_value(i, entry);
}

}  // namespace

const std::vector<std::string>& spoken_command_phrases() {
    static const std::vector<std::string> phrases = [] {
        std::vector<std::string> p;
        for (const PhraseRow& r : rows) p.emplace_back(r.phrase);
        return p;
    }();
    return phrases;
}

void new_SpeechRecognized(Workbench& wb, const HeardSpeech& heard) {
    ++instruments(wb).speech.heard;
    if (heard.rejected) {
        say(wb, "Repeat");
        console(wb, "Speech not recognised");
        return;
    }
    // The match is exact, capitals included. No phrase occurs twice in the table, so one row at
    // most acts even though the loop runs on after a match.
    for (const PhraseRow& r : rows) {
        if (heard.phrase != r.phrase) continue;
        if (*r.answer != '\0') say(wb, r.answer);
        if (r.flag == Flag::Rotate) {
            char b[48];
            std::snprintf(b, sizeof b, "Confidence: %.3f", heard.confidence);
            console(wb, b);
        }
        // Requests wait for a change pass, which runs only while a file is analysed.
        if (wb.loop.phase != LoopPhase::Running) continue;
        // One code can be pending, so the latest wins: "acceleration off" then "geomag off" before
        // a pass leaves 4, and the first is lost. A row with code 0, such as "Hello", leaves a
        // waiting code alone.
        if (r.code != 0) wb.requests.speech_response_val = r.code;
        if (r.flag == Flag::Rotate) wb.requests.detected_speech_rotate = true;
        if (r.flag == Flag::StopRotate) wb.requests.detected_speech_stop_rotate = true;
    }
    if (wb.loop.wake) wb.loop.wake();
}

void serve_spoken_commands(Workbench& wb) {
    Requests& r = wb.requests;
    const int code = r.speech_response_val;
    // Taken and zeroed before the switch acts, so a code is carried out once and the next pass
    // finds 0, which falls to the default.
    r.speech_response_val = 0;
    switch (code) {
        case 1: go_3d_function(wb); break;
        case 2: case 3: tick(wb, "CB1", code == 3); break;
        case 4: case 5: tick(wb, "CB2", code == 5); break;
        case 6: case 7: tick(wb, "CB3", code == 7); break;
        case 8: case 9: tick(wb, "CB4", code == 9); break;
        case 10: case 11: tick(wb, "CB6", code == 11); break;
        case 13: case 19:
            for (const char* id : {"opengl_display_raw", "opengl_display_second_mag_sphere_norm", "opengl_sphere",
                                 "opengl_sphere2"})
                tick(wb, id, code == 19);
            break;
        case 14:
            // "four sphere" sets up the whole view at once: the ball on, its entry 0 chosen, and
            // entry 6, temperature, for both height and colour. Code 20 unticks only the ball; the
            // other choices remain.
            tick(wb, "opengl_ball_cb", true);
            choose(wb, "opengl_ball_which", 0);
            choose(wb, "opengl_ball_height", 6);
            tick(wb, "opengl_ball_colour_cb", true);
            choose(wb, "opengl_ball_colour", 6);
            tick(wb, "opengl_ball_data_full_cb", true);
            tick(wb, "opengl_ball_full_range_colour_cb", true);
            break;
        case 20: tick(wb, "opengl_ball_cb", false); break;
        // The height and colour lists use the same entries, 6 for temperature and 7 for pressure,
        // so code 16 gives height entry 7.
        case 15: case 16: choose(wb, "opengl_ball_height", code == 15 ? 6 : 7); break;
        case 17: case 18: choose(wb, "opengl_ball_colour", code == 17 ? 6 : 7); break;
        default: break;  // 12 ("dubai plot") and 21 (the data slide, not built) only clear
    }
    if (r.detected_speech_rotate) {
        r.detected_speech_rotate = false;
        // The request flips the autospin switch, so "rotate" served in two separate passes brings
        // it back to where it was.
        set_control_checked(wb.controls, ctl::opengl_autospin, !control_checked(wb.controls, ctl::opengl_autospin));
    }
    r.detected_speech_stop_rotate = false;
}

void speech_enable_cb_CheckedChanged(Workbench& wb) {
    SpeechState& st = instruments(wb).speech;
    if (!control_checked(wb.controls, ctl::speech_enable_cb)) {
        st.input.reset();
        return;
    }
    if (st.input) return;
    SpeechOpening o;
    if (wb.platform.speech == nullptr) {
        o.error = "no speech input on this system";
    } else {
        // The callback keeps a bare pointer to the workbench, so the workbench must outlive the
        // input; stop_spoken_commands() drops the input at a reset.
        Workbench* w = &wb;
        o = wb.platform.speech->listen(spoken_command_phrases(), [w](const HeardSpeech& h) { new_SpeechRecognized(*w, h); });
    }
    if (!o.input) {
        console(wb, "Speech detection: " + o.error);
        // The box is unticked so that it shows the true state. Should that call this handler
        // again, it takes the branch above, where there is no input to drop.
        set_control_checked(wb.controls, ctl::speech_enable_cb, false);
        wb.prompts().message("No microphone detected; speech detection disabled", "Spoken commands", MessageIcon::Warning);
        return;
    }
    st.input = std::move(o.input);
    say(wb, "Please speak clearly.");
}

void stop_spoken_commands(Workbench& wb) {
    // The test comes first because a reset may find no instruments state. The check box is left as
    // it is.
    if (wb.instruments) instruments(wb).speech.input.reset();
}

}  // namespace vekt
