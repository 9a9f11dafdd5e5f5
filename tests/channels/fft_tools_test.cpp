// The FFT tools on plain values: the spectrum against a plain DFT, the sweep's rows and
// per-sample frequencies, the histogram's bins at their edges and the band integral.
#include "channels/fft_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace vekt {
namespace {

std::vector<double> plain_dft_magnitudes(const std::vector<double>& v) {
    const std::size_t n = v.size();
    std::vector<double> m(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k) {
        std::complex<double> s = 0;
        for (std::size_t j = 0; j < n; ++j)
            s += v[j] * std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(k * j % n) / static_cast<double>(n));
        m[k] = std::abs(s);
    }
    return m;
}

std::vector<double> sines(std::size_t n, double rate, const std::vector<std::pair<double, double>>& freq_amp) {
    std::vector<double> v(n, 0.25);
    for (std::size_t i = 0; i < n; ++i)
        for (auto [f, a] : freq_amp) v[i] += a * std::sin(2 * std::numbers::pi * f * static_cast<double>(i) / rate);
    return v;
}

TEST(FftSpectrum, SumOfSinesPeaksInTheRealFftBins) {
    const std::size_t n = 256;
    const double rate = 50;
    // Frequencies on the bin grid: bin k holds k * rate / n.
    const std::vector<std::pair<double, double>> parts = {{5 * rate / n, 1.0}, {17 * rate / n, 0.6}, {40 * rate / n, 0.3}};
    const std::vector<double> v = sines(n, rate, parts);
    const std::vector<double> got = magnitude_spectrum(v);
    const std::vector<double> want = plain_dft_magnitudes(v);
    ASSERT_EQ(got.size(), n / 2 + 1);
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-9 * n) << k;
    for (auto [f, a] : parts) {
        const auto k = static_cast<std::size_t>(std::lround(f * n / rate));
        // A sine of amplitude a on the grid gives a n / 2 in its bin.
        EXPECT_NEAR(got[k], a * n / 2, 1e-6) << f;
        EXPECT_GT(got[k], got[k - 1]);
        EXPECT_GT(got[k], got[k + 1]);
    }
}

TEST(FftSweep, RowsAndPredominantFrequencyPerWindow) {
    const double rate = 100;
    const std::int64_t w = 100;
    std::vector<double> v = sines(300, rate, {{7, 1.0}, {21, 0.4}});
    const std::vector<double> second = sines(200, rate, {{7, 0.2}, {21, 1.0}});
    v.insert(v.end(), second.begin(), second.end());
    v.resize(v.size() + 37, 0.0);  // a tail shorter than a window
    const FftSweep s = fft_sweep(v, w, rate);
    ASSERT_TRUE(s.error.empty()) << s.error;
    ASSERT_EQ(s.rows, 5);
    ASSERT_EQ(s.width, w);
    ASSERT_EQ(s.spectrum.size(), 500u);
    for (std::int64_t r = 0; r < 5; ++r) {
        const std::vector<double> window(v.begin() + r * w, v.begin() + (r + 1) * w);
        const std::vector<double> want = plain_dft_magnitudes(window);
        for (std::int64_t k = 0; k < w; ++k)
            EXPECT_NEAR(s.spectrum[static_cast<std::size_t>(r * w + k)], want[static_cast<std::size_t>(k <= w / 2 ? k : w - k)], 1e-8)
                << r << " " << k;
    }
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double want = i < 300 ? 7.0 : i < 500 ? 21.0 : 0.0;
        ASSERT_DOUBLE_EQ(s.frequency_hz[i], want) << i;
    }
}

TEST(FftSweep, BadRangesAreRefusedWithAMessage) {
    const std::vector<double> short_range(40, 1.0);
    std::vector<double> with_nan(200, 1.0);
    with_nan[77] = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> values;
        std::int64_t width;
        double rate;
        const char* says;
    } cases[] = {
        {{}, 64, 100, "empty"},
        {short_range, 64, 100, "fewer than the FFT width"},
        {with_nan, 64, 100, "not numbers"},
        {short_range, 16, 0, "sampling frequency"},
        {short_range, 1, 100, "at least 2"},
    };
    for (const Case& c : cases) {
        const FftSweep s = fft_sweep(c.values, c.width, c.rate);
        EXPECT_NE(s.error.find(c.says), std::string::npos) << s.error;
        EXPECT_TRUE(s.spectrum.empty());
        EXPECT_TRUE(s.frequency_hz.empty());
    }
}

