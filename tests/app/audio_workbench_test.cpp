// Wave files beside a logger file, the user's way: a logger file that carries an audio trigger
// asks for the sequence of wave files once at "Load data" and loads each chosen file whole; the
// trigger is marked in channel 178; "Load audio file" matches a file named with its start time to
// the logger clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fixtures/wav_writer.h"
#include "input/clock.h"
#include "support/sector_load.h"

namespace vekt::testing {
namespace {

struct TriggerFile {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    std::string path;
    std::vector<std::int64_t> triggers;

    explicit TriggerFile(int trigger_unit) {
        fixtures::FixtureOptions o;
        o.layout = fixtures::FixtureLayout::SWA;
        o.data_units = 40;
        o.audio_trigger_unit = trigger_unit;
        const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
        path = dir.file("seal" + fx.extension);
        fx.write(path);
        triggers = fx.audio_triggers;
    }
    std::string wav(const std::string& name, const fixtures::WavFormat& wav_format, std::int64_t frames) {
        const std::string p = dir.file(name);
        EXPECT_TRUE(fixtures::write_wav(p, wav_format, fixtures::wav_test_samples(wav_format, frames)));
        return p;
    }
    void load(const std::vector<std::string>& wavs) {
        b.fakes.files.multiple.push_back({true, wavs, 0});
        choose_and_load(b, path, "2000000");
    }
    std::size_t sequence_dialogs() const {
        std::size_t n = 0;
        for (const auto& a : b.fakes.files.asked) n += a.title == "Select .wav files in correct order";
        return n;
    }
};

TEST(AudioFiles, TriggeredFileAsksForTheSequenceOnceAndLoadsEveryFileWhole) {
    TriggerFile t(3);
    ASSERT_EQ(t.triggers.size(), 1u);
    const fixtures::WavFormat mono{1, 8000, 16, false}, stereo24{2, 8000, 24, false}, rf{2, 8000, 16, true};
    const std::vector<std::string> wavs = {t.wav("a.wav", mono, 400), t.wav("b.wav", stereo24, 250),
                                           t.wav("c.wav", rf, 123)};
    t.load(wavs);
    Workbench& wb = t.wb;
    EXPECT_EQ(t.sequence_dialogs(), 1u);
    ASSERT_EQ(wb.audio.audio_files_data.size(), 3u);
    EXPECT_EQ(wb.audio.audio_files_data[0].samples, fixtures::wav_test_samples(mono, 400));
    EXPECT_EQ(wb.audio.audio_files_data[1].samples, fixtures::wav_test_samples(stereo24, 250));
    EXPECT_EQ(wb.audio.audio_files_data[2].samples, fixtures::wav_test_samples(rf, 123));
    EXPECT_EQ(wb.audio.audio_files_data[1].frames, 250);
    EXPECT_EQ(wb.audio.audio_variables.file_names, wavs);
    ASSERT_EQ(wb.audio.wave_data_f_array.size(), 3u);
    EXPECT_EQ(wb.audio.wave_data_f_array[1].size(), 500u);
    const auto& lines = t.b.fakes.console.lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "File #1 --> " + wavs[1]), lines.end());

    // Channel 178: the trigger (the first) at its sample of the split, nothing elsewhere.
    const std::int32_t* c178 = wb.store.channel(178);
    for (std::int64_t i = 0; i < wb.store.target_events; ++i)
        ASSERT_EQ(c178[i], i == t.triggers[0] ? 1 : 0) << i;

    // The same split loaded again: no second dialog.
    switch_to(wb, 0);
    EXPECT_EQ(t.sequence_dialogs(), 1u);
    EXPECT_EQ(wb.store.channel(178)[t.triggers[0]], 1);
}

TEST(AudioFiles, DamagedFilesAndFilesOfAnotherRateAreLeftOutWithAMessage) {
    TriggerFile t(5);
    const fixtures::WavFormat mono{1, 8000, 16, false};
    const std::string good = t.wav("good.wav", mono, 300);
    const std::string other_rate = t.wav("fast.wav", {1, 44100, 16, false}, 300);
    std::vector<std::uint8_t> cut = fixtures::file_bytes(t.wav("cut.wav", mono, 300));
    cut.resize(cut.size() - 51);
    fixtures::write_bytes(t.dir.file("cut.wav"), cut);
    const std::string text = t.dir.file("notes.wav");
    const std::string notes = "field notes of the seal's dive, day one\n";
    fixtures::write_bytes(text, std::vector<std::uint8_t>(notes.begin(), notes.end()));
    t.load({good, other_rate, t.dir.file("cut.wav"), text, t.dir.file("gone.wav")});
    Workbench& wb = t.wb;
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(wb.audio.audio_files_data.size(), 1u);
    EXPECT_EQ(wb.audio.audio_files_data[0].samples, fixtures::wav_test_samples(mono, 300));
    std::vector<std::string> said;
    for (const auto& s : t.b.fakes.prompts.shown) said.push_back(s.text);
    ASSERT_GE(said.size(), 4u);
    const auto mentions = [&](const std::string& name, const std::string& words) {
        return std::any_of(said.begin(), said.end(), [&](const std::string& s) {
            return s.find(name) != std::string::npos && s.find(words) != std::string::npos;
        });
    };
    EXPECT_TRUE(mentions(other_rate, "44100"));
    EXPECT_TRUE(mentions(t.dir.file("cut.wav"), "truncated"));
    EXPECT_TRUE(mentions(text, "not a RIFF"));
    EXPECT_TRUE(mentions(t.dir.file("gone.wav"), "Unable to open wave file"));
}

