/*
 * Stores the window sizes and the console flag as a small text file and brings them back. Reading
 * goes from file to parse_resolution_template to the controls; saving takes the control texts
 * through format_resolution_template and replaces the file. Both directions rely on ini_newDir
 * being set beforehand and on the same order of the five values.
 */
#include "app/shell/resolution_template.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/common/workbench.h"
#include "controls/control_names.h"
#include "platform/fresh_file.h"

namespace vekt {

namespace {

std::string template_path(const Workbench& wb) {
    return (std::filesystem::path(wb.base.window.ini_newDir) / resolution_template_name).string();
}

}  // namespace

std::array<int, 5> parse_resolution_template(const std::string& text) {
    std::array<int, 5> v{};
    std::istringstream in(text);
    std::string line;
    // Stops at five values or at the end of the text. "1200\r\n800" gives 1200, 800, 0, 0, 0, and
    // lines after the fifth are ignored.
    for (std::size_t i = 0; i < v.size() && std::getline(in, line); ++i) {
        // The file is read in binary mode, so the carriage return written by
        // format_resolution_template is still there.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        v[i] = parse_int_or(line, 0);
    }
    return v;
}

std::string format_resolution_template(const std::array<int, 5>& values) {
    std::string out;
    for (int v : values) out += std::to_string(v) + "\r\n";
    return out;
}

void check_for_resolution_file(Workbench& wb) {
    trace(wb, "check_for_resolution_file");
    std::array<int, 5> v{};
    if (!wb.base.window.ini_newDir.empty()) {
        std::ifstream f(template_path(wb), std::ios::binary);
        if (f) {
            std::ostringstream ss;
            ss << f.rdbuf();
            v = parse_resolution_template(ss.str());
        }
    }
    auto set = [&wb](ControlId name, int value) {
        wb.controls.set_text(name, std::to_string(value));
    };
    // The first value decides for all four boxes: 0, as after a missing file, leaves them as they
    // were.
    if (v[0] > 0) {
        // The view is never larger than the screen allows, nor smaller than one pixel.
        const int width = std::clamp(v[0], 1, std::max(1, wb.shell.windows_max_horiz_res));
        // The inner max keeps the upper bound at 1 or more, since std::clamp is undefined when it
        // lies below the lower one. A stored 5000 with a limit of 990 becomes 990.
        const int height = std::clamp(v[1], 1, std::max(1, wb.shell.windows_max_vert_res));
        set(ctl::width_textbox, width);
        set(ctl::height_textbox, height);
        set(ctl::main_form_max_width_tb, v[2]);
        set(ctl::main_form_max_height_tb, v[3]);
    }
    // Runs without a template too, and then clears the box.
    wb.controls.set_checked(ctl::debug_console, v[4] > 0);
}

void save_resolution_template_button_Click(Workbench& wb) {
    trace(wb, "save_resolution_template_button_Click");
    auto box = [&wb](ControlId name) {
        return parse_int_or(wb.controls.text(name), 0);
    };
    const std::array<int, 5> v = {box(ctl::width_textbox), box(ctl::height_textbox), box(ctl::main_form_max_width_tb),
                                  box(ctl::main_form_max_height_tb),
                                  wb.controls.checked(ctl::debug_console) ? 1 : 0};
    std::error_code ec;
    // A failure here is not reported by itself; it shows up when the write below fails.
    std::filesystem::create_directories(wb.base.window.ini_newDir, ec);
    const std::string path = template_path(wb);
    // Replace the old template only once the new one is complete.
    if (replace_file_contents(path, format_resolution_template(v), ".tmp") != 0) {
        wb.prompts().message("Unable to write the resolution template " + path, "", MessageIcon::Warning);
    }
}

}  // namespace vekt
