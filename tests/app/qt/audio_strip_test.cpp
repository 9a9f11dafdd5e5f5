// The audio strip and the Sound page in the real window under Xvfb, with Qt Multimedia's sound
// output: a logger file with an audio trigger loaded with its wave file chosen; the strip opened
// with a press and drawn (pixel-probed), a play marker dragged, the sound between the markers
// played and stopped; "Sonify" pressed on the Sound page writes its file. Neither blocks: without
// an output device each says so.
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/load/main_loop.h"
#include "fixtures/logger_writer.h"
#include "fixtures/wav_writer.h"
#include "platform/qt/qt_audio.h"
#include "support/view_hand.h"

namespace vekt::testing {
namespace {

struct AudioWindow : ShownWindow {
    QtAudioOutput audio;

    AudioWindow() {
        wb.platform.audio = &audio;
        fixtures::FixtureOptions o;
        o.layout = fixtures::FixtureLayout::SWA;
        o.data_units = 60;
        o.audio_trigger_unit = 4;
        const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
        const std::string logger = dir.file("seal" + fx.extension);
        fx.write(logger);
        // One second of a loud 440 Hz tone at 8000 frames per second.
        const fixtures::WavFormat wav_format{1, 8000, 16, false};
        std::vector<std::int32_t> tone;
        for (int i = 0; i < 8000; ++i) tone.push_back(static_cast<std::int32_t>(std::lround(30000 * std::sin(i * 2 * M_PI * 440 / 8000))));
        const std::string wav = dir.file("song.wav");
        EXPECT_TRUE(fixtures::write_wav(wav, wav_format, tone));
        t.fakes.files.choices.push_back({true, logger, 1});
        t.fakes.files.multiple.push_back({true, {wav}, 0});
        click(*w, "select_file_to_convert_button");
        wb.controls.set_text("eventsperfile", "2000000");
        click(*w, "convertnow");
        EXPECT_TRUE(wait_for([&] { return idle(wb, *loop, *w); }, 180000));
        settle();
    }
    QWidget* view() const { return w->view(); }
    int W() const { return w->view()->width(); }
    int H() const { return w->view()->height(); }
    // Pixel of strip point (x from -2 to 2 across the strip, scene y).
    QPoint strip(double x, double y) const { return pixel_of(x * H() / W(), y, W(), H()); }
};

TEST(AudioStrip, OpensDrawsMovesAMarkerPlaysAndStops) {
    AudioWindow a;
    Workbench& wb = a.wb;
    ASSERT_EQ(wb.audio.audio_files_data.size(), 1u);
    ASSERT_FALSE(wb.input.audio_trigger_samples.empty());
    // The shown window's bar (0.8, 0.5, 0.3) under the strip, drawn only once the panel is open.
    const QPoint bar = a.strip(0.5, -0.27);
    EXPECT_EQ(count_colour(frame(*a.w), bar, 1, 204, 128, 77), 0);
    click_at(a.view(), a.strip(0.3, 0.1));
    ASSERT_TRUE(wb.audio.audio_variables.panel_open);
    QImage img = frame(*a.w);
    EXPECT_GE(count_colour(img, bar, 1, 204, 128, 77), 9);
    EXPECT_GE(count_colour(img, a.strip(-1.0, 0.25), 2, 255, 255, 255), 3);

    // The right marker dragged with the right button to strip x 0.5: its white line follows.
    press(a.view(), a.strip(1.5, 0.1), Qt::RightButton);
    move(a.view(), a.strip(0.5, 0.1), Qt::RightButton);
    release(a.view(), a.strip(0.5, 0.1), Qt::RightButton);
    EXPECT_NEAR(wb.audio.audio_variables.right_marker, 0.5, 0.02);
    img = frame(*a.w);
    EXPECT_GE(count_colour(img, a.strip(0.5, 0.25), 2, 255, 255, 255), 3);
    EXPECT_TRUE(wb.audio.audio_variables.panel_open);

    // Play (the top small button) and stop (the bottom one).
    const std::size_t said = a.t.fakes.prompts.shown.size();
    click_at(a.view(), a.strip(-2.055, 0.21));
    const bool no_device = a.t.fakes.prompts.shown.size() > said;
    if (no_device) {
        EXPECT_NE(a.t.fakes.prompts.last_text().find("No audio output device"), std::string::npos);
    } else {
        EXPECT_TRUE(a.audio.playing());
    }
    click_at(a.view(), a.strip(-2.055, -0.1));
    EXPECT_FALSE(a.audio.playing());
    // The window still answers: the strip closes with the next press.
    click_at(a.view(), a.strip(0.3, 0.1));
    EXPECT_FALSE(wb.audio.audio_variables.panel_open);
    EXPECT_EQ(count_colour(frame(*a.w), bar, 1, 204, 128, 77), 0);
}

TEST(AudioStrip, SonifyOnTheSoundPageWritesItsFileAndNeverBlocks) {
    AudioWindow a;
    Workbench& wb = a.wb;
    TempDir out;
    wb.controls.set_text("textBox3", out.path().string());
    click(*a.w, "button33");
    settle();
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(out.path())) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string().rfind("sound data Accel vectorial sum #1 playback rate ", 0), 0u);
    EXPECT_GT(std::filesystem::file_size(files[0]), 0u);
    if (!a.audio.playing()) {
        EXPECT_NE(a.t.fakes.prompts.last_text().find("No audio output device"), std::string::npos);
    }
    a.audio.stop();
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
}

}  // namespace
}  // namespace vekt::testing
