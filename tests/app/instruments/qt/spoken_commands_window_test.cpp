// Spoken commands through the window with the real recogniser and Qt's audio and speech parts:
// without a microphone the check box says why and stays off; with a spoken phrase's sound taken
// in place of the microphone's (the same queue the microphone feeds), ticking the box makes the
// window carry the command out ("rotate" ticks "Autospin" on the "3 Dimensions" page).
#include <QAbstractButton>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/instruments/instruments_state.h"
#include "platform/qt/qt_speech.h"
#include "support/view_hand.h"

namespace vekt::testing {
namespace {

bool have_espeak() { return std::system("command -v espeak-ng >/dev/null 2>&1") == 0; }

QAbstractButton* box(const MainWindow& w, const char* name) { return qobject_cast<QAbstractButton*>(w.widget(name)); }

bool shown(const ShownWindow& s, const std::string& text) {
    const auto& all = s.t.fakes.prompts.shown;
    return std::any_of(all.begin(), all.end(), [&](const auto& m) { return m.text == text; });
}

TEST(SpokenCommandsWindow, WithoutAMicrophoneTheBoxSaysWhyAndStaysOff) {
    if (!QMediaDevices::defaultAudioInput().isNull()) GTEST_SKIP() << "this machine has a microphone";
    QtSpeech speech;
    Window s("100000", [&](ShownWindow& sw) { sw.wb.platform.speech = &speech; });
    click(*s.w, "speech_enable_cb");
    settle(100);
    EXPECT_TRUE(shown(s, "No microphone detected; speech detection disabled"));
    EXPECT_FALSE(box(*s.w, "speech_enable_cb")->isChecked());
    EXPECT_FALSE(instruments(s.wb).speech.input);
    // The window carries on: the box can be pressed again and says the same.
    s.t.fakes.prompts.shown.clear();
    click(*s.w, "speech_enable_cb");
    settle(100);
    EXPECT_TRUE(shown(s, "No microphone detected; speech detection disabled"));
    EXPECT_FALSE(box(*s.w, "speech_enable_cb")->isChecked());
}

TEST(SpokenCommandsWindow, ASpokenPhraseStartsTheAutospin) {
    if (!have_espeak()) GTEST_SKIP() << "espeak-ng is not installed";
    QtSpeech speech;
    Window s("100000", [&](ShownWindow& sw) { sw.wb.platform.speech = &speech; });
    const std::string wav = s.dir.file("rotate.wav");
    ASSERT_EQ(std::system(("espeak-ng -v en-us -s 140 -w '" + wav + "' 'rotate'").c_str()), 0);
    speech.take_audio_from_file(wav);
    QAbstractButton* spin = box(*s.w, "opengl_autospin");
    ASSERT_NE(spin, nullptr);
    ASSERT_FALSE(spin->isChecked());
    click(*s.w, "speech_enable_cb");
    EXPECT_TRUE(box(*s.w, "speech_enable_cb")->isChecked());
    EXPECT_TRUE(instruments(s.wb).speech.input);
    // The phrase is decoded on the listener's thread and carried out by the next change pass.
    EXPECT_TRUE(wait_for([&] { return spin->isChecked(); }, 60000));
    EXPECT_EQ(instruments(s.wb).speech.heard, 1);
    EXPECT_FALSE(s.wb.requests.detected_speech_rotate);
    EXPECT_TRUE(s.wb.vis.render3d);
    // Unticking stops the listening.
    click(*s.w, "speech_enable_cb");
    EXPECT_FALSE(box(*s.w, "speech_enable_cb")->isChecked());
    EXPECT_FALSE(instruments(s.wb).speech.input);
}

}  // namespace
}  // namespace vekt::testing
