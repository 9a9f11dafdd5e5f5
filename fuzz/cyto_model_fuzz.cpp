// Cytometry reference files: any text reads without a fault into at most 31 finite numbers or a
// message naming the line, and the features of a curve holding them are formatted without a fault.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "channels/cytometry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ModelFileValues r = parse_model_values(text);
    if (r.values.size() > static_cast<std::size_t>(cyto_curve_values)) __builtin_trap();
    if (!r.error.empty() && (!r.values.empty() || r.error.rfind("line ", 0) != 0)) __builtin_trap();
    for (double v : r.values)
        if (!std::isfinite(v)) __builtin_trap();
    // The values as the first dip-peak-dip curve and the first single dip.
    std::vector<double> curves(static_cast<std::size_t>(cyto_curves * cyto_curve_values), 0.0);
    for (std::size_t j = 0; j < r.values.size(); ++j) {
        curves[j] = r.values[j];
        curves[static_cast<std::size_t>(cyto_first_single_curve * cyto_curve_values) + j] = r.values[j];
    }
    const ModelFeatures f = model_features(curves);
    if (f.values.size() != static_cast<std::size_t>(cyto_curves * cyto_features)) __builtin_trap();
    const std::string csv = model_features_csv(f);
    if (csv.empty()) __builtin_trap();
    return 0;
}
