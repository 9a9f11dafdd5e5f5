/*
 * Keeps the 2D colour scheme and the three slider values of the selected role in step, and moves
 * the scheme to and from CSV files. Choosing a role, loading and resetting copy from the scheme to
 * the sliders, while a slider move copies the other way; both ask for a redraw. Saving builds a
 * path from text boxes, writes the file and then steps the export counter. The timing histograms
 * at the end are separate and just store their results in the same colours2d state.
 */
#include "app/view/colour_scheme_actions.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "app/common/file_reports.h"
#include "app/common/workbench.h"
#include "platform/fresh_file.h"
#include "platform/paths.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// A scheme file is one line of 339 small integers; anything much larger is not one.
constexpr std::uintmax_t largest_scheme_file = 64 * 1024;

// Copies the selected role's colour from the scheme into the slider values. Callers that replace
// scheme contents must run it afterwards, or the sliders keep the old colour and the next slider
// move writes it back.
void show_selected_role(Workbench& wb) {
    Colours2dState& c = wb.colours2d;
    Rgb8 col = c.scheme.role(c.colourscheme_2d_val);
    c.colourscheme_2d_red_val = col.red;
    c.colourscheme_2d_green_val = col.green;
    c.colourscheme_2d_blue_val = col.blue;
    ++wb.requests.redraw_screen;
    wb.requests.opengl_state_change = true;
}

}  // namespace

void colourscheme_select_role(Workbench& wb, int role) {
    // An out-of-range role becomes the nearest valid one, so -1 selects role 0.
    wb.colours2d.colourscheme_2d_val = std::clamp(role, 0, colourscheme_2d_named_roles - 1);
    show_selected_role(wb);
}

void colourscheme_set_sliders(Workbench& wb, int red, int green, int blue) {
    Colours2dState& c = wb.colours2d;
    c.colourscheme_2d_red_val = std::clamp(red, 0, 255);
    c.colourscheme_2d_green_val = std::clamp(green, 0, 255);
    c.colourscheme_2d_blue_val = std::clamp(blue, 0, 255);
    // Uses the clamped values, so a red of 300 is stored as 255. The role written is the one last
    // selected.
    c.scheme.set_role(c.colourscheme_2d_val,
                      Rgb8{c.colourscheme_2d_red_val, c.colourscheme_2d_green_val, c.colourscheme_2d_blue_val});
    ++wb.requests.redraw_screen;
    wb.requests.opengl_state_change = true;
}

std::string colourscheme_file_path(const std::string& folder, const std::string& split_filename,
                                   const std::string& split_counter) {
    // Separators and null characters in the split name become underscores: split "a/b" with
    // counter "3" gives colourscheme_2Dgraph_a_b_data_3.csv.
    std::string part = split_filename;
    for (char& ch : part)
        if (ch == '/' || ch == '\\' || ch == '\0') ch = '_';
    // An empty folder box means the current directory.
    std::filesystem::path p(folder.empty() ? std::string(".") : folder);
    p /= "colourscheme_2Dgraph_" + part + "_data_" + split_counter + ".csv";
    return p.string();
}

bool colour_scheme_save_to(Workbench& wb, const std::string& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        Answer a = wb.prompts().ask_yes_no("Overwrite existing frequency file? (" + path + ", csv)", "Overwrite?",
                                           MessageIcon::Question);
        // Any answer other than Yes counts as a refusal, and the existing file is left alone.
        if (a != Answer::Yes) return false;
    }
    // Written beside the target and renamed into place, so a failed write leaves any old file whole.
    if (replace_file_contents(path, colourscheme_to_csv(wb.colours2d.scheme)) != 0) {
        wb.prompts().message("Unable to write the colour scheme file " + path, "Save colour scheme",
                             MessageIcon::Error);
        return false;
    }
    // The tray is optional; without one the save still succeeds, just with no balloon.
    if (wb.platform.tray != nullptr) wb.platform.tray->show_balloon("VEKT", "File(s) created", 3000);
    return true;
}

