// Spoken commands heard from real speech: each phrase synthesised with espeak-ng into a wave
// file, read and brought to 16 kHz, cut into utterances and decoded by the recogniser on its own
// thread, then handed to the workbench as the window's thread would. The requests it raises, the
// answers spoken and what the next change pass does are checked against the table below, written
// here from the command list independently of the program's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/instruments/instruments_state.h"
#include "app/instruments/speech_actions.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "controls/control_access.h"
#include "platform/phrase_recognizer.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// One row of the command table. The phrase is both the text given to espeak-ng and the exact
// string the recogniser must report, capitals included; the other fields are what must be found
// after new_SpeechRecognized has handled it, starting from cleared requests.
struct Expected {
    const char* phrase;
    const char* answer;  // "" none
    // Value wanted in speech_response_val. The test zeroes that field before each phrase, so 0
    // means the phrase must leave it alone: "2d all off" is answered but raises no code.
    int code;
    bool rotate, stop_rotate;
};

// Row i belongs to the file phrase<i>.wav and to entry i of what hear returns. Different phrases
// may share an outcome: "show 3d" and "hide 3d" both carry code 1, and "autorotate" is answered
// with "rotate".
const Expected commands[] = {
    {"Hello", "Hello User, how are you?", 0, false, false},
    {"testing", "", 0, false, false},
    {"Hi", "Hi", 0, false, false},
    {"Bye", "", 0, false, false},
    {"Thank You", "", 0, false, false},
    {"rotate", "rotate", 0, true, false},
    {"stop rotate", "stop rotate", 0, false, true},
    {"autorotate", "rotate", 0, true, false},
    {"autorotate stop", "stop rotate", 0, false, true},
    {"show 3d", "show or hide 3d", 1, false, false},
    {"hide 3d", "show or hide 3d", 1, false, false},
    {"acceleration off", "acceleration off", 2, false, false},
    {"geomag off", "geomag off", 4, false, false},
    {"temperature off", "temperature off", 6, false, false},
    {"pressure off", "pressure off", 8, false, false},
    {"vedba off", "vedba off", 10, false, false},
    {"acceleration on", "acceleration on", 3, false, false},
    {"geomag on", "geomag on", 5, false, false},
    {"temperature on", "temperature on", 7, false, false},
    {"pressure on", "pressure on", 9, false, false},
    {"vedba on", "vedba on", 11, false, false},
    {"2d all off", "2d all off", 0, false, false},
    {"3d visuals off", "3d visuals off", 13, false, false},
    {"3d visuals on", "3d visuals on", 19, false, false},
    {"dubai plot", "dubai plot", 12, false, false},
    {"four sphere", "four sphere", 14, false, false},
    {"four sphere off", "four sphere off", 20, false, false},
    {"height by temperature", "height by temperature", 15, false, false},
    {"height by pressure", "height by pressure", 16, false, false},
    {"colour by pressure", "colour by pressure", 18, false, false},
    {"colour by temperature", "colour by temperature", 17, false, false},
    {"data slide", "data slide", 21, false, false},
};

// Speech clearly outside the command list.
const char* const others[] = {"good morning everyone", "open the window", "banana", "what time is it", "close the file",
                              "the weather is nice today", "please pass the salt", "seven hundred and twelve",
                              "where did the seal dive"};

// Takes the place of the platform's speech in the workbench, so the answers can be compared as
// text and no sound device is needed. Heard speech does not come through it; the tests hand that
// to new_SpeechRecognized themselves.
class RecordingSpeech : public Speech {
public:
    SpeechOpening listen(const std::vector<std::string>&, std::function<void(const HeardSpeech&)>) override {
        return {nullptr, "no microphone here"};
    }
    std::string say(const std::string& text) override {
        said.push_back(text);
        return {};
    }
    std::vector<std::string> said;
};

bool have_espeak() { return std::system("command -v espeak-ng >/dev/null 2>&1") == 0; }

