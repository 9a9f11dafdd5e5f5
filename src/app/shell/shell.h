#pragma once
// Window chrome that does not need a window: close request, hide and reveal, transparency, line
// thickness, the working folder, page switching, full view and the timers' intervals. The Qt
// window applies the resulting ShellState after every handler.
#include <functional>
#include <string>
#include <vector>

namespace vekt {

struct Workbench;

inline constexpr const char* tray_balloon_title = "------------------";
inline constexpr const char* tray_restore_text = "Double click the system tray icon to restore main control panel";
inline constexpr const char* no_tray_text =
    "This desktop has no system tray to restore the window from, so the window stays open.";
inline constexpr const char* missing_files_text =
    "Please copy across all VEKT files to the folder, or uninstall and reinstall VEKT";

void close_program_button_Click(Workbench& wb);
void close_program_button_function(Workbench& wb);
void form_transparency_TextChanged(Workbench& wb);
void line_thickness_tb_TextChanged(Workbench& wb);
void shrink_form_Click(Workbench& wb);
void notifyIcon1_MouseDoubleClick(Workbench& wb);
void reveal_form_Click(Workbench& wb);
void reset_load_file_button_Click(Workbench& wb);
void stay_on_top_changed(Workbench& wb);

// Window limits when a load starts: up to 8000 x 8000, at least and at first 1150 x 247.
void start_load_window_geometry(Workbench& wb);

// Working folder: the handlers of both "Set" buttons.
void set_working_directory_button_Click(Workbench& wb);
void set_working_dir_button_Click(Workbench& wb);

// What the working-folder step needs to know of the chosen file; the file-selection code fills it.
struct WorkingDirectoryContext {
    bool vic = false;           // motion-capture file selected
    bool GPS_recovery = false;
    bool finger_acc = false;    // hex-text
    bool col_file = false;
    bool acc_pressure = false;  // comma accelerometer-pressure
    bool cat_file = false;      // KSA
    bool cap_file = false;
    bool raw = false;           // converted ".raw"
    bool old_issue = false;
    bool cyto = false;
    bool csv = false;           // comma text
    bool first_split_loaded = false;
    long long file_a_events = 0, file_b_events = 0;
    bool merge_multi = false;
};
// The context the window's handlers use; set by the file-selection code when it has its flags.
extern std::function<WorkingDirectoryContext(const Workbench&)> working_directory_context;
void set_working_directory_actual(Workbench& wb, const WorkingDirectoryContext& ctx);

// Start pages ("Load a data file", "Merge .raw files", "Convert CSV Tab files", "Merge CSV Tab
// files", "Merge ML Ethograms") and the Input/Output pages.
const std::vector<std::string>& start_pages();
const std::vector<std::string>& input_output_pages();
void tabControl14_SelectedIndexChanged(Workbench& wb, int index);
void tabControl2_SelectedIndexChanged(Workbench& wb, int index);
void return_to_main_app(Workbench& wb);  // button37_Click ... button40_Click

// Full view: the view cover fills the window. Leaving restores exactly the sizes before entering.
void enter_full_view(Workbench& wb);
void leave_full_view(Workbench& wb);

// Render interval from the box `opengl_polling_interval`: 5..1000 ms, anything else 50.
int render_interval_ms(const std::string& text);

// Help pictures. `load` returns false for a picture it cannot read; each one missing shows the
// message once and the window opens without it (the program keeps running).
struct HelpPage {
    std::string title;
    int client_width, client_height;
    std::vector<std::string> pictures;
};
const HelpPage& expression_builder_help();  // Form3
const HelpPage& bookmark_help();            // Form4
// "Help" on the behaviour-builder page: drops keep-on-top and asks the window for the help page.
void button2_Click(Workbench& wb);
// Bookmark help, opened by the bookmark page's "Help".
void bookmark_help_Click(Workbench& wb);
// Returns how many pictures loaded.
int load_help_pictures(Workbench& wb, const HelpPage& page, const std::function<bool(const std::string&)>& load);

}  // namespace vekt
