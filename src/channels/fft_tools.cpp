/*
 * Computes magnitude spectra of sample spans with FFTW and reduces spectra and channel values to
 * peaks, counts, sums and a picture. magnitude_spectrum and fft_sweep both work through
 * RealTransform, which owns the plan and its buffers; the sweep builds one and runs it window
 * after window. The histogram's result feeds the picture, and the band integral expects the
 * row-after-row layout that the sweep fills. The planner mutex is the one object shared between
 * calls. Unusable input gives an empty result or, from the sweep, an error text.
 */
#include "channels/fft_tools.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vekt {

namespace {

// FFTW's planner is not thread-safe; the transforms themselves are.
std::mutex& planner_mutex() {
    // A local static is built on first use, even when several threads arrive together.
    static std::mutex m;
    return m;
}

// One real-input transform of a fixed length, reused for every window of a sweep.
class RealTransform {
public:
    // A real input of length n needs n / 2 + 1 complex bins: 8 samples give bins 0 to 4. If an
    // allocation fails, plan_ stays null and ok() tells the caller not to run.
    explicit RealTransform(std::size_t n) : n_(n), in_(fftw_alloc_real(n)), out_(fftw_alloc_complex(n / 2 + 1)) {
        if (in_ == nullptr || out_ == nullptr) return;
        const std::lock_guard<std::mutex> lock(planner_mutex());
        // FFTW_ESTIMATE chooses a plan without timing trial transforms. The plan is tied to these
        // two buffers, which is why run copies its input into in_.
        plan_ = fftw_plan_dft_r2c_1d(static_cast<int>(n), in_, out_, FFTW_ESTIMATE);
    }
    ~RealTransform() {
        if (plan_ != nullptr) {
            // Destroying a plan touches planner state too, so it takes the same lock as creating
            // one.
            const std::lock_guard<std::mutex> lock(planner_mutex());
            fftw_destroy_plan(plan_);
        }
        fftw_free(in_);
        fftw_free(out_);
    }
    // A copy would destroy the same plan and free the same buffers a second time.
    RealTransform(const RealTransform&) = delete;
    RealTransform& operator=(const RealTransform&) = delete;

    bool ok() const { return plan_ != nullptr; }
    // Magnitudes of bins 0 .. n/2 into `mag`.
    void run(const double* values, double* mag) {
        // Reads n_ values and writes n_ / 2 + 1 magnitudes. The buffers are members, so one object
        // must not run on two threads at once.
        std::copy(values, values + n_, in_);
        fftw_execute(plan_);
        for (std::size_t k = 0; k <= n_ / 2; ++k) mag[k] = std::hypot(out_[k][0], out_[k][1]);
    }

private:
    std::size_t n_;
    double* in_;
    fftw_complex* out_;
    fftw_plan plan_ = nullptr;
};

}  // namespace

std::vector<double> magnitude_spectrum(std::span<const double> values) {
    if (values.empty()) return {};
    RealTransform t(values.size());
    if (!t.ok()) return {};
    std::vector<double> mag(values.size() / 2 + 1);
    t.run(values.data(), mag.data());
    return mag;
}

FftSweep fft_sweep(std::span<const double> values, std::int64_t length, double rate_hz) {
    FftSweep s;
    const auto n = static_cast<std::int64_t>(values.size());
    if (n == 0) {
        s.error = "The range is empty: set a range of samples first.";
        return s;
    }
    if (length < 2) {
        s.error = "The FFT width must be at least 2 samples.";
        return s;
    }
    if (n < length) {
        s.error = "The range holds " + std::to_string(n) + " samples, fewer than the FFT width of " +
                  std::to_string(length) + ".";
        return s;
    }
    // The negated comparison also refuses a NaN rate, for which rate_hz <= 0 would be false.
    if (!(rate_hz > 0) || !std::isfinite(rate_hz)) {
        s.error = "The sampling frequency of the file is not known.";
        return s;
    }
    // One NaN would spread through its window's spectrum, the peak search's comparisons would fail
    // and the window would report 0 Hz.
    for (double v : values) {
        if (!std::isfinite(v)) {
            s.error = "The range holds values that are not numbers.";
            return s;
        }
    }
    RealTransform t(static_cast<std::size_t>(length));
    if (!t.ok()) {
        s.error = "Unable to prepare an FFT of " + std::to_string(length) + " samples.";
        return s;
    }
    const auto w = static_cast<std::size_t>(length);
    s.width = length;
    // Whole windows only: 1000 samples at length 256 give 3 rows, and samples 768 to 999 keep
    // frequency 0.
    s.rows = n / length;
    s.spectrum.assign(static_cast<std::size_t>(s.rows) * w, 0.0);
    s.frequency_hz.assign(values.size(), 0.0);
    for (std::int64_t r = 0; r < s.rows; ++r) {
        double* row = s.spectrum.data() + static_cast<std::size_t>(r) * w;
        t.run(values.data() + static_cast<std::size_t>(r) * w, row);
        // The upper half mirrors the lower for real input: |X_(n-k)| = |X_k|.
        for (std::size_t k = w / 2 + 1; k < w; ++k) row[k] = row[w - k];
        // Bin 0 carries the window's mean and is left out, so a constant offset cannot win. The
        // strict comparison keeps the lowest bin on a tie, and an all-zero window stays at bin 0,
        // hence 0 Hz.
        std::size_t best = 0;
        double best_mag = 0;
        for (std::size_t k = 1; k <= w / 2; ++k)
            if (row[k] > best_mag) best_mag = row[k], best = k;
        // Bin k is k cycles per window: bin 8 at 100 Hz and length 200 is 4 Hz.
        const double f = static_cast<double>(best) * rate_hz / static_cast<double>(length);
        std::fill_n(s.frequency_hz.begin() + static_cast<std::ptrdiff_t>(r * length), length, f);
    }
    return s;
}

