#pragma once
// The "Vicon" page: a motion-capture recording beside the logger file, its frame window, the
// synchronisation points and ratio, and the trace picture of one marker.
#include <string>

namespace vekt {

struct Workbench;

// Reads the recording chosen in the data-file dialog. A file that holds no frames leaves the
// page as it was; the reason is returned (empty when the recording loaded).
std::string load_motion_capture_file(Workbench& wb, const std::string& path);
// "Trace": the chosen marker's X, Y, Z over the frame window into the picture "vicon", with the
// logger's static acceleration over the matching samples when "Link datasets" is ticked.
void display_vicon_trace(Workbench& wb);

void vicon_qm_start_set_Click(Workbench& wb);
void vicon_qm_stop_set_Click(Workbench& wb);
void vicon_vicon_start_set_Click(Workbench& wb);
void vicon_vicon_stop_set_Click(Workbench& wb);

}  // namespace vekt
