#pragma once
// The sweep page's FFT histogram and manual zero crossings, the scrape page's range, width,
// "Generate" and band integral, and "Zero geese VeDBA".
namespace vekt {

struct Workbench;

// Builds the histogram of the sweep channel between the white lines and its picture.
void fft_hist_display_graphs(Workbench& wb);
// A click in the histogram's picture at column x: the frequency, period and count written there.
void fft_hist_point_at(Workbench& wb, int x);
// The scrape's band integral over the rows the sliders choose, into its box.
void fft_scrape_fft_integral(Workbench& wb);

void fft_scrape_range_set_Click(Workbench& wb);
void fft_scrape_width_set_Click(Workbench& wb);
void fft_scrape_generate_Click(Workbench& wb);
void manual_zero_crossing_button_Click(Workbench& wb);
void manual_zero_crossing_clear_button_Click(Workbench& wb);
void goose_zero_vedba_at_18s_set_Click(Workbench& wb);

}  // namespace vekt
