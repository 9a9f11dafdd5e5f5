// The list of control names (the source of the `ctl::` handles) and the rows the areas declare
// are the same set: every handle reaches a row, and every row has its handle.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "app/common/control_areas.h"
#include "app/shell/assembly.h"
#include "controls/control_model.h"
#include "controls/control_names.h"

namespace vekt {
namespace {

std::vector<std::string> listed_names() {
    std::vector<std::string> names;
#define VEKT_LISTED_NAME(n) names.emplace_back(#n);
    VEKT_CONTROL_NAMES(VEKT_LISTED_NAME)
#undef VEKT_LISTED_NAME
    return names;
}

TEST(ControlNameList, ListAndDeclaredRowsAreTheSameSet) {
    const std::vector<std::string> list = listed_names();
    const std::set<std::string> listed(list.begin(), list.end());
    EXPECT_EQ(listed.size(), list.size()) << "a name is listed twice";
    std::set<std::string> declared;
    for (const ControlDef& d : main_window_controls().rows()) declared.insert(d.name);
    std::ostringstream only_listed, only_declared;
    for (const std::string& n : listed)
        if (declared.count(n) == 0) only_listed << " " << n;
    for (const std::string& n : declared)
        if (listed.count(n) == 0) only_declared << " " << n;
    EXPECT_EQ(only_listed.str(), "") << "listed but not declared by any area";
    EXPECT_EQ(only_declared.str(), "") << "declared but missing from controls/control_names.h";
}

// A handle and its name reach the same control of the model.
TEST(ControlNameList, HandlesReachTheirRows) {
    ControlModel c(main_window_controls());
    EXPECT_EQ(c.index_of(ctl::textBox4), c.index_of("textBox4"));
    EXPECT_GE(c.index_of(ctl::eventsperfile), 0);
    c.set_text(ctl::eventsperfile, "250000");
    EXPECT_EQ(c.text("eventsperfile"), "250000");
    c.set_checked(ctl::interpolate_cb, false);
    EXPECT_FALSE(c.checked(ctl::interpolate_cb));
    EXPECT_EQ(ctl::freq_det_val.name(), "freq_det_val");
    EXPECT_EQ(main_window_controls().at(ctl::convertnow).caption, "Load data");

    // Every handle finds its row by its place in the list, the same row its name finds.
    const ControlTable& table = main_window_controls();
#define VEKT_HANDLE(n) ctl::n,
    const ControlId handles[] = {VEKT_CONTROL_NAMES(VEKT_HANDLE)};
#undef VEKT_HANDLE
    for (const ControlId& h : handles) EXPECT_EQ(table.index_of(h), table.index_of(h.name())) << h.name();

    // A table without a handle's row answers -1 for it, as for its name, and the model's
    // accessors by handle throw naming it.
    ControlTable small;
    ControlDef only;
    only.name = "textBox4";
    small.add(only);
    EXPECT_EQ(small.index_of(ctl::textBox4), 0);
    EXPECT_EQ(small.index_of(ctl::eventsperfile), -1);
    EXPECT_EQ(small.index_of(ctl::close_program_button), -1);
    ControlModel m(small);
    EXPECT_THROW(m.text(ctl::eventsperfile), std::out_of_range);
}

}  // namespace
}  // namespace vekt
