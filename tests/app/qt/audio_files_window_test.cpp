// Wave files chosen in the real window under Xvfb: a file of a million empty chunks, chosen in
// the sequence a logger file with an audio trigger asks for at "Load data" and with "Load audio
// file", is refused at once with a message naming the file and the problem, and the window keeps
// answering while the files are read (on the loop driver's worker); a wave file written by
// libsndfile beside it still loads.
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/load/main_loop.h"
#include "fixtures/logger_writer.h"
#include "fixtures/wav_writer.h"
#include "support/view_hand.h"

namespace vekt::testing {
namespace {

// The longest wait between two ticks of a 10 ms timer on the window thread while it runs.
class WindowPulse {
public:
    WindowPulse() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, since_.restart());
        });
        since_.start();
        timer_.start();
    }
    qint64 longest_ms() const { return std::max(longest_, since_.elapsed()); }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

// A RIFF/WAVE file of `megabytes` MB of empty chunks ("JUNK" of size 0) and nothing else.
std::vector<std::uint8_t> empty_chunks(int megabytes) {
    const std::size_t n = static_cast<std::size_t>(megabytes) << 20;
    std::vector<std::uint8_t> b(n, 0);
    const auto u32 = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
    };
    std::copy_n("RIFF", 4, b.begin());
    u32(4, static_cast<std::uint32_t>(n - 8));
    std::copy_n("WAVE", 4, b.begin() + 8);
    for (std::size_t at = 12; at + 8 <= n; at += 8) std::copy_n("JUNK", 4, b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
}

bool said(const TestBench& t, const std::string& a, const std::string& b) {
    return std::any_of(t.fakes.prompts.shown.begin(), t.fakes.prompts.shown.end(), [&](const auto& s) {
        return s.text.find(a) != std::string::npos && s.text.find(b) != std::string::npos;
    });
}

TEST(AudioFilesWindow, AFileOfAMillionEmptyChunksIsRefusedAtOnceAndTheWindowKeepsAnswering) {
    ShownWindow s;
    Workbench& wb = s.wb;
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWA;
    o.data_units = 60;
    o.audio_trigger_unit = 4;
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    const std::string logger = s.dir.file("seal" + fx.extension);
    fx.write(logger);
    const std::string flood = s.dir.file("chunks.wav");
    fixtures::write_bytes(flood, empty_chunks(8));
    const fixtures::WavFormat mono{1, 8000, 16, false};
    const std::string good = s.dir.file("song.wav");
    ASSERT_TRUE(fixtures::write_wav(good, mono, fixtures::wav_test_samples(mono, 4000)));

    // "Load data": the sequence asked for holds the damaged file and the good one.
    s.t.fakes.files.choices.push_back({true, logger, 1});
    s.t.fakes.files.multiple.push_back({true, {flood, good}, 0});
    click(*s.w, "select_file_to_convert_button");
    wb.controls.set_text("eventsperfile", "2000000");
    click(*s.w, "convertnow");
    ASSERT_TRUE(wait_for([&] { return idle(wb, *s.loop, *s.w) && !wb.loop.long_step && !wb.audio.audio_variables.file_names.empty() &&
                                      s.t.fakes.prompts.shown.size() >= 1; },
                         180000));
    settle();
    EXPECT_TRUE(said(s.t, flood, "chunks")) << s.t.fakes.prompts.last_text();
    ASSERT_EQ(wb.audio.audio_files_data.size(), 1u);
    EXPECT_EQ(wb.audio.audio_files_data[0].samples, fixtures::wav_test_samples(mono, 4000));
    EXPECT_EQ(wb.audio.audio_variables.file_names, (std::vector<std::string>{flood, good}));

    // "Load audio file" with the same damage under a name that carries its start time: the file
    // is read after the press has returned, and refused well within a second of window time.
    const std::string named = s.dir.file("20240315_142530.wav");
    fixtures::write_bytes(named, empty_chunks(8));
    const std::size_t before = s.t.fakes.prompts.shown.size();
    s.t.fakes.files.choices.push_back({true, named, 0});
    {
        WindowPulse pulse;
        QElapsedTimer took;
        took.start();
        click(*s.w, "select_audio_file_button");
        EXPECT_TRUE(wb.loop.long_step) << "the file was read in the press itself";
        ASSERT_TRUE(wait_for([&] { return s.t.fakes.prompts.shown.size() > before && !wb.loop.long_step; }, 60000));
        EXPECT_LT(took.elapsed(), 3000);
        EXPECT_LT(pulse.longest_ms(), 1000);
    }
    EXPECT_NE(s.t.fakes.prompts.last_text().find(named), std::string::npos) << s.t.fakes.prompts.last_text();
    EXPECT_NE(s.t.fakes.prompts.last_text().find("more than 256 chunks"), std::string::npos)
        << s.t.fakes.prompts.last_text();
    EXPECT_TRUE(wb.audio.wave_file_start_event.empty());

    // A good file named with a time the logger clock never reads: its header is read and the
    // match says so; the window still loads and answers.
    const std::string later = s.dir.file("20990101_000000.wav");
    ASSERT_TRUE(fixtures::write_wav(later, mono, fixtures::wav_test_samples(mono, 100)));
    s.t.fakes.files.choices.push_back({true, later, 0});
    click(*s.w, "select_audio_file_button");
    ASSERT_TRUE(wait_for([&] { return !wb.loop.long_step; }, 60000));
    settle();
    EXPECT_EQ(s.t.fakes.prompts.last_text(), "No date/time stamp match with data and audio file start");
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
    EXPECT_TRUE(s.w->widget("select_audio_file_button")->isEnabled());
}

}  // namespace
}  // namespace vekt::testing