// A chunk after the samples (notes a recorder adds) is not needed to read them; one whose size
// runs far past the end of the file kept the sample reader busy for good.
TEST(AudioFiles, AChunkAfterTheSamplesWhoseSizeRunsPastTheFileIsLeftUnread) {
    TriggerFile t(5);
    const fixtures::WavFormat mono{1, 8000, 16, false}, stereo24{2, 8000, 24, false};
    struct Case {
        const char* name;
        fixtures::WavFormat format;
        bool inside_riff;  // the RIFF size counts the trailing chunk too
    };
    const Case cases[] = {{"after_riff.wav", mono, false}, {"inside_riff.wav", stereo24, true}};
    std::vector<std::string> wavs;
    for (const Case& c : cases) {
        std::vector<std::uint8_t> b = fixtures::file_bytes(t.wav(c.name, c.format, 200));
        // "LIST", a size of 11 MB, then what a damaged recorder left: a list whose first entry
        // declares 4 GB.
        const std::uint8_t tail[] = {
            0x4c, 0x49, 0x53, 0x54, 0x83, 0x44, 0xac, 0x00, 0x00, 0xbd, 0x22, 0x0a, 0xf7, 0xff, 0xff, 0xff,
            0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x40, 0x1f, 0x00, 0x00, 0x80, 0x3e, 0x1d, 0xd2, 0x0f, 0x46,
            0xa4, 0x00, 0x00, 0x00, 0x57, 0x06, 0x61, 0x25};
        b.insert(b.end(), std::begin(tail), std::end(tail));
        if (c.inside_riff) {
            const auto riff = static_cast<std::uint32_t>(b.size() - 8);
            for (int k = 0; k < 4; ++k) b[static_cast<std::size_t>(4 + k)] = static_cast<std::uint8_t>(riff >> (8 * k));
        }
        fixtures::write_bytes(t.dir.file(c.name), b);
        wavs.push_back(t.dir.file(c.name));
    }
    t.load(wavs);
    Workbench& wb = t.wb;
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(wb.audio.audio_files_data.size(), 2u);
    EXPECT_EQ(wb.audio.audio_files_data[0].samples, fixtures::wav_test_samples(mono, 200));
    EXPECT_EQ(wb.audio.audio_files_data[1].samples, fixtures::wav_test_samples(stereo24, 200));
    EXPECT_EQ(wb.audio.audio_files_data[1].frames, 200);
}

TEST(AudioFiles, FileWithoutTriggersAsksForNoSound) {
    TriggerFile t(-1);
    t.load({});
    EXPECT_EQ(t.sequence_dialogs(), 0u);
    EXPECT_TRUE(t.wb.audio.audio_files_data.empty());
}

std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

