#pragma once
// The two multisession tables: the header table (one summary row per export) and the master
// table (every exported sample of every export), appended by `save` while a multisession runs.
// Both stay open from "Initialise multi file" to "Stop multisession"; each keeps its own number
// state across exports.
#include <cstdint>
#include <fstream>
#include <string>

#include "export/table_writer.h"
#include "export/text_table.h"

namespace vekt {

struct Workbench;
struct SaveInputs;
struct ChannelStore;
class TextTable;

// The master table's set-up for an export of this session: its stores, the extended layout when
// ticked and the file-name cell.
TextTableSetup multisession_master_setup(const Workbench& wb, const SaveInputs& in);

// A table's writer on a stream kept open across exports, in the table's own number state, which
// it takes on opening and hands back on closing.
class StreamTableWriter {
public:
    StreamTableWriter(std::ostream& f, bool& fixed, int& precision);
    ~StreamTableWriter();
    StreamTableWriter(const StreamTableWriter&) = delete;
    StreamTableWriter& operator=(const StreamTableWriter&) = delete;
    TableWriter w;

private:
    bool& fixed_;
    int& precision_;
};

// Master-table rows of split samples lo .. hi - 1 after the sample selection (the undersampled
// box, the marked-only filter) through `table` into `out`; no rows when `out` is null. Raises
// `multi_counter` by one for every sample taken, with a row or not. Returns the rows written.
std::int64_t append_master_rows(Workbench& wb, const SaveInputs& in, TextTable* table, TableWriter* out, std::int64_t lo,
                        std::int64_t hi);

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
