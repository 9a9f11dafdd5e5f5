#pragma once
// The FFT tools of the sweep and scrape pages: the spectrum of a span, the sweep that turns a
// channel range into spectrum rows and a per-sample predominant frequency, the histogram of the
// sweep channel and the band integral over the rows. Plain values only; the window side reads
// the store and the controls.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vekt {

// |X_k| of the real DFT of `values`, k = 0 .. n/2 (n/2 + 1 values, no mean removed, no scaling):
// the magnitudes of the bins a real-input FFT of length n gives. Empty for an empty span.
std::vector<double> magnitude_spectrum(std::span<const double> values);

// Spectrum rows of consecutive windows of `length` samples and, per sample, the predominant
// frequency of its window.
struct FftSweep {
    std::string error;                 // empty when the sweep ran
    std::int64_t width = 0;            // values per row: the window length
    std::int64_t rows = 0;             // whole windows in the range
    std::vector<double> spectrum;      // rows x width: |X_k| for k = 0 .. width - 1
    std::vector<double> frequency_hz;  // one per sample of the range; 0 after the last whole window
};

// Windows start at 0, length, 2 length ...; a window's predominant frequency is the bin k in
// 1 .. length/2 with the largest magnitude, times rate_hz / length. Refuses an empty range, a
// range shorter than `length`, a length below 2, an unknown rate and values that are not numbers.
FftSweep fft_sweep(std::span<const double> values, std::int64_t length, double rate_hz);

// Counts of the sweep channel's stored values in equal bins from 0 up to the maximum.
struct FftHistogram {
    std::vector<std::int32_t> counts;  // one per bin; empty when there is nothing to count
    double min = 0, max = 0, width = 0;
};

// Bins `bins` (limited to 1 .. 300) over [0, max]: max is the largest value of the range, or
// `locked_max` when it is set. A value equal to the maximum counts in the last bin; values
// below 0 or above the maximum lie outside every bin and are not counted.
FftHistogram fft_histogram(std::span<const std::int32_t> values, int bins, const double* locked_max);

// The histogram as a picture of width x height 0xRRGGBB pixels, row 0 on top: black, with each
// bin's bar in white from the bottom up, the fullest bin reaching the top.
std::vector<std::uint32_t> fft_histogram_picture(const FftHistogram& h, int width, int height);

// The band integral of the scrape rows.
struct FftBandIntegral {
    std::vector<double> per_row;  // sum over the band, one per row the array holds
    double sum = 0;               // over rows first_row .. last_row
};

// Row r sums spectrum[r * width + k] for k = band_first .. band_last (both ends included, held
// within the row); the sum adds rows first_row .. last_row (held within the rows the array has).
FftBandIntegral fft_band_integral(std::span<const double> spectrum, std::int64_t width, int band_first, int band_last,
                                  int first_row, int last_row);

}  // namespace vekt
