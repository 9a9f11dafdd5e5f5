// The FFT tools as the user runs them on a loaded comma-text recording of sums of sines: the
// scrape's range and width set with the white lines, "Generate" filling the sweep channel and
// the spectrum rows, the band integral following its sliders, the histogram of the sweep channel
// and its picture, the manual zero crossings and "Zero geese VeDBA".
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "app/instruments/instruments_state.h"
#include "app/load/main_loop.h"
#include "fixtures/file_kind_writers.h"
#include "support/sector_load.h"

namespace vekt::testing {
namespace {

constexpr double kRate = 100;  // comma text plays at 100 samples per second
constexpr int kSamples = 700;

// Acceleration X in g: samples 0-299 strong at 5 Hz with some 12 Hz, 300-599 the other way
// round, then 3 Hz.
double signal(int i) {
    const double t = i / kRate;
    auto s = [t](double f) { return std::sin(2 * std::numbers::pi * f * t); };
    if (i < 300) return 1.0 * s(5) + 0.4 * s(12);
    if (i < 600) return 0.3 * s(5) + 1.0 * s(12);
    return 0.5 * s(3);
}

void save_text(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

std::string write_recording(const TempDir& dir) {
    const char* prefixes[3] = {"accx", "accy", "accz"};
    for (int a = 0; a < 3; ++a) {
        std::string text;
        for (int i = 0; i <= kSamples; ++i) text += std::to_string(a == 0 ? signal(i) : 0.1 * a) + "\n";
        save_text(dir.file(std::string(prefixes[a]) + "_sines.csv"), text);
    }
    return dir.file("accx_sines.csv");
}

// |X_k| of a window by the plain DFT sum.
double dft_magnitude(const std::vector<double>& v, int k) {
    std::complex<double> s = 0;
    const auto n = static_cast<int>(v.size());
    for (int j = 0; j < n; ++j) s += v[static_cast<std::size_t>(j)] * std::polar(1.0, -2 * std::numbers::pi * (k * j % n) / n);
    return std::abs(s);
}

struct Loaded {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    std::int64_t base = 0;

    Loaded() {
        const bool chosen = choose_file_kind(b, write_recording(dir), entry_csv);
        EXPECT_TRUE(chosen);
        wb.controls.set_text("eventsperfile", "1000000");
        wb.controls.table().at("convertnow").on_click(wb);
        run_pipeline(wb);
        EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
        base = wb.traces.window.Left_extreme_value;
    }
    void white_lines(int left, int right) {
        wb.controls.set_value("values_slider", left);
        wb.controls.set_value("values2_slider", right);
        main_loop_pass(wb);
        ASSERT_EQ(wb.traces.window.values_slider_value, left);
        ASSERT_EQ(wb.traces.window.values2_slider_value, right);
    }
    void press(const char* name) {
        ASSERT_TRUE(wb.controls.enabled(name)) << name;
        wb.controls.table().at(name).on_click(wb);
    }
    void slide(const char* name, int v) {
        wb.controls.set_value(name, v);
        wb.controls.table().at(name).on_change(wb);
    }
    void tick(const char* name, bool on) {
        wb.controls.set_checked(name, on);
        wb.controls.table().at(name).on_change(wb);
    }
    std::size_t said() const { return b.fakes.prompts.shown.size(); }
    // Acceleration X as the program holds it, g.
    std::vector<double> window(std::int64_t first, int n) const {
        std::vector<double> v;
        for (std::int64_t i = first; i < first + n; ++i) v.push_back(wb.store.at(0, i) / 4096.0);
        return v;
    }
    // The scrape over samples 0-599 in windows of 100.
    void generate() {
        white_lines(0, 599);
        press("fft_scrape_range_set");
        white_lines(0, 99);
        press("fft_scrape_width_set");
        const std::size_t before = said();
        press("fft_scrape_generate");
        ASSERT_EQ(said(), before) << b.fakes.prompts.last_text();
    }
};

// Bin of a frequency on the grid of an n-point real FFT at `rate`.
int fft_bin(double f, int n, double rate) { return static_cast<int>(std::lround(f * n / rate)); }

TEST(FftScrape, GenerateFillsTheSweepChannelWithEachWindowsPeakAndTheRowsWithItsSpectrum) {
    Loaded t;
    Workbench& wb = t.wb;
    ASSERT_EQ(t.base, 0);
    EXPECT_FALSE(wb.controls.enabled("fft_scrape_width_set"));
    EXPECT_FALSE(wb.controls.enabled("fft_scrape_generate"));
    t.generate();
    EXPECT_EQ(wb.controls.text("fft_scrape_range_start_tb"), "0");
    EXPECT_EQ(wb.controls.text("fft_scrape_range_stop_tb"), "599");
    EXPECT_EQ(wb.controls.text("fft_scrape_width_tb"), "100");

    // Each window's strongest component sits in the bin a 100-point real FFT gives its frequency.
    const int n = 100;
    const int first = fft_bin(5, n, kRate), second = fft_bin(12, n, kRate);
    for (int i = 0; i < 600; ++i) {
        const int k = i < 300 ? first : second;
        ASSERT_EQ(wb.store.at(36, i), static_cast<std::int32_t>(std::lround(k * kRate / n * 100))) << i;
    }

    // Band 4-6 over rows 1-4: the sum of the windows' DFT magnitudes the test takes itself.
    t.slide("fft_scrape_width_start", 4);
    t.slide("fft_scrape_width_stop", 6);
    t.slide("fft_scrape_line_start", 1);
    t.slide("fft_scrape_line_stop", 4);
    double want = 0;
    for (int r = 1; r <= 4; ++r) {
        const std::vector<double> w = t.window(r * n, n);
        for (int k = 4; k <= 6; ++k) want += dft_magnitude(w, k);
    }
    EXPECT_NEAR(std::stod(wb.controls.text("fft_scrape_integral_sum_tb")), want, 1e-9 * want);
    EXPECT_EQ(instruments(wb).fft.fft_integral.size(), 6u);

    // The row sliders reach 1000 while the array has six rows: rows beyond are not read.
    t.slide("fft_scrape_line_stop", 1000);
    t.slide("fft_scrape_width_stop", 1000);
    want = 0;
    for (int r = 1; r < 6; ++r) {
        const std::vector<double> w = t.window(r * n, n);
        for (int k = 4; k < n; ++k) want += dft_magnitude(w, k <= n / 2 ? k : n - k);
    }
    EXPECT_NEAR(std::stod(wb.controls.text("fft_scrape_integral_sum_tb")), want, 1e-9 * want);
}

TEST(FftHistogram, PeaksOfTheSweepChannelInTheirBinsAndOnThePicture) {
    Loaded t;
    Workbench& wb = t.wb;
    t.generate();
    // The histogram counts the samples from the left white line, the first sample included.
    t.white_lines(0, 600);
    t.slide("fft_hist_bins", 200);
    EXPECT_EQ(wb.controls.text("fft_hist_bins_tb"), "200");
    wb.controls.set_checked("lock_hist_20Hz", true);
    const std::size_t before = t.said();
    t.tick("fft_filter_hist", true);
    ASSERT_EQ(t.said(), before) << t.b.fakes.prompts.last_text();

    // Locked at 20 Hz: 200 bins of 0.1 Hz over the stored Hz x 100.
    const double width = 20.0 * 100 / 200;
    const auto bin_of = [&](double hz) { return static_cast<int>(std::floor(hz * 100 / width)); };
    const int b5 = bin_of(fft_bin(5, 100, kRate) * kRate / 100), b12 = bin_of(fft_bin(12, 100, kRate) * kRate / 100);
    const std::vector<std::int32_t>& counts = wb.fixed.fft_hist_array;
    for (int k = 0; k < 1000; ++k) {
        const std::int32_t want = k == b5 || k == b12 ? 300 : 0;
        ASSERT_EQ(counts[static_cast<std::size_t>(k)], want) << k;
    }
    EXPECT_EQ(wb.controls.state("filter_high").maximum, 200);

    // The picture: 300 x 150, a full white bar in the columns of both bins, black elsewhere.
    const FftToolsState& st = instruments(wb).fft;
    ASSERT_EQ(st.fft_filtered_hist.size(), 300u * 150u);
    auto px = [&](int x, int y) { return st.fft_filtered_hist[static_cast<std::size_t>(y * 300 + x)]; };
    for (int b : {b5, b12}) {
        const int x = (b * 300 + 199) / 200;  // first column of bin b
        EXPECT_EQ(px(x, 0), 0xFFFFFFu) << b;
        EXPECT_EQ(px(x, 149), 0xFFFFFFu) << b;
    }
    for (int x : {0, 40, 100, 150, 250, 299}) EXPECT_EQ(px(x, 149), 0u) << x;

    // Unlocked, the largest value is the maximum and its samples count in the last bin.
    t.tick("lock_hist_20Hz", false);
    EXPECT_EQ(counts[199], 300);
    EXPECT_EQ(counts[static_cast<std::size_t>(std::floor(500 / (1200.0 / 200)))], 300);
    EXPECT_EQ(counts[200], 0);
}

TEST(FftTools, BadRangesGiveAMessageAndChangeNothing) {
    Loaded t;
    Workbench& wb = t.wb;
    t.generate();
    t.white_lines(0, 600);
    t.tick("fft_filter_hist", true);
    const std::vector<std::int32_t> counts = wb.fixed.fft_hist_array;
    const std::vector<std::uint32_t> picture = instruments(wb).fft.fft_filtered_hist;
    const std::vector<double> rows = instruments(wb).fft.fft_scrape_array;
    const std::vector<std::int32_t> sweep(wb.store.channel(36), wb.store.channel(36) + wb.store.target_events);

    // Equal white lines: no histogram, no scrape range.
    t.white_lines(250, 250);
    std::size_t before = t.said();
    t.slide("fft_hist_bins", 50);
    EXPECT_EQ(t.said(), before + 1);
    EXPECT_NE(t.b.fakes.prompts.last_text().find("white lines apart"), std::string::npos);
    t.press("fft_scrape_range_set");
    EXPECT_EQ(t.said(), before + 2);
    EXPECT_EQ(wb.controls.text("fft_scrape_range_stop_tb"), "599");

    // A range shorter than the width.
    t.white_lines(10, 59);
    t.press("fft_scrape_range_set");
    before = t.said();
    t.press("fft_scrape_generate");
    ASSERT_EQ(t.said(), before + 1);
    EXPECT_NE(t.b.fakes.prompts.last_text().find("fewer than the FFT width of 100"), std::string::npos);

    EXPECT_EQ(wb.fixed.fft_hist_array, counts);
    EXPECT_EQ(instruments(wb).fft.fft_filtered_hist, picture);
    EXPECT_EQ(instruments(wb).fft.fft_scrape_array, rows);
    EXPECT_EQ(std::vector<std::int32_t>(wb.store.channel(36), wb.store.channel(36) + wb.store.target_events), sweep);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
}

TEST(FftTools, ButtonsBeforeAnyFileAskForOne) {
    TestBench b;
    for (const char* name : {"fft_scrape_range_set", "manual_zero_crossing_button", "manual_zero_crossing_clear_button",
                             "goose_zero_vedba_at_18s_set"}) {
        const std::size_t before = b.fakes.prompts.shown.size();
        b.wb.controls.table().at(name).on_click(b.wb);
        EXPECT_EQ(b.fakes.prompts.shown.size(), before + 1) << name;
        EXPECT_NE(b.fakes.prompts.last_text().find("load a data file"), std::string::npos) << name;
    }
}

TEST(ManualZeroCrossings, AddTogglesAtTheLeftWhiteLineAndClearEmptiesTheSplit) {
    Loaded t;
    Workbench& wb = t.wb;
    const auto marked = [&] {
        std::vector<std::int64_t> v;
        for (std::int64_t i = 0; i < wb.store.target_events; ++i)
            if (wb.store.at(139, i) != 0) v.push_back(i);
        return v;
    };
    t.white_lines(37, 90);
    wb.requests.redraw_screen = 0;
    t.press("manual_zero_crossing_button");
    EXPECT_EQ(marked(), std::vector<std::int64_t>{37});
    EXPECT_EQ(wb.store.at(139, 37), 1);
    EXPECT_GT(wb.requests.redraw_screen, 0);
    // Twice at the same sample leaves it at 0.
    t.press("manual_zero_crossing_button");
    EXPECT_TRUE(marked().empty());
    t.press("manual_zero_crossing_button");
    t.white_lines(412, 500);
    t.press("manual_zero_crossing_button");
    EXPECT_EQ(marked(), (std::vector<std::int64_t>{37, 412}));
    wb.requests.redraw_screen = 0;
    t.press("manual_zero_crossing_clear_button");
    EXPECT_TRUE(marked().empty());
    EXPECT_GT(wb.requests.redraw_screen, 0);
}

// "Set" of "Zero geese VeDBA" reads its box (50 when unparsable, within 1-100) and computes the
// VeDBA family anew: an acceleration offset typed beforehand reaches the channels.
TEST(ZeroGeeseVedba, SetReadsTheBoxAndRecomputesTheVedbaChannels) {
    Loaded t;
    Workbench& wb = t.wb;
    EXPECT_EQ(wb.controls.text("goose_zero_vedba_at_18s_tb"), "3");
    const std::int32_t x_before = wb.store.at(0, 123);
    wb.controls.set_text("acc_cor_x", "0.1");
    EXPECT_EQ(wb.store.at(0, 123), x_before);
    for (auto [text, want] : {std::pair{"abc", 50}, std::pair{"500", 100}, std::pair{"-4", 1}, std::pair{"7", 7}}) {
        wb.controls.set_text("goose_zero_vedba_at_18s_tb", text);
        t.press("goose_zero_vedba_at_18s_set");
        EXPECT_EQ(instruments(wb).goose_zero_vedba_seconds, want) << text;
        EXPECT_EQ(wb.controls.text("goose_zero_vedba_at_18s_tb"), text);
    }
    EXPECT_EQ(wb.store.at(0, 123), static_cast<std::int32_t>(std::trunc(wb.store.at(49, 123) - 0.1 * 4096)));
}

}  // namespace
}  // namespace vekt::testing
