/*
 * Sorts a page name into its place by the first test that matches: empty, unused, start list,
 * input/output list; a name in both lists counts as a start page.
 */
#include "ui/page_layout.h"

#include <algorithm>

#include "app/shell/shell.h"

namespace vekt {

PageHome page_home(const std::string& page) {
    if (page.empty()) return PageHome::Frame;
    if (page == "Unused" || page == "unused") return PageHome::Hidden;
    const auto& s = start_pages();
    if (std::find(s.begin(), s.end(), page) != s.end()) return PageHome::StartPages;
    const auto& io = input_output_pages();
    if (std::find(io.begin(), io.end(), page) != io.end()) return PageHome::InputOutput;
    return PageHome::MainPages;
}

}  // namespace vekt
