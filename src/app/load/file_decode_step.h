#pragma once
// The pipeline's decoding step for every file kind: logger layouts go to their record and
// sector decoders, the other kinds (converted ".raw", `vekt` containers, column, comma and
// hexadecimal text, ".old") to the loader that fills a split at once.
namespace vekt {

struct Workbench;
struct DecodeJob;

// Set-up on the GUI thread before the first split: the logger decode configuration, and the
// question a "U" converted file asks (the worker may not ask it).
void prepare_file_decoding(Workbench& wb);

// Decodes the loaded split (0-based `split_loaded_tb_value`). Runs on the decoding worker:
// touches only the channel store and `progress`; a loader's messages are collected in
// `progress.messages` and a file that cannot be read sets `progress.failed`.
void decode_file_split(DecodeJob& job);

// On the GUI thread after a split is decoded: converted files carry a full clock, so
// "Set time and date for data set from data point at left-click white line" (`offset_set`) is
// enabled for them (".old" files disable it), and an undersampled "U" file whose magnetometer is
// not smoothed normalises its raw magnetometer ("Norm raw mag").
void settings_after_file_decode(Workbench& wb);

}  // namespace vekt