std::string colour_scheme_save_Click(Workbench& wb) {
    const std::string folder = wb.controls.text(ctl::textBox3);
    const std::string split = wb.controls.text(ctl::split_filename);
    const std::string counter = wb.controls.text(ctl::split_counter);
    // The path is fixed before the counter is stepped, so the returned text names the file
    // actually written.
    const std::string path = colourscheme_file_path(folder, split, counter);

    // A refused or failed save returns before the counter moves, so the next try uses the same
    // name.
    if (!colour_scheme_save_to(wb, path)) return {};
    raise_export_counter(wb);
    return path;
}

bool colour_scheme_load_file(Workbench& wb, const std::string& path) {
    const char* caption = "Load colour scheme";
    std::error_code ec;
    // Asking for the size first also catches a missing file, through the error code and not an
    // exception.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        wb.prompts().message("Unable to open file " + path, caption, MessageIcon::Error);
        return false;
    }
    // Checked before the buffer is allocated, so a huge file costs no memory.
    if (size > largest_scheme_file) {
        wb.prompts().message("This is not a colour scheme file (too large): " + path, caption, MessageIcon::Error);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    // The read asks for exactly the size measured above, so a file that has shrunk since then
    // fails here.
    if (!in.read(text.data(), static_cast<std::streamsize>(size))) {
        wb.prompts().message("Unable to read file " + path, caption, MessageIcon::Error);
        return false;
    }
    // The values go straight into the live scheme, so a partly readable file can change some
    // colours and still return false. The sliders are therefore refreshed before the count is
    // checked.
    SchemeLoadResult r = colourscheme_from_csv(wb.colours2d.scheme, text);
    show_selected_role(wb);
    if (r.fields_read == colourscheme_2d_values) return true;
    std::string msg = "The colour scheme file holds " + std::to_string(r.fields_read) + " of the " +
                      std::to_string(colourscheme_2d_values) + " colour values";
    if (r.fields_bad > 0)
        msg += " (" + std::to_string(r.fields_bad) + " entries were not whole numbers from 0 to 255)";
    msg += "; the other colours were left as they were.";
    wb.prompts().message(msg, caption, MessageIcon::Warning);
    return false;
}

void colour_scheme_load_Click(Workbench& wb) {
    if (wb.platform.files == nullptr) return;
    FileChoice c = wb.platform.files->open_file("Load colour scheme",
                                                {"Colourscheme 2d Graph csv files CSV files (*.csv)"},
                                                paths::home_folder());
    if (!c.accepted) return;
    // The result can be ignored because the loader has already told the user about a failure.
    colour_scheme_load_file(wb, c.path);
}

void colour_scheme_reset_defaults_Click(Workbench& wb) {
    reset_colourscheme_to_defaults(wb.colours2d.scheme);
    show_selected_role(wb);
}

void full_file_timing_hist(Workbench& wb, std::span<const std::uint8_t> seconds) {
    // Passes on to the overload that takes the samples first and fills the whole-file histogram.
    full_file_timing_hist(seconds, wb.colours2d.whole_file);
}

void generate_seconds_hist(Workbench& wb, std::int64_t first, std::int64_t last) {
    const ChannelStore& st = wb.store;
    // Channel 10 is the eleventh, so the store must hold at least 11 values per event: 1000 events
    // need 11000. With less, or with no events, the histogram is emptied so that no old result
    // stays on show. The 64-bit product cannot overflow.
    if (st.target_events <= 0 ||
        static_cast<std::int64_t>(st.graph_data.size()) < 11 * static_cast<std::int64_t>(st.target_events)) {
        wb.colours2d.seconds = SecondsHist{};
        return;
    }
    wb.colours2d.seconds = seconds_histogram(st.channel_span(10), first, last);
}

}  // namespace vekt
