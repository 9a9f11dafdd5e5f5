/*
 * Moves the behaviour builder's state between the workbench and a text file chosen in a dialog,
 * and supplies the whole-file read and write helpers that the time-series files use too. Saving
 * copies the state into a RuleSet and writes its text. Loading reads and parses first and changes
 * the workbench only when both have succeeded. The helpers report failure through an error string,
 * which the dialog functions show as a message.
 */
#include "app/rules/rules_files.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "annotate/rules/rule_files.h"
#include "app/common/workbench.h"
#include "app/rules/rules_actions.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "platform/file_errors.h"
#include "platform/fresh_file.h"
#include "platform/paths.h"

namespace vekt {

namespace {

constexpr const char* filter = "Behaviour builder rule sets (exp_build_*.txt)";
// A rule set of the largest size the reader accepts is far below this.
constexpr std::size_t rule_file_limit = 8u << 20;

}  // namespace

bool write_whole_file(const std::string& path, const std::string& text, std::string& error) {
    const int e = replace_file_contents(path, text);
    if (e != 0) error = write_failure_message(path, e);
    return e == 0;
}

bool read_whole_file(const std::string& path, std::size_t limit, std::string& text, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = read_failure_message(path, ec.value());
        return false;
    }
    // Checked before the file is opened, so an oversized file is refused without being read into
    // memory. A file of exactly `limit` bytes passes.
    if (size > limit) {
        error = path + " is too large for this kind of file.";
        return false;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = read_failure_message(path, errno);
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

void save_rule_set_file(Workbench& wb) {
    if (wb.platform.files == nullptr) return;
    const FileChoice c = wb.platform.files->save_file("Save rule set", {filter}, paths::home_folder());
    if (!c.accepted) return;
    std::filesystem::path p(c.path);
    // rfind from position 0 can only match at the start, so this tests for the prefix. With the
    // filter's exp_build_ as the prefix, a typed name "walk" becomes "exp_build_walk" here and
    // "exp_build_walk.txt" on the next line.
    if (p.filename().string().rfind(rule_set_prefix, 0) != 0) p = p.parent_path() / (rule_set_prefix + p.filename().string());
    if (!p.has_extension()) p += ".txt";
    // Comes before the copies below, so they take the terms as the rebuild leaves them.
    expression_builder_rebuild_expression(wb);
    RuleSet s;
    s.terms = wb.rules.terms;
    s.stored = wb.rules.stored;
    s.duration = control_int_or(wb.controls, ctl::expression_build_duration_tb, 1);
    s.blindspot = control_int_or(wb.controls, ctl::expression_build_blindspot_tb, 0);
    std::string error;
    if (!write_whole_file(p.string(), write_rule_set(s), error)) wb.prompts().message("The rule set was not saved: " + error);
}

void load_rule_set_file(Workbench& wb) {
    if (wb.platform.files == nullptr) return;
    const FileChoice c = wb.platform.files->open_file("Load rule set", {filter}, paths::home_folder());
    if (!c.accepted) return;
    std::string text, error;
    if (!read_whole_file(c.path, rule_file_limit, text, error)) {
        wb.prompts().message("The rule set was not loaded: " + error);
        return;
    }
    const RuleSetRead r = read_rule_set(text);
    if (!r.set) {
        wb.prompts().message("The rule set was not loaded: " + c.path + ": " + r.error + ".");
        return;
    }
    // The loaded set replaces the current terms and stored expressions; nothing is merged. The
    // lists and the expression are refreshed last, once the state and both boxes hold the loaded
    // values.
    wb.rules.terms = r.set->terms;
    wb.rules.stored = r.set->stored;
    set_control_text(wb.controls, ctl::expression_build_duration_tb, std::to_string(r.set->duration));
    set_control_text(wb.controls, ctl::expression_build_blindspot_tb, std::to_string(r.set->blindspot));
    expression_build_refresh_lists(wb);
    expression_builder_rebuild_expression(wb);
}

}  // namespace vekt
