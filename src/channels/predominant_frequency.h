#pragma once
// The frequency of the strongest periodic component of a run of samples, from its discrete
// Fourier transform.
#include <span>

namespace vekt {

// Frequency in Hz of the largest-magnitude bin k = 1 .. n/2 of the transform of `values` (the mean
// taken off first, so a constant offset never wins), sampled at `rate_hz`: k * rate_hz / n. The
// lowest such bin wins a tie. 0 when there are fewer than four values, the rate is not positive,
// a value is not finite, or the values are all equal.
double predominant_frequency_hz(std::span<const double> values, double rate_hz);

}  // namespace vekt
