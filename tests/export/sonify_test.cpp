// "Sonify" pressed on a loaded logger file: the raw sound file in the working folder holds, high
// byte first, sin(k pi f / 180) x 32767 truncated for every data sample between the white lines,
// and its tone goes to the sound output at the rate that makes it last as long as the data span.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "app/load/main_loop.h"
#include "export/sonify_file.h"
#include "input/clock.h"
#include "support/sector_load.h"

namespace vekt::testing {
namespace {

struct Loaded {
    TempDir dir;
    TempDir out;
    TestBench b;
    Workbench& wb = b.wb;

    Loaded() {
        const std::string path = write_sector_file(dir, "seal", 40);
        choose_and_load(b, path, "2000000");
        wb.controls.set_text("textBox3", out.path().string());
    }
    // The white lines moved with their sliders, as the user drags them.
    void white_lines(int left, int right) {
        wb.controls.set_value("values_slider", left);
        wb.controls.set_value("values2_slider", right);
        main_loop_pass(wb);
        ASSERT_EQ(wb.traces.window.values_slider_value, left);
        ASSERT_EQ(wb.traces.window.values2_slider_value, right);
    }
    void slider(const char* name, int v) {
        wb.controls.set_value(name, v);
        wb.controls.table().at(name).on_change(wb);
    }
    void choose(const std::string& caption) {
        const auto& items = wb.controls.state("sound_channel_combo").items;
        const auto it = std::find(items.begin(), items.end(), caption);
        ASSERT_NE(it, items.end()) << caption;
        wb.controls.set_value("sound_channel_combo", static_cast<int>(it - items.begin()));
    }
    void press() { wb.controls.table().at("button33").on_click(wb); }
    std::vector<std::filesystem::path> files() const {
        std::vector<std::filesystem::path> v;
        for (const auto& e : std::filesystem::directory_iterator(out.path())) v.push_back(e.path());
        return v;
    }
};

// The tone as the test computes it from the channel values.
std::vector<std::int16_t> expected_tone(const std::vector<double>& v, int B, int P, int X) {
    const double m = *std::min_element(v.begin(), v.end());
    std::vector<std::int16_t> s;
    for (double x : v) {
        const double f = (x - m) * P + B;
        const auto n = 1 + static_cast<std::int64_t>(std::floor(360.0 * X / f));
        for (std::int64_t k = 0; k < n; ++k)
            s.push_back(static_cast<std::int16_t>(std::trunc(std::sin(k * std::numbers::pi * f / 180.0) * 32767.0)));
    }
    return s;
}

std::vector<std::int16_t> read_big_endian(const std::filesystem::path& p) {
    const std::string bytes = read_text_file(p.string());
    std::vector<std::int16_t> s(bytes.size() / 2);
    for (std::size_t k = 0; k < s.size(); ++k)
        s[k] = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * k]) << 8 |
                                                                    static_cast<unsigned char>(bytes[2 * k + 1])));
    return s;
}

TEST(Sonify, ButtonWritesTheToneFileAndPlaysItAtTheDataSpansRate) {
    Loaded t;
    Workbench& wb = t.wb;
    t.white_lines(100, 260);
    t.choose("Accel X");
    t.slider("sound_base_freq_slider", 5);
    t.slider("sound_range_freq_slider", 3);
    t.slider("sound_expand_freq_slider", 2);
    EXPECT_EQ(wb.controls.text("sound_base_freq_tb"), "100");
    EXPECT_EQ(wb.controls.text("sound_expand_freq_tb"), "2");
    const std::size_t said = t.b.fakes.prompts.shown.size();
    t.press();
    ASSERT_EQ(t.b.fakes.prompts.shown.size(), said) << t.b.fakes.prompts.last_text();

    const std::int64_t L = wb.traces.window.Left_extreme_value + 100, R = wb.traces.window.Left_extreme_value + 260;
    std::vector<double> v;
    for (std::int64_t i = L; i < R; ++i) v.push_back(wb.store.at(0, i) / 4096.0);
    const std::vector<std::int16_t> tone = expected_tone(v, 5, 3, 2);
    const std::int64_t F = samples_per_second_from_text(wb.controls.text("freq_det_val"));
    ASSERT_GT(F, 0);
    const std::int64_t rate = static_cast<std::int64_t>(tone.size()) * F / (R - L);

    const auto files = t.files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string(), "sound data Accel X #1 playback rate " + std::to_string(rate) + ".raw");
    EXPECT_EQ(std::filesystem::file_size(files[0]), 2 * tone.size());
    EXPECT_EQ(read_big_endian(files[0]), tone);

    ASSERT_EQ(t.b.fakes.audio.played.size(), 1u);
    EXPECT_EQ(t.b.fakes.audio.played[0].samples, tone);
    EXPECT_EQ(t.b.fakes.audio.played[0].rate, rate);
    EXPECT_EQ(t.b.fakes.audio.played[0].channels, 1);

    // The second press numbers its file on.
    t.press();
    EXPECT_EQ(t.files().size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(t.out.file("sound data Accel X #2 playback rate " + std::to_string(rate) + ".raw")));
}

