/*
 * Finds the strongest varying component in evenly spaced samples: the mean is taken off, a real
 * FFT gives the spectrum, and the bin with the most power is turned into hertz. A result of 0
 * means no answer, whether from short or non-finite input, a failed allocation or a flat signal.
 */
#include "channels/predominant_frequency.h"

#include <fftw3.h>

#include <cmath>
#include <mutex>
#include <vector>

namespace vekt {

namespace {
// FFTW's planner is not thread-safe; the transforms themselves are.
std::mutex& planner_mutex() {
    static std::mutex m;
    return m;
}
}  // namespace

double predominant_frequency_hz(std::span<const double> values, double rate_hz) {
    const std::size_t n = values.size();
    if (n < 4 || !(rate_hz > 0) || !std::isfinite(rate_hz)) return 0.0;
    double mean = 0;
    for (double v : values) {
        if (!std::isfinite(v)) return 0.0;
        mean += v;
    }
    mean /= static_cast<double>(n);

    double* in = fftw_alloc_real(n);
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    if (in == nullptr || out == nullptr) {
        fftw_free(in);
        fftw_free(out);
        return 0.0;
    }
    fftw_plan plan;
    {
        const std::lock_guard<std::mutex> lock(planner_mutex());
        plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE);
    }
    for (std::size_t i = 0; i < n; ++i) in[i] = values[i] - mean;
    double best = 0;
    std::size_t best_k = 0;
    if (plan != nullptr) {
        fftw_execute(plan);
        // Bin 0 holds the constant part, so the search starts at 1; the strict comparison keeps
        // the lower bin on a tie.
        for (std::size_t k = 1; k <= n / 2; ++k) {
            const double p = out[k][0] * out[k][0] + out[k][1] * out[k][1];
            if (p > best) best = p, best_k = k;
        }
        const std::lock_guard<std::mutex> lock(planner_mutex());
        fftw_destroy_plan(plan);
    }
    fftw_free(in);
    fftw_free(out);
    // Equal values leave only rounding noise: no component stands out.
    if (best_k == 0 || best <= 1e-24 * static_cast<double>(n) * static_cast<double>(n)) return 0.0;
    // Bins lie rate_hz / n apart: with 100 samples at 50 Hz, bin 8 gives 4 Hz.
    return static_cast<double>(best_k) * rate_hz / static_cast<double>(n);
}

}  // namespace vekt