FftHistogram fft_histogram(std::span<const std::int32_t> values, int bins, const double* locked_max) {
    FftHistogram h;
    if (values.empty()) return h;
    // The bins start at 0 whatever the smallest value: frequencies are not negative.
    h.min = 0;
    h.max = locked_max != nullptr ? *locked_max : static_cast<double>(*std::max_element(values.begin(), values.end()));
    const int n = std::clamp(bins, 1, 300);
    if (!std::isfinite(h.max)) return h;
    h.width = (h.max - h.min) / n;
    // Stops a range whose maximum is 0 or negative before the division by the width; counts stays
    // empty, which the picture draws as plain black.
    if (!(h.width > 0)) return h;
    h.counts.assign(static_cast<std::size_t>(n), 0);
    for (std::int32_t v : values) {
        const double x = static_cast<double>(v);
        if (x < h.min || x > h.max) continue;
        // With a maximum of 100 and 10 bins the value 100 gives index 10, which the minimum pulls
        // back to the last bin, 9.
        const auto b = std::min<std::int64_t>(n - 1, static_cast<std::int64_t>((x - h.min) / h.width));
        ++h.counts[static_cast<std::size_t>(b)];
    }
    return h;
}

std::vector<std::uint32_t> fft_histogram_picture(const FftHistogram& h, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    std::vector<std::uint32_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0x000000);
    if (h.counts.empty()) return px;
    const std::int32_t top = *std::max_element(h.counts.begin(), h.counts.end());
    if (top <= 0) return px;
    const auto n = static_cast<std::int64_t>(h.counts.size());
    for (int x = 0; x < width; ++x) {
        // Scales columns to bins: with 4 bins and 10 columns, column 5 shows bin 2. With fewer
        // columns than bins, some bins are not drawn.
        const std::int64_t b = std::min<std::int64_t>(n - 1, static_cast<std::int64_t>(x) * n / width);
        const std::int32_t c = h.counts[static_cast<std::size_t>(b)];
        if (c <= 0) continue;
        // A non-empty bin gets at least one pixel: 1 count against a top of 1000 at height 100
        // would otherwise round down to 0. As c never exceeds top, the bar never exceeds the
        // height.
        const auto bar = static_cast<int>(std::max<std::int64_t>(1, static_cast<std::int64_t>(c) * height / top));
        for (int y = height - bar; y < height; ++y)
            px[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = 0xFFFFFF;
    }
    return px;
}

FftBandIntegral fft_band_integral(std::span<const double> spectrum, std::int64_t width, int band_first, int band_last,
                                  int first_row, int last_row) {
    FftBandIntegral out;
    if (width <= 0) return out;
    const std::int64_t rows = static_cast<std::int64_t>(spectrum.size()) / width;
    if (rows == 0) return out;
    // The ends may come in either order. A band wholly outside the row becomes its nearest edge
    // bin: 300 to 400 at width 256 sums bin 255 alone.
    const std::int64_t b0 = std::clamp<std::int64_t>(std::min(band_first, band_last), 0, width - 1);
    const std::int64_t b1 = std::clamp<std::int64_t>(std::max(band_first, band_last), 0, width - 1);
    out.per_row.assign(static_cast<std::size_t>(rows), 0.0);
    for (std::int64_t r = 0; r < rows; ++r) {
        double s = 0;
        for (std::int64_t k = b0; k <= b1; ++k) s += spectrum[static_cast<std::size_t>(r * width + k)];
        out.per_row[static_cast<std::size_t>(r)] = s;
    }
    // The row limits affect only the sum; per_row is already filled for all rows.
    const std::int64_t r0 = std::clamp<std::int64_t>(std::min(first_row, last_row), 0, rows - 1);
    const std::int64_t r1 = std::clamp<std::int64_t>(std::max(first_row, last_row), 0, rows - 1);
    for (std::int64_t r = r0; r <= r1; ++r) out.sum += out.per_row[static_cast<std::size_t>(r)];
    return out;
}

}  // namespace vekt
