#pragma once
// The resolution template "resolution.ini" in the settings folder: five lines of one decimal
// integer each, in this order: view width, view height, maximum main-window width, maximum
// main-window height, console flag (1 or 0).
#include <array>
#include <optional>
#include <string>

namespace vekt {

struct Workbench;

inline constexpr const char* resolution_template_name = "resolution.ini";

// The five values of a template text; missing or unreadable values are 0.
std::array<int, 5> parse_resolution_template(const std::string& text);
std::string format_resolution_template(const std::array<int, 5>& values);

// Reads the template from the settings folder into the four size boxes (view size clamped to the
// screen limits) and the hidden "Console" box. A missing file changes no size box.
void check_for_resolution_file(Workbench& wb);

// "Store as default resolution": writes the four boxes and the console flag.
void save_resolution_template_button_Click(Workbench& wb);

}  // namespace vekt
