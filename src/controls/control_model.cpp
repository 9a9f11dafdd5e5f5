#include "controls/control_model.h"

#include <algorithm>
#include <stdexcept>

namespace vekt {

ControlModel::ControlModel(const ControlTable& table) : table_(&table) { reset(); }

void ControlModel::reset() {
    states_.clear();
    states_.reserve(table_->size());
    for (const ControlDef& d : table_->rows()) states_.push_back(d.initial);
    if (observer) {
        for (std::size_t i = 0; i < states_.size(); ++i) observer(static_cast<int>(i));
    }
}

ControlState& ControlModel::state(const std::string& name) {
    int i = table_->index_of(name);
    if (i < 0) throw std::out_of_range("unknown control: " + name);
    return states_[static_cast<std::size_t>(i)];
}

const ControlState& ControlModel::state(const std::string& name) const {
    int i = table_->index_of(name);
    if (i < 0) throw std::out_of_range("unknown control: " + name);
    return states_[static_cast<std::size_t>(i)];
}

void ControlModel::changed(int index) {
    if (observer) observer(index);
}

void ControlModel::set_checked(const std::string& name, bool ticked) {
    ControlState& s = state(name);
    int v = ticked ? 1 : 0;
    if (s.value == v) return;
    s.value = v;
    changed(index_of(name));
}

void ControlModel::set_value(const std::string& name, int value) {
    ControlState& s = state(name);
    int v = std::clamp(value, std::min(s.minimum, s.maximum), std::max(s.minimum, s.maximum));
    if (s.value == v) return;
    s.value = v;
    changed(index_of(name));
}

void ControlModel::set_selected(const std::string& name, int index) {
    ControlState& s = state(name);
    if (s.value == index) return;
    s.value = index;
    changed(index_of(name));
}

void ControlModel::set_text(const std::string& name, const std::string& text) {
    ControlState& s = state(name);
    if (s.text == text) return;
    s.text = text;
    changed(index_of(name));
}

void ControlModel::set_background(const std::string& name, int rgb) {
    ControlState& s = state(name);
    if (s.background == rgb) return;
    s.background = rgb;
    changed(index_of(name));
}

void ControlModel::set_visible(const std::string& name, bool visible) {
    ControlState& s = state(name);
    if (s.visible == visible) return;
    s.visible = visible;
    changed(index_of(name));
}

void ControlModel::set_enabled(const std::string& name, bool enabled) {
    ControlState& s = state(name);
    if (s.enabled == enabled) return;
    s.enabled = enabled;
    changed(index_of(name));
}

void ControlModel::set_items(const std::string& name, std::vector<std::string> items) {
    ControlState& s = state(name);
    s.items = std::move(items);
    s.item_checked.assign(s.items.size(), false);
    changed(index_of(name));
}

void ControlModel::set_range(const std::string& name, int minimum, int maximum) {
    ControlState& s = state(name);
    s.minimum = minimum;
    s.maximum = maximum;
    s.value = std::clamp(s.value, std::min(minimum, maximum), std::max(minimum, maximum));
    changed(index_of(name));
}

}  // namespace vekt