// A constant channel (no marked events) sonifies at the minimum frequency: 2(R - L)(1 + 360X/B)
// bytes; 800 samples on an 800-per-second logger play for one second.
TEST(Sonify, ConstantChannelGivesTheMinimumFrequencysLength) {
    Loaded t;
    t.white_lines(50, 850);
    t.choose("Marked events");
    t.slider("sound_base_freq_slider", 7);
    t.slider("sound_expand_freq_slider", 3);
    t.press();
    const auto files = t.files();
    ASSERT_EQ(files.size(), 1u);
    const std::uintmax_t per_sample = 1 + (360 * 3) / 7;
    EXPECT_EQ(std::filesystem::file_size(files[0]), 2 * 800 * per_sample);
    const std::vector<std::int16_t> s = read_big_endian(files[0]);
    for (std::uintmax_t k = 0; k < per_sample; ++k)
        ASSERT_EQ(s[k], static_cast<std::int16_t>(std::trunc(std::sin(k * std::numbers::pi * 7 / 180.0) * 32767.0)));
    EXPECT_EQ(sonify_playback_rate(static_cast<std::int64_t>(800 * per_sample), 800, 800),
              static_cast<std::int64_t>(800 * per_sample));
}

TEST(Sonify, EmptyOrReversedSpanAndMissingDeviceGiveMessages) {
    Loaded t;
    Workbench& wb = t.wb;
    t.white_lines(300, 300);
    t.press();
    EXPECT_NE(t.b.fakes.prompts.last_text().find("nothing to sonify"), std::string::npos);
    t.white_lines(400, 200);
    t.press();
    EXPECT_NE(t.b.fakes.prompts.last_text().find("nothing to sonify"), std::string::npos);
    EXPECT_TRUE(t.files().empty());
    EXPECT_TRUE(t.b.fakes.audio.played.empty());

    // No sound output on the machine: the file is still written, the program goes on.
    t.b.fakes.audio.device = false;
    t.white_lines(10, 30);
    t.press();
    EXPECT_EQ(t.files().size(), 1u);
    EXPECT_NE(t.b.fakes.prompts.last_text().find("No audio output device"), std::string::npos);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
}

// "Enable sound" ticked: the range boxes read the white lines' span [L, R), not sample R.
TEST(Sonify, RangeBoxesReadTheSpanBetweenTheWhiteLines) {
    Loaded t;
    Workbench& wb = t.wb;
    const std::int64_t base = wb.traces.window.Left_extreme_value;
    // A right line whose sample lies above every sample before it back to the left line.
    const int left = 20;
    int right = -1;
    double hi = wb.store.at(0, base + left);
    for (int r = left + 1; r < 1000; ++r) {
        const double x = wb.store.at(0, base + r);
        if (r > left + 5 && x > hi) {
            right = r;
            break;
        }
        hi = std::max(hi, x);
    }
    ASSERT_GT(right, 0);
    double mx = -1e300, mn = 1e300;
    for (int i = left; i < right; ++i) {
        mx = std::max<double>(mx, wb.store.at(0, base + i) / 4096.0);
        mn = std::min<double>(mn, wb.store.at(0, base + i) / 4096.0);
    }
    t.white_lines(left, right);
    t.choose("Accel X");
    wb.controls.set_checked("sound_live_cb", true);
    t.slider("sound_range_freq_slider", 4);
    EXPECT_DOUBLE_EQ(std::stod(wb.controls.text("sound_range_freq_tb")), ((mx - mn) * 4 + 1) * 20);
    EXPECT_EQ(wb.controls.text("sound_base_freq_tb"), "20");
}

TEST(SonifyTone, SampleCountDoesNotWrapAt32Bits) {
    const std::vector<double> v(60000, 0.5);
    const SonifySettings s{1, 1, 100};
    EXPECT_EQ(sonify_sample_count(v, s), std::int64_t{60000} * 36001);
    EXPECT_EQ(sonify_playback_rate(100, 0, 40), 0);
    EXPECT_EQ(sonify_playback_rate(100, 10, 0), 0);
    EXPECT_EQ(sonify_playback_rate(100, -10, 40), 0);
}

}  // namespace
}  // namespace vekt::testing
