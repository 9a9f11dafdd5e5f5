// GPS files: the first byte picks the kind the GPS dialog reads the file as (raw "GS", comma or
// environment); the rest is the file. A refused file leaves the table as it was. A table read is
// resampled to one fix per second (when that stays small) and "Save GPS"'s four files are written
// from the table as read and from the resampled one.
#include <cmath>
#include <span>
#include <string_view>

#include "export/gps_export.h"
#include "input/gps_filter.h"
#include "input/gps_fixes.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    if (size < 1) return 0;
    const int kind = data[0] % 3;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    GpsTable table;
    table.GPS_coords = -7;  // a mark that a refused file must leave alone
    const GpsReadReport r =
        kind == 0 ? read_gps_raw_file(bytes, table)
                  : read_gps_comma_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), kind == 2, table);
    if (!r.ok) {
        if (table.GPS_coords != -7 || r.message.empty()) __builtin_trap();
        return 0;
    }
    const auto n = static_cast<std::size_t>(table.GPS_coords);
    if (table.GPS_coords < 0 || table.gps_long_lat_height.size() < 6 * n || table.gps_accum_time.size() < n ||
        table.gps_time_diff.size() < n || table.gps_offset.size() < 2 * n)
        __builtin_trap();
    for (std::size_t i = 0; i < n; ++i) {
        const auto s = static_cast<std::int64_t>(i);
        if (!std::isfinite(table.longitude(s)) || !std::isfinite(table.latitude(s))) __builtin_trap();
        if (table.gps_accum_time[i] < 0 || table.gps_accum_time[i] >= 86400) __builtin_trap();
    }
    const auto write_all = [](const GpsTable& t) {
        if (t.kind == GpsFileKind::Raw && static_cast<std::int64_t>(t.gps_array.size()) != t.GPS_coords * gps_raw_record_bytes)
            __builtin_trap();
        const std::size_t bytes = gps_text_listing(t).size() + gps_comma_file(t).size() + gps_kml_track(t).size() +
                                  gps_raw_file(t, static_cast<std::int32_t>(t.GPS_coords)).size();
        if (bytes == 0) __builtin_trap();
    };
    write_all(table);
    // The resampled table's size, counted as the resampler counts it, kept small for the fuzzer.
    std::int64_t resampled = table.GPS_coords > 0 ? 1 : 0;
    for (std::int64_t i = 0; i + 1 < table.GPS_coords; ++i) {
        const std::int64_t s = gps_seconds_between(table, i);
        resampled += s > 0 && s < 3600 ? s : 1;
    }
    if (resampled > 20000) return 0;
    const GpsTable again = resample_gps_table(table);
    if (again.kind != table.kind || again.GPS_coords != resampled) __builtin_trap();
    write_all(again);
    return 0;
}
