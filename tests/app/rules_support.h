#pragma once
// Steps shared by the behaviour-builder tests: a term put together through the page's controls,
// and a loaded channel in physical units for the tests' own scans.
#include <cstdint>
#include <string>
#include <vector>

#include "app/common/workbench.h"
#include "store/channel_table.h"
#include "support/page_hand.h"

namespace vekt::testing {

struct Span {
    std::int64_t first, last;
    bool operator==(const Span&) const = default;
};

// One term through the page: kind, channel, comparison, value, join, "Add term".
inline void add_term(Workbench& wb, int kind, int channel, int compare, const std::string& value, int join) {
    choose(wb, "expression_build_term_kind_combo", kind);
    choose(wb, "expression_build_channel_combo", channel);
    choose(wb, "expression_build_compare_combo", compare);
    enter(wb, "expression_build_value_tb", value);
    choose(wb, "expression_build_join_combo", join);
    press(wb, "expression_build_add_term_button");
}

inline std::vector<double> physical(const Workbench& wb, int c) {
    std::vector<double> v;
    const double s = channel_info(c).scale;
    for (std::int64_t i = 0; i < wb.store.target_events; ++i) v.push_back(wb.store.at(c, i) / s);
    return v;
}

}  // namespace vekt::testing
