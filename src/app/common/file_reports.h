#pragma once
// What every area that writes a file tells the user afterwards.
#include <string>

namespace vekt {

struct Workbench;

// Raises the export counter text by one (an unparsable counter counts as 50).
void raise_export_counter(Workbench& wb);
// The balloon "File(s) created" for 3000 ms.
void report_files_created(Workbench& wb, const std::string& path = {});

}  // namespace vekt
