// Centroid files (".csv") as a user loads them: "Load centroids" with the file chosen, then every
// stored centroid picked in "Stored centroids"; its X, Y and Z boxes must show numbers.
#include <charconv>
#include <cmath>

#include "fuzz_support.h"
#include "app/common/workbench.h"
#include "channels/mag_calibration.h"

namespace {

bool shows_a_number(const std::string& text) {
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    const std::string path = fuzz::write_input("centroids.csv", data, size);
    vekt::testing::TestBench b;
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, path, 0});
    wb.controls.table().at("load_centroids").on_click(wb);
    const std::size_t n = wb.magcal.centroids.size();
    if (n > max_centroids) __builtin_trap();
    // A refused file says why and stores nothing.
    if (n == 0 && b.fakes.prompts.shown.empty() && size > 0 && parse_centroid_csv(std::string(data, data + size)).error.size() > 0)
        __builtin_trap();
    if (wb.controls.state("centroid_combo").items.size() != n) __builtin_trap();
    const ControlDef& combo = wb.controls.table().at("centroid_combo");
    for (std::size_t k = 0; k < n; ++k) {
        wb.controls.set_selected("centroid_combo", static_cast<int>(k));
        combo.on_change(wb);
        for (const char* box : {"centroid_x_tb", "centroid_y_tb", "centroid_z_tb"})
            if (!shows_a_number(wb.controls.text(box))) __builtin_trap();
    }
    return 0;
}
