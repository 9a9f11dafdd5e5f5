#pragma once
// "Save rule set" / "Load rule set" on the behaviour builder page: the builder's terms, its stored
// expressions and its duration and blindspot boxes in an "exp_build_" file.
#include <string>

namespace vekt {

struct Workbench;

void save_rule_set_file(Workbench& wb);
void load_rule_set_file(Workbench& wb);

// Writes `text` to `path` through a file beside it that is renamed over it, so a failed write
// leaves the old file as it was. False with `error` set when it cannot.
bool write_whole_file(const std::string& path, const std::string& text, std::string& error);
// The whole file, at most `limit` bytes. False with `error` set when it cannot be read or is
// larger.
bool read_whole_file(const std::string& path, std::size_t limit, std::string& text, std::string& error);

}  // namespace vekt
