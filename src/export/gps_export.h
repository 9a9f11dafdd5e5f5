#pragma once
// The GPS exports: the text listing of raw-file records, the comma file, the GPS raw file (the
// format the raw reader takes) and a KML track of the fix table; the dead-reckoned track as KML
// and as a comma file. Pure writers producing the files' bytes; the glue asks and writes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "channels/dead_reckoning.h"
#include "input/gps_fixes.h"

namespace vekt {

struct GpsExportNames {
    std::string txt, csv, raw, kml;  // file names without the folder
};
// "GPS_" + name + "_data_" + counter + ".txt" / ".csv" / ".kml" and "GPS_" + name + "_raw_" + counter + ".raw".
GpsExportNames gps_export_names(const std::string& name, const std::string& counter);

std::string gps_text_listing(const GpsTable& table);  // header always, rows for raw-file fixes
// `fix_days`: the day (a day number) each fix lies on, for a raw-file table whose fixes carry a
// day counter only (the days the synchronisation placed them on); a dated table writes its own.
std::string gps_comma_file(const GpsTable& table, std::span<const std::int64_t> fix_days = {});
std::vector<std::uint8_t> gps_raw_file(const GpsTable& table, std::int32_t count);
std::string gps_kml_track(const GpsTable& table);

// A dead-reckoned track: one position per point (degrees, metres).
struct DrTrackView {
    std::span<const double> longitude, latitude, altitude;
};
// "dead_reckoned_" + name + "_data_" + counter + ".kml".
std::string dr_kml_name(const std::string& name, const std::string& counter);
// `every`: at most one coordinate line per `every` points (1 = all); `absolute`: altitudes in
// metres drawn at their height, else clamped to the ground.
std::string dr_kml_track(const DrTrackView& track, int every, bool absolute);
// A labelled point of the track: the placemark's name and the track point it stands on.
struct DrKmlLabel {
    std::string name;
    std::size_t point = 0;
};
// The same with one placemark per label after the start and end of the track, every altitude
// raised by `pseudo_altitude` metres (the slot's lift of the track above the ground in map tools).
std::string dr_kml_track(const DrTrackView& track, int every, bool absolute, std::span<const DrKmlLabel> labels,
                         double pseudo_altitude);
// The bookmark-category labels of a track: `categories` holds per split sample the category + 1
// of the bookmark there (0 outside bookmarks); each run of one non-zero value gives a label at its
// middle sample, on the first track point at or after it. `names[c]` names category c; runs of a
// category whose `shown[c]` is clear, and runs whose middle lies outside the track, give none.
std::vector<DrKmlLabel> dr_bookmark_labels(std::span<const std::int32_t> categories, std::span<const std::int64_t> track_samples,
                                           std::span<const std::string> names, std::span<const std::uint8_t> shown);
// "dead_reckoned_" + name + "_data_" + counter + ".csv": one line per point, "Longitude,Latitude,Altitude".
std::string dr_comma_name(const std::string& name, const std::string& counter);
std::string dr_comma_track(const DrTrackView& track);

// "dead_reckoning_bearing_range_correction_data_" + name + "_data_" + counter + ".csv".
std::string dr_correction_name(const std::string& name, const std::string& counter);
// The GPS corrections of a track: a count line, a header and one row per corrected segment with
// both bearings and lengths, the bearing and range corrections and the times and dates of the
// segment's fixes (left empty for a segment that starts at the track's start, not at a fix).
std::string dr_correction_table(std::span<const DrSegment> segments, const GpsTable& fixes);

// Number text in the C locale: `digits` significant digits, as a stream with that precision
// writes it.
std::string gps_number(double v, int digits);

// Writes `bytes` to `path` through a temporary file in the same folder renamed over it, so that a
// failed write leaves an existing file as it was. False with `error` set on failure.
bool write_file_replacing(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace vekt
