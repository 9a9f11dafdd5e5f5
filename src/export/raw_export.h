#pragma once
// Writing the loaded split's export range as a converted data file: "V" (or "G" when a fly-wire
// file is loaded) and "U" for undersampled exports.
#include <string>

#include "export/save.h"

namespace vekt {

struct Workbench;

SaveResult write_converted_export(Workbench& wb, const SaveInputs& in, const std::string& path,
                                  const std::string& file_name, bool undersampled, bool half_sample);

}  // namespace vekt
