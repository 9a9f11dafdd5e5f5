#pragma once
// The 3D histogram's file: the bins and the limits in use, then for every x bin a table of its
// cells, z across and y down. Comma separated, rows ended by CR LF, numbers in the C locale.
#include <string>

#include "vis/hist_3d.h"

namespace vekt {

// "3d_hist_" + base + "_data_" + counter + ".csv"
std::string hist3d_export_name(const std::string& base, const std::string& counter);

std::string hist3d_export_text(const Hist3dGrid& g);

}  // namespace vekt
