#pragma once
// What differs between a program that loaded one file, pressed "Load new file" and loaded a second
// (`after`) and a fresh program that loaded only the second (`fresh`): the names of the controls
// that differ (each with its text, value, flags, entries and range) and the first differing
// sample of each channel. Empty when the two are the same. `kept` names the controls that rightly
// carry over from one file to the next (the working folder, boxes the user typed).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

#include "app/common/workbench.h"

namespace vekt::testing {

inline std::string controls_and_channels_differences(const Workbench& after, const Workbench& fresh,
                                                     const std::function<bool(std::string_view)>& kept) {
    std::ostringstream out;
    const auto& rows = fresh.controls.table().rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string_view name = rows[i].name;
        if (kept(name)) continue;
        const ControlState& x = after.controls.state(static_cast<int>(i));
        const ControlState& y = fresh.controls.state(static_cast<int>(i));
        if (x.value != y.value || x.text != y.text || x.minimum != y.minimum || x.maximum != y.maximum ||
            x.visible != y.visible || x.enabled != y.enabled || x.items != y.items || x.item_checked != y.item_checked ||
            x.background != y.background)
            out << ' ' << name << " (\"" << x.text << "\"/" << x.value << "/" << x.visible << x.enabled << " vs \"" << y.text
                << "\"/" << y.value << "/" << y.visible << y.enabled << ", " << x.items.size() << " vs " << y.items.size()
                << " entries" << (x.items == y.items ? "" : " that differ") << ", range " << x.minimum << ".." << x.maximum
                << " vs " << y.minimum << ".." << y.maximum << ")";
    }
    if (after.store.target_events != fresh.store.target_events) {
        out << " samples " << after.store.target_events << " vs " << fresh.store.target_events;
        return out.str();
    }
    for (int c = 0; c < number_of_channels; ++c)
        for (std::int64_t i = 0; i < fresh.store.target_events; ++i)
            if (after.store.at(c, i) != fresh.store.at(c, i)) {
                out << " channel " << c << " sample " << i << " (" << after.store.at(c, i) << " vs " << fresh.store.at(c, i)
                    << ")";
                break;
            }
    if (after.split.total_events != fresh.split.total_events || after.split.max_halves != fresh.split.max_halves)
        out << " split counts";
    return out.str();
}

}  // namespace vekt::testing
