#pragma once
// Writing the loaded split's export range as a converted data file: "V" (or "G" when a fly-wire
// file is loaded) and "U" for undersampled exports.
#include <memory>
#include <string>

#include "app/export/save.h"

namespace vekt {

struct Workbench;

struct SaveJob;

// With `deferred` the body is not written here: the prepared job is handed back (Deferred) for a
// worker to run, and `finish_save_job` completes it.
SaveResult write_converted_export(Workbench& wb, const SaveInputs& in, const std::string& path,
                                  const std::string& file_name, bool undersampled, bool half_sample,
                                  std::unique_ptr<SaveJob>* deferred = nullptr);

}  // namespace vekt
