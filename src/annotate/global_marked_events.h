#pragma once
// The whole-file marked-events file (".gme"): every sample's marked-event value with the nine
// event labels. Binary, little-endian:
//     int32 N                 samples of the file
//     int32 L                 labels that follow (9)
//     L x (int32 n, n bytes)  label texts
//     N bytes                 one unsigned value per sample (0 = none)
// Older files carry no labels: their first int32 is 0 or below, the next int32 is N and the
// values follow it.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vekt {

inline constexpr int marked_event_label_count = 9;

// The labels a file gets when the caller has none: "ME-1" .. "ME-9".
std::array<std::string, marked_event_label_count> default_marked_event_labels();

// The bytes of a ".gme" file. Labels beyond nine are left out and missing ones take their
// default. Empty when the values do not fit a 32-bit count.
std::vector<std::uint8_t> encode_global_marked_events(std::span<const std::uint8_t> values,
                                                      std::span<const std::string> labels);

// Writes the file, made anew (whatever stood at `path`, a link included, is replaced, never
// written through: `path` is a temporary name). False with `error` set when it cannot be written.
bool write_global_marked_events(const std::string& path, std::span<const std::uint8_t> values,
                                std::span<const std::string> labels, std::string& error);

struct GlobalMarkedEventsFile {
    bool ok = false;
    std::string error;                // why the file was refused (names the problem)
    bool has_labels = false;
    std::vector<std::string> labels;  // as stored (any number the file holds)
    std::vector<std::uint8_t> values;
};

// Parses the bytes of a file. Every count is checked against the bytes left before anything is
// allocated; bytes after the values are ignored.
GlobalMarkedEventsFile decode_global_marked_events(std::span<const std::uint8_t> bytes);
GlobalMarkedEventsFile read_global_marked_events(const std::string& path);

// The companion listing (".csv", lines ended by CR LF): "Number of data points:," and
// `total_events`; "Marked Event labels"; nine lines "i,label,p %" with p the share of samples
// holding i in percent of `total_events` (single precision, six significant digits); "Marked
// events below"; then "n,value" for every sample, n counted from 1.
std::string marked_events_listing(std::span<const std::uint8_t> values, std::span<const std::string> labels,
                                  std::int64_t total_events);
// The same listing in parts, for a writer that goes a stretch of samples at a time: the lines up
// to "Marked events below", then the "n,value" lines of samples `from` .. `to` - 1 appended to `out`.
std::string marked_events_listing_head(std::span<const std::uint8_t> values, std::span<const std::string> labels,
                                       std::int64_t total_events);
void append_marked_events_lines(std::string& out, std::span<const std::uint8_t> values, std::size_t from, std::size_t to);

}  // namespace vekt
