#pragma once
// The rose plot's histogram file: the mean heading and r of the rose, one row per bin with its
// sector and its count, then the same for each marked-event group 1 .. 9. Comma separated, rows
// ended by CR LF, numbers in the C locale.
#include <array>
#include <cstdint>
#include <string>

#include "vis/rose_plot.h"

namespace vekt {

// base + "_rose_plot_" + counter + ".csv"
std::string rose_export_name(const std::string& base, const std::string& counter);

// The file's text for a rose and the largest merged bin of each group (the factor that turns a
// normalised bin back into its count).
std::string rose_export_text(const RoseResult& r, const std::array<std::int32_t, rose_groups>& hist_max);

}  // namespace vekt
