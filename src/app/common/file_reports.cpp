/*
 * Moves the number in the counter box on after an export and announces the written file through
 * the tray, if there is one.
 */
#include "app/common/file_reports.h"

#include <string>

#include "app/common/workbench.h"
#include "controls/control_names.h"
#include "controls/control_table.h"

namespace vekt {

void raise_export_counter(Workbench& wb) {
    // Text "7" becomes "8"; unparsable text becomes "51".
    const int counter = parse_int_or(wb.controls.text(ctl::split_counter), 50);
    wb.controls.set_text(ctl::split_counter, std::to_string(counter + 1));
}

void report_files_created(Workbench& wb, const std::string& path) {
    if (wb.platform.tray != nullptr) wb.platform.tray->show_file_balloon("VEKT", "File(s) created", 3000, path);
}

}  // namespace vekt
