#pragma once
// The pipeline's steps for logger files: the decode configuration of the load, the clock the
// file brings, and the decoding of one split (worker-safe).
#include "store/pipeline_hooks.h"

namespace vekt {

struct Workbench;
struct DecodeProgress;

void prepare_logger_decoding(Workbench& wb);
void decode_logger_file_split(Workbench& wb, DecodeProgress& progress);
ClockSource clock_source_of_layout(const Workbench& wb);

}  // namespace vekt