TEST(AudioFiles, LoadAudioFileMatchesTheNamesStartTimeToTheLoggerClock) {
    TriggerFile t(-1);
    t.load({});
    Workbench& wb = t.wb;
    // The file's clock, taken here without building the whole-file planes.
    DayCounterInfo p;
    p.allocate(wb.store.time_plane_samples());
    wb.store.copy_time_planes(0, p.samples, {p.day.data(), p.hour.data(), p.minute.data(), p.second.data(), p.month.data(), p.year.data()});
    ASSERT_GT(p.samples, 500);
    // The name of the clock at sample 500, and the first sample that reads that second.
    const std::size_t at = 500;
    std::int64_t first = -1;
    for (std::int64_t i = 0; i < p.samples && first < 0; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (p.second[k] == p.second[at] && p.minute[k] == p.minute[at] && p.hour[k] == p.hour[at] &&
            p.day[k] == p.day[at] && p.month[k] == p.month[at] && p.year[k] == p.year[at])
            first = i;
    }
    const std::string name = std::to_string(2000 + p.year[at]) + two(p.month[at]) + two(p.day[at]) + "_" +
                             two(p.hour[at]) + two(p.minute[at]) + two(p.second[at]) + ".wav";
    // Three seconds at 16000 frames per second, stereo 24-bit, in the RF64 container.
    const std::string wav = t.wav(name, {2, 16000, 24, true}, 3 * 16000);
    const std::int64_t f = samples_per_second_from_text(wb.controls.text("freq_det_val"));
    ASSERT_GT(f, 0);

    t.b.fakes.files.choices.push_back({true, wav, 0});
    wb.controls.table().at("select_audio_file_button").on_click(wb);
    EXPECT_EQ(t.b.fakes.prompts.last_text(), "Match found at data point (total event number) --> " + std::to_string(first) +
                                                 " with last data point at event number --> " +
                                                 std::to_string(first + 3 * f));
    EXPECT_EQ(wb.audio.wave_file_start_event, std::vector<std::int64_t>{first});
    EXPECT_EQ(wb.audio.wave_file_stop_event, std::vector<std::int64_t>{first + 3 * f});
    EXPECT_EQ(wb.audio.matched_layout.data_size, 3u * 16000 * 2 * 3);
    EXPECT_TRUE(wb.store.time_planes_deferred()) << "the whole-file clock was built";

    // A time the clock never reads, a name without a time and a damaged file: messages; the
    // match stays.
    const std::string late = t.wav("20990101_000000.wav", {1, 8000, 16, false}, 10);
    t.b.fakes.files.choices.push_back({true, late, 0});
    wb.controls.table().at("select_audio_file_button").on_click(wb);
    EXPECT_EQ(t.b.fakes.prompts.last_text(), "No date/time stamp match with data and audio file start");
    const std::string plain = t.wav("seal_song.wav", {1, 8000, 16, false}, 10);
    t.b.fakes.files.choices.push_back({true, plain, 0});
    wb.controls.table().at("select_audio_file_button").on_click(wb);
    EXPECT_NE(t.b.fakes.prompts.last_text().find(plain), std::string::npos);
    std::vector<std::uint8_t> bytes = fixtures::file_bytes(wav);
    bytes.resize(100);
    const std::string broken = t.dir.file("20240101_000000_broken.wav");
    fixtures::write_bytes(broken, bytes);
    t.b.fakes.files.choices.push_back({true, broken, 0});
    wb.controls.table().at("select_audio_file_button").on_click(wb);
    EXPECT_NE(t.b.fakes.prompts.last_text().find(broken), std::string::npos);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
}

}  // namespace
}  // namespace vekt::testing

#include "app/view/view_input.h"

namespace vekt::testing {
namespace {

// The pointer on the view at strip point (x from -2 to 2 across the strip, scene y).
PointerInput at_strip(double x, double y, bool left = false, bool right = false) {
    PointerInput in;
    in.W = 1100;
    in.H = 500;
    const double sx = x * in.H / in.W;
    in.px = static_cast<int>(std::lround(in.W / 2.0 + sx * in.H / 3.0));
    in.py = static_cast<int>(std::lround(in.H / 2.0 - y * in.H / 3.0));
    in.left = left;
    in.right = right;
    return in;
}

TEST(AudioStripHand, PressOpensTheStripDragMovesAMarkerTopButtonPlaysTheSpanBetweenThem) {
    TriggerFile t(3);
    const fixtures::WavFormat stereo{2, 8000, 16, false};
    t.load({t.wav("a.wav", stereo, 1000)});
    Workbench& wb = t.wb;
    AudioVariables& av = wb.audio.audio_variables;
    ASSERT_FALSE(av.panel_open);
    panel1_MouseDown(wb, at_strip(0.5, 0.1), PressButton::Left);
    panel1_MouseUp(wb, at_strip(0.5, 0.1), PressButton::Left);
    ASSERT_TRUE(av.panel_open);
    EXPECT_EQ(av.left_marker, -1.0f);
    EXPECT_EQ(av.right_marker, 1.0f);

    // Left marker dragged to strip x 0 with the left button held.
    panel1_MouseMove(wb, at_strip(0.0, 0.1, true, false));
    EXPECT_NEAR(av.left_marker, 0.0, 0.01);

    // The top small button plays the frames between the markers (the strip shows the whole
    // file: marker m is at fraction (m + 2) / 4 of it; 0 and 1 give frames 500 ... 750).
    panel1_MouseDown(wb, at_strip(-2.055, 0.21), PressButton::Left);
    ASSERT_EQ(t.b.fakes.audio.played.size(), 1u);
    const std::vector<std::int32_t> all = fixtures::wav_test_samples(stereo, 1000);
    const auto f0 = static_cast<std::ptrdiff_t>((av.left_marker + 2.0) / 4.0 * 1000);
    EXPECT_NEAR(static_cast<double>(f0), 500, 3);
    const std::vector<std::int16_t> expected(all.begin() + 2 * f0, all.begin() + 2 * 750);
    EXPECT_EQ(t.b.fakes.audio.played[0].samples, expected);
    EXPECT_EQ(t.b.fakes.audio.played[0].rate, 8000);
    EXPECT_EQ(t.b.fakes.audio.played[0].channels, 2);
    panel1_MouseDown(wb, at_strip(-2.055, -0.1), PressButton::Left);
    EXPECT_FALSE(t.b.fakes.audio.playing());

    // A press on the strip closes it again.
    panel1_MouseDown(wb, at_strip(0.5, 0.1), PressButton::Left);
    EXPECT_FALSE(av.panel_open);
}

}  // namespace
}  // namespace vekt::testing