TEST(FftHistogram, EveryValueOfTheRangeLandsInABinOrIsLeftOut) {
    // 0 .. 1000 in 10 bins of 100; the largest value belongs to the last bin.
    const std::vector<std::int32_t> v = {0, 99, 100, 550, 999, 1000, 1000};
    const FftHistogram h = fft_histogram(v, 10, nullptr);
    ASSERT_EQ(h.counts.size(), 10u);
    EXPECT_DOUBLE_EQ(h.width, 100.0);
    const std::vector<std::int32_t> want = {2, 1, 0, 0, 0, 1, 0, 0, 0, 3};
    EXPECT_EQ(h.counts, want);

    // A locked maximum below some values: those lie beyond the last bin and are not counted;
    // negative values lie before the first.
    const std::vector<std::int32_t> w = {-5, 10, 19, 20, 21, 5000};
    const double lock = 20;
    const FftHistogram l = fft_histogram(w, 4, &lock);
    const std::vector<std::int32_t> want_l = {0, 0, 1, 2};
    EXPECT_EQ(l.counts, want_l);

    // Bins limited to 1 .. 300; a zero width counts nothing.
    EXPECT_EQ(fft_histogram(v, 5000, nullptr).counts.size(), 300u);
    EXPECT_EQ(fft_histogram(v, -3, nullptr).counts.size(), 1u);
    const std::vector<std::int32_t> zeros(50, 0);
    EXPECT_TRUE(fft_histogram(zeros, 10, nullptr).counts.empty());
    EXPECT_TRUE(fft_histogram({}, 10, nullptr).counts.empty());
}

TEST(FftHistogram, PictureBarsStandInTheirBinsColumns) {
    FftHistogram h;
    h.counts = {0, 4, 0, 2, 0, 0};
    h.max = 6, h.width = 1;
    const int W = 300, H = 150;
    const std::vector<std::uint32_t> px = fft_histogram_picture(h, W, H);
    ASSERT_EQ(px.size(), static_cast<std::size_t>(W * H));
    auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * W + x)]; };
    // Bin k spans columns 50k .. 50k + 49.
    EXPECT_EQ(at(75, 0), 0xFFFFFFu);       // the fullest bar reaches the top
    EXPECT_EQ(at(75, H - 1), 0xFFFFFFu);
    EXPECT_EQ(at(175, H - 1), 0xFFFFFFu);  // half as high
    EXPECT_EQ(at(175, H / 2 - 2), 0u);
    EXPECT_EQ(at(175, H / 2 + 1), 0xFFFFFFu);
    for (int x : {0, 25, 49, 100, 149, 200, 299}) EXPECT_EQ(at(x, H - 1), 0u) << x;
}

TEST(FftBandIntegral, BandOverRowsAndRowsHeldToTheArray) {
    const std::int64_t width = 100;
    std::vector<double> a(3 * width);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<double>(i % 97) * 0.5 + 1;
    // A band from 10 to 12 over three rows integrates 3 values per row.
    const FftBandIntegral b = fft_band_integral(a, width, 10, 12, 0, 2);
    ASSERT_EQ(b.per_row.size(), 3u);
    double total = 0;
    for (int r = 0; r < 3; ++r) {
        const double want = a[r * 100 + 10] + a[r * 100 + 11] + a[r * 100 + 12];
        EXPECT_DOUBLE_EQ(b.per_row[static_cast<std::size_t>(r)], want);
        total += want;
    }
    EXPECT_DOUBLE_EQ(b.sum, total);
    // The row sliders and band sliders reach 1000: only the rows and bins the array holds count.
    const FftBandIntegral wide = fft_band_integral(a, width, 95, 1000, 1, 1000);
    ASSERT_EQ(wide.per_row.size(), 3u);
    double want = 0;
    for (int r = 1; r < 3; ++r)
        for (int k = 95; k < 100; ++k) want += a[static_cast<std::size_t>(r * 100 + k)];
    EXPECT_DOUBLE_EQ(wide.sum, want);
    EXPECT_TRUE(fft_band_integral({}, width, 0, 5, 0, 5).per_row.empty());
}

}  // namespace
}  // namespace vekt
