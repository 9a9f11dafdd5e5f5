#pragma once
// "Save settings" / "Load settings": every control's state in a ".con" file, restored by control
// name. A restored file never switches a link (pipe or TCP) on by itself: the links it asks for
// are listed and the user is asked first.
#include <string>
#include <vector>

namespace vekt {

struct Workbench;

void save_settings_button_Click(Workbench& wb);
void load_settings_button_Click(Workbench& wb);

// Restores the settings file at `path`; false (nothing changed) with a message when it cannot be
// read or is not a settings file.
bool load_control_settings_file(Workbench& wb, const std::string& path);

// After a load: the list choices of a restored settings file that waited for their lists; those
// whose lists are still too short are reported and dropped.
void apply_deferred_settings_after_load(Workbench& wb);

// The check boxes that open a pipe or TCP link at the next load.
const std::vector<std::string>& link_switch_names();

}  // namespace vekt
