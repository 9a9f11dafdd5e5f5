#pragma once
// The row-writing part of a text export. `save` prepares it on the window's thread (range, file
// name, columns, the overwrite question) and either runs it at once or, in a batch run under the
// window, hands it to a worker thread. While it runs it touches only the channel store (reads
// the rows, marks channel 46 on the samples written) and its own fields; everything it needs
// from controls and mirrors is copied in.
//
// The rows go to "<name>.part" first and the file takes its real name only once complete, so a
// failed or cancelled export never leaves a half-written file under the export's name.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "export/export_mirrors.h"
#include "export/save_inputs.h"

namespace vekt {

struct ChannelStore;

struct SaveJob {
    // Inputs.
    ChannelStore* store = nullptr;
    ExportMirrors mirrors;
    SaveInputs in;
    std::string path;       // final path of the file
    std::string file_name;  // as shown to the user
    bool write_header = true;
    bool extended = true;
    bool multisession = false;
    std::int64_t o = 0;  // whole-file number of the split's first sample
    std::int32_t counter = 0;
    std::string file_name_cell;
    std::int64_t lo = 0, hi = 0;  // samples lo .. hi - 1 of the split
    bool undersampled = false, half = false;
    std::int64_t undersampling_interval = 0;
    bool marked_only = false;  // marked or tagged samples only
    bool in_between = false;   // samples outside every bookmark only
    bool dr_run = false;       // skip samples without a dead-reckoned position
    bool streamed = false;     // one of the tables of a run over the whole file (`TableWriter::open`)

    // A converted data file instead of a text table: the header letter, the loaded file's name
    // (letter V), the samples written in order and the magnetometer offsets subtracted on the fly.
    bool converted = false;
    char letter = 'V';
    std::string source_name;
    std::vector<std::int32_t> sample_rows;
    double mag_offsets[3] = {0, 0, 0};  // counts; the fraction of a fitted offset is kept

    // Progress (0..100) and cancel, shared with the thread that waits for the job.
    std::atomic<int> percent{0};
    std::atomic<bool> cancel{false};
    // Called on the job's own thread with the percentage and fraction done; empty on a worker.
    std::function<void(int, double)> progress;

    // Results.
    std::int64_t rows = 0;
    bool failed = false;     // the file could not be created or written
    int error = 0;           // the system's error number of that failure (0: it gave none)
    bool cancelled = false;  // stopped by `cancel`; nothing was left behind
};

// Writes the table (or the converted file). True when the file is complete under its real name.
bool run_save_job(SaveJob& job);
// The converted-file body of `run_save_job`.
bool run_converted_job(SaveJob& job);

}  // namespace vekt
