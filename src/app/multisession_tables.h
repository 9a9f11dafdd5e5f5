#pragma once
// The two multisession tables: the header table (one summary row per export) and the master
// table (every exported sample of every export), appended by `save` while a multisession runs.
// Both stay open from "Initialise multi file" to "Stop multisession"; each keeps its own number
// state across exports.
#include <cstdint>
#include <string>

namespace vekt {

struct Workbench;
struct SaveInputs;
struct ChannelStore;

// Title lines, each title followed by a tab (the line end is the caller's).
std::string multisession_header_titles(Workbench& wb);
std::string multisession_master_titles(Workbench& wb);

// Appends the header row and the master rows of the export that just ran (samples
// `min_value` .. `max_value` - 1 of the loaded split). `file_name` is the exported file's name
// without its folder. Raises `multi_counter` by the samples taken for the master table.
void append_multisession_rows(Workbench& wb, const SaveInputs& in, const std::string& file_name);

// Population variance of channel c / k over samples a..b (inclusive); 0 for an empty range.
double channel_population_variance(const ChannelStore& st, int c, std::int64_t a, std::int64_t b, double k);

}  // namespace vekt