// `text` spoken by espeak-ng's US English voice into `path` (22050 Hz mono 16-bit).
bool synthesise(const std::string& text, const std::string& path) {
    // The path and the text stand in single quotes for the shell, so a phrase with an apostrophe
    // would break the command. The phrases in both tables have none.
    const std::string cmd = "espeak-ng -v en-us -s 140 -w '" + path + "' '" + text + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Everything the listener made of each file, fed as a stream with a second of silence after it.
std::vector<HeardSpeech> hear(const std::vector<std::string>& files) {
    std::string error;
    auto recognizer = PhraseRecognizer::create(spoken_command_phrases(), error);
    EXPECT_TRUE(recognizer) << error;
    // EXPECT_TRUE records the failure but lets the function go on, and ASSERT cannot be used in a
    // function that returns a value, so this return keeps a null recogniser from reaching the
    // listener. The caller's size check then ends the test.
    if (!recognizer) return {};
    // The mutex and the list are declared before the listener and so are destroyed after it; its
    // callback holds references to both and runs on the listener's thread.
    std::mutex m;
    std::vector<HeardSpeech> heard;
    SpeechListener listener(std::move(recognizer), [&](const HeardSpeech& h) {
        std::lock_guard<std::mutex> lock(m);
        heard.push_back(h);
    });
    std::vector<HeardSpeech> per_file;
    // One second of zero samples, since speech_rate is the number of samples per second. Pushed
    // after each file, it also keeps one phrase's sound from running straight into the next.
    const std::vector<std::int16_t> silence(speech_rate, 0);
    for (const std::string& f : files) {
        const std::vector<std::int16_t> s = read_speech_file(f, error);
        EXPECT_FALSE(s.empty()) << error;
        // The count is taken in a lambda so that the lock is released before the sound is pushed.
        // Held through the wait below, it would block the callback, which needs the same mutex to
        // add its result.
        const std::size_t before = [&] {
            std::lock_guard<std::mutex> lock(m);
            return heard.size();
        }();
        listener.push(s.data(), s.size());
        listener.push(silence.data(), silence.size());
        while (!listener.idle()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard<std::mutex> lock(m);
        // One utterance per file; none heard is rejected speech as far as the user is concerned.
        EXPECT_EQ(heard.size(), before + 1) << f;
        // An empty result is put in when nothing was heard, so that entry i still belongs to file
        // i. If a file yields two utterances the first is kept, and the check above has already
        // failed the test.
        per_file.push_back(heard.size() > before ? heard[before] : HeardSpeech{});
    }
    return per_file;
}

struct SpokenBench : TestBench {
    RecordingSpeech speech;
    TempDir dir;
    SpokenBench() { wb.platform.speech = &speech; }
};

// Runs the whole chain from sound to request. Misses are tallied and not asserted one by one,
// because recognising synthetic speech is allowed a few errors.
TEST(SpokenCommands, SynthesisedPhrasesRaiseTheirRequests) {
    if (!have_espeak()) GTEST_SKIP() << "espeak-ng is not installed";
    SpokenBench b;
    ASSERT_TRUE(load_example_recording(b));
    std::vector<std::string> files;
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        files.push_back(b.dir.file("phrase" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(synthesise(commands[i].phrase, files.back()));
    }
    const std::vector<HeardSpeech> heard = hear(files);
    // The loop below indexes the table by position, so a short list must stop the test here.
    ASSERT_EQ(heard.size(), std::size(commands));
    int right = 0;
    std::string missed;
    Requests& r = b.wb.requests;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        const Expected& e = commands[i];
        // No change pass runs in this loop to use up the requests, so they are cleared by hand;
        // otherwise "testing" would be judged with what an earlier phrase had raised.
        r.speech_response_val = 0;
        r.detected_speech_rotate = r.detected_speech_stop_rotate = false;
        b.speech.said.clear();
        new_SpeechRecognized(b.wb, heard[i]);
        // A row without an answer expects silence, an empty list, and not one empty string:
        // "testing" wants nothing said, "Hi" wants exactly one entry.
        const std::vector<std::string> answer = *e.answer ? std::vector<std::string>{e.answer} : std::vector<std::string>{};
        // A phrase counts as right when the recognition, the code, both rotate flags and the
        // spoken answer all agree. A correctly heard phrase with a wrong request is therefore
        // listed as missed too, shown with its own name as the heard text.
        const bool ok = !heard[i].rejected && heard[i].phrase == e.phrase && r.speech_response_val == e.code &&
                        r.detected_speech_rotate == e.rotate && r.detected_speech_stop_rotate == e.stop_rotate &&
                        b.speech.said == answer;
        if (ok) {
            ++right;
        } else {
            missed += std::string(" \"") + e.phrase + "\" (heard " +
                      (heard[i].rejected ? std::string("nothing") : "\"" + heard[i].phrase + "\"") + ")";
        }
    }
    std::printf("recognised %d of %zu; missed:%s\n", right, std::size(commands), missed.c_str());
    // The table has 32 rows, so up to 4 may be missed.
    EXPECT_GE(right, 28) << "missed:" << missed;
}

// No tolerance here, unlike the test above: a single outside phrase taken for a command fails the
// test.
TEST(SpokenCommands, SpeechOutsideThePhrasesTriggersNothing) {
    if (!have_espeak()) GTEST_SKIP() << "espeak-ng is not installed";
    SpokenBench b;
    ASSERT_TRUE(load_example_recording(b));
    std::vector<std::string> files;
    for (std::size_t i = 0; i < std::size(others); ++i) {
        files.push_back(b.dir.file("other" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(synthesise(others[i], files.back()));
    }
    const std::vector<HeardSpeech> heard = hear(files);
    ASSERT_EQ(heard.size(), std::size(others));
    const ControlState before_cb2 = b.wb.controls.state(ctl::CB2);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_TRUE(heard[i].rejected) << others[i] << " heard as \"" << heard[i].phrase << "\"";
        // The whole lists are compared below, so both are emptied first; each rejected phrase must
        // then give exactly one spoken "Repeat" and one console line.
        b.speech.said.clear();
        b.fakes.console.lines.clear();
        new_SpeechRecognized(b.wb, heard[i]);
        EXPECT_EQ(b.speech.said, std::vector<std::string>{"Repeat"});
        EXPECT_EQ(b.fakes.console.lines, std::vector<std::string>{"Speech not recognised"});
        // The requests are not reset between phrases, so anything one of them raised would still
        // be seen in the later rounds.
        EXPECT_EQ(b.wb.requests.speech_response_val, 0);
        EXPECT_FALSE(b.wb.requests.detected_speech_rotate);
        EXPECT_FALSE(b.wb.requests.detected_speech_stop_rotate);
    }
    EXPECT_FALSE(loop_has_pending_work(b.wb));
    EXPECT_EQ(b.wb.controls.state(ctl::CB2).value, before_cb2.value);
}

// What the next change pass does with a request, for phrases heard as the recogniser reports
// them.
HeardSpeech said(const char* phrase) { return HeardSpeech{false, phrase, 0.9}; }

// Starts from ready-made recognition results, so it needs neither espeak-ng nor the recogniser and
// is not skipped on machines without them.
TEST(SpokenCommands, TheNextChangePassCarriesTheRequestOut) {
    SpokenBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    auto& c = wb.controls;
    // Switches of the display pages: off, then on again.
    const std::pair<const char*, ControlId> switches[] = {
        {"geomag", ctl::CB2}, {"temperature", ctl::CB3}, {"pressure", ctl::CB4}};
    for (const auto& [word, box] : switches) {
        // The box is ticked first so that "off" has something to change whatever the recording
        // left, and the pipeline is run so that this tick is dealt with before the phrase is
        // handed over.
        c.set_checked(box, true);
        run_pipeline(wb);
        new_SpeechRecognized(wb, said((std::string(word) + " off").c_str()));
        EXPECT_TRUE(loop_has_pending_work(wb));
        EXPECT_EQ(main_loop_pass(wb), PassResult::Changed);
        EXPECT_FALSE(c.checked(box)) << word;
        // The pass puts the code back to 0 once it is carried out, so the same command is not done
        // again on the next pass.
        EXPECT_EQ(wb.requests.speech_response_val, 0);
        new_SpeechRecognized(wb, said((std::string(word) + " on").c_str()));
        main_loop_pass(wb);
        EXPECT_TRUE(c.checked(box)) << word;
    }
    // "height by pressure" and "colour by temperature" pick the ball's lists.
    new_SpeechRecognized(wb, said("height by pressure"));
    main_loop_pass(wb);
    EXPECT_EQ(c.state(ctl::opengl_ball_height).value, 7);
    new_SpeechRecognized(wb, said("colour by temperature"));
    main_loop_pass(wb);
    EXPECT_EQ(c.state(ctl::opengl_ball_colour).value, 6);
    // "rotate" said twice before a pass toggles autospin once; "autorotate" toggles it back.
    const bool spin = c.checked(ctl::opengl_autospin);
    // The request is a flag and not a count, so the second "rotate" sets what is already set.
    new_SpeechRecognized(wb, said("rotate"));
    new_SpeechRecognized(wb, said("rotate"));
    main_loop_pass(wb);
    EXPECT_NE(c.checked(ctl::opengl_autospin), spin);
    EXPECT_FALSE(wb.requests.detected_speech_rotate);
    new_SpeechRecognized(wb, said("autorotate"));
    main_loop_pass(wb);
    EXPECT_EQ(c.checked(ctl::opengl_autospin), spin);
    // The 0.9 given by said() appears with three decimals. The console is not cleared in this
    // test, so the line may come from any of the phrases so far.
    EXPECT_NE(std::find(b.fakes.console.lines.begin(), b.fakes.console.lines.end(), "Confidence: 0.900"),
              b.fakes.console.lines.end());
    // "stop rotate" and "dubai plot" leave nothing pending and change no switch.
    new_SpeechRecognized(wb, said("stop rotate"));
    main_loop_pass(wb);
    EXPECT_FALSE(wb.requests.detected_speech_stop_rotate);
    EXPECT_EQ(c.checked(ctl::opengl_autospin), spin);
    b.speech.said.clear();
    new_SpeechRecognized(wb, said("dubai plot"));
    // The answer is spoken while the phrase is handled, before any change pass; the pass
    // afterwards has just the code to clear.
    EXPECT_EQ(b.speech.said, std::vector<std::string>{"dubai plot"});
    main_loop_pass(wb);
    EXPECT_EQ(wb.requests.speech_response_val, 0);
    // "2d all off" is answered and changes no switch.
    b.speech.said.clear();
    new_SpeechRecognized(wb, said("2d all off"));
    EXPECT_EQ(b.speech.said, std::vector<std::string>{"2d all off"});
    EXPECT_FALSE(loop_has_pending_work(wb));
    // The first loop left these three boxes ticked, so a phrase that switched them off would show
    // here.
    for (const auto& [word, box] : switches) EXPECT_TRUE(c.checked(box)) << word;
    // "show 3d" opens the view; said again it closes it.
    const bool shown = wb.vis.render3d;
    const std::string caption = control_text(c, ctl::go_3d);
    new_SpeechRecognized(wb, said("show 3d"));
    main_loop_pass(wb);
    EXPECT_NE(wb.vis.render3d, shown);
    // The button's caption names what the next press would do, the opposite of the present state:
    // a view that was shown is now closed and offers "Show data".
    EXPECT_EQ(control_text(c, ctl::go_3d), shown ? "Show data" : "Hide data");
    new_SpeechRecognized(wb, said("hide 3d"));
    main_loop_pass(wb);
    EXPECT_EQ(wb.vis.render3d, shown);
    EXPECT_EQ(control_text(c, ctl::go_3d), caption);
}

}  // namespace
}  // namespace vekt::testing
