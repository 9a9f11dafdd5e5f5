/*
 * Saves the state of the window's controls to a ".con" file and restores it. A load reads and
 * parses the whole file before any control changes, applies it with the link switches held back,
 * and asks about those links last. Choices that cannot be applied yet wait in
 * wb.shell.deferred_settings, which saving also reads. The step after a data load tries them once
 * more and empties the list.
 */
#include "app/shell/settings_file_actions.h"

#include <algorithm>
#include <filesystem>

#include "app/common/control_areas.h"
#include "app/common/page_names.h"
#include "app/common/workbench.h"
#include "app/rules/rules_files.h"
#include "controls/control_names.h"
#include "controls/control_settings_file.h"
#include "platform/paths.h"

namespace vekt {

namespace {

constexpr const char* filter = "Control settings (*.con)";
// Far above what the window's controls write.
constexpr std::size_t settings_file_limit = 64u << 20;

// Joins at most 20 names so a message box stays readable: 23 names give the first 20 and then "
// and 3 more". An empty list gives an empty string.
std::string name_list(const std::vector<std::string>& names) {
    std::string out;
    const std::size_t shown = std::min<std::size_t>(names.size(), 20);
    for (std::size_t k = 0; k < shown; ++k) out += (k ? ", " : "") + names[k];
    if (names.size() > shown) out += " and " + std::to_string(names.size() - shown) + " more";
    return out;
}

}  // namespace

// Only the names listed here are held back during a load. A new check box that opens a link must
// be added, or a settings file could switch it on without a question.
const std::vector<std::string>& link_switch_names() {
    static const std::vector<std::string> names = {"vekt_primary_server", "vekt_client", "start_network_marked_events_cb"};
    return names;
}

void save_settings_button_Click(Workbench& wb) {
    if (wb.platform.files == nullptr) return;
    const FileChoice c = wb.platform.files->save_file("Save settings", {filter}, paths::home_folder());
    if (!c.accepted) return;
    std::filesystem::path p(c.path);
    // The ending is added, not swapped: "setup" becomes "setup.con" and "setup.txt" becomes
    // "setup.txt.con".
    if (p.extension() != ".con") p += ".con";
    std::string error;
    if (!write_whole_file(p.string(), write_control_settings(collect_control_settings(wb.controls, wb.shell.deferred_settings)),
                          error))
        wb.prompts().message("The settings were not saved: " + error);
}

bool load_control_settings_file(Workbench& wb, const std::string& path) {
    std::string text, error;
    if (!read_whole_file(path, settings_file_limit, text, error)) {
        wb.prompts().message("The settings were not loaded: " + error);
        return false;
    }
    const ControlSettingsRead r = read_control_settings(text);
    if (!r.settings) {
        wb.prompts().message("The settings were not loaded: " + path + ": " + r.error + ".");
        return false;
    }
    // Links the file would switch on are held back and asked about.
    std::vector<std::string> asked;
    for (const ControlSetting& s : *r.settings) {
        const auto& links = link_switch_names();
        // A link the file wants off (value 0) needs no question and is applied like the rest.
        // Names not in the table are not asked about, since there is nothing to switch.
        if (s.kind == 'C' && s.value == 1 && std::find(links.begin(), links.end(), s.name) != links.end() &&
            wb.controls.table().index_of(s.name) >= 0)
            asked.push_back(s.name);
    }
    ControlSettingsApplied a = apply_control_settings(wb.controls, *r.settings, asked);
    // A restored text box whose typing keeps a setting (the rate box) reacts as if typed.
    for (const ControlSetting& s : *r.settings) {
        // This is a second pass because a handler may read other controls, which must all have
        // their restored values by then.
        const int k = wb.controls.table().index_of(s.name);
        if (s.kind != 'T' || k < 0) continue;
        const ControlDef& d = wb.controls.table().rows()[static_cast<std::size_t>(k)];
        if (d.kind == ControlKind::TextBox && control_kept_in_settings(d) && d.on_change) d.on_change(wb);
    }
    // What this file sets replaces what an earlier file left waiting.
    std::vector<ControlSetting>& waiting = wb.shell.deferred_settings;
    // Must run before the new entries are appended, or it would erase those too, as their names
    // come from this same file. Without it an older value for the same name could be applied
    // later.
    std::erase_if(waiting, [&](const ControlSetting& w) {
        return std::any_of(r.settings->begin(), r.settings->end(), [&](const ControlSetting& s) { return s.name == w.name; });
    });
    for (ControlSetting& d : a.deferred) waiting.push_back(std::move(d));
    if (!asked.empty() &&
        wb.prompts().ask_yes_no("The settings file asks to switch on these links: " + name_list(asked) +
                                    ". Switch them on? (No leaves them as they are.)",
                                "Links in the settings file") == Answer::Yes) {
        for (const std::string& n : asked) wb.controls.set_checked(n, true);
    }
    std::string report;
    if (!a.unknown.empty())
        report += "The settings file names controls this window does not have (left out): " + name_list(a.unknown) + ".";
    if (!a.refused.empty())
        report += std::string(report.empty() ? "" : "\n") + "Not restored: " + name_list(a.refused) + ".";
    if (!report.empty()) wb.prompts().message(report);
    wb.requests.opengl_state_change = true;
    if (wb.loop.wake) wb.loop.wake();
    return true;
}

void apply_deferred_settings_after_load(Workbench& wb) {
    if (wb.shell.deferred_settings.empty()) return;
    const ControlSettingsApplied a = apply_deferred_control_settings(wb.controls, wb.shell.deferred_settings);
    // Cleared whatever the outcome, so a refused choice is reported once and not tried again at
    // the next load.
    wb.shell.deferred_settings.clear();
    if (!a.refused.empty())
        wb.prompts().message("Not restored from the settings file (their lists are shorter with this file): " + name_list(a.refused) +
                             ".");
}

void load_settings_button_Click(Workbench& wb) {
    if (wb.platform.files == nullptr) return;
    const FileChoice c = wb.platform.files->open_file("Load settings", {filter}, paths::home_folder());
    if (!c.accepted) return;
    // The result can be dropped because the loader has already shown its own message on failure.
    load_control_settings_file(wb, c.path);
}

void add_settings_file_controls(ControlTable& t) {
    t.add(button(ctl::save_settings_button, "Save settings", pages::load)).on_click = save_settings_button_Click;
    t.add(button(ctl::load_settings_button, "Load settings", pages::load)).on_click = load_settings_button_Click;
}

}  // namespace vekt
