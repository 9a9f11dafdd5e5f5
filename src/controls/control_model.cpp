/*
 * Holds one live state per table row, at the same index, and passes writes through setters that
 * tell the observer what changed. Setters by name or handle resolve to a row index through
 * checked_index, then call the index form here, which stores the value and calls changed. Except
 * for set_items and set_range, they stay silent when nothing differs, so a mirror writing a value
 * back causes no loop. A write through the reference from state() reaches no observer.
 */
#include "controls/control_model.h"

#include "controls/control_edits.h"

#include <algorithm>
#include <stdexcept>

namespace vekt {

// Only the table's address is kept, so the table must outlive the model.
ControlModel::ControlModel(const ControlTable& table) : table_(&table) { reset(); }

void ControlModel::reset() {
    states_.clear();
    states_.reserve(table_->size());
    for (const ControlDef& d : table_->rows()) states_.push_back(d.initial);
    // Reported only after all rows are rebuilt, so an observer that reads other controls sees them
    // complete.
    if (observer) {
        for (std::size_t i = 0; i < states_.size(); ++i) observer(static_cast<int>(i));
    }
}

int ControlModel::checked_index(std::string_view name) const {
    int i = table_->index_of(name);
    if (i < 0) throw std::out_of_range("unknown control: " + std::string(name));
    return i;
}

int ControlModel::checked_index(ControlId id) const {
    const int i = table_->index_of(id);
    if (i < 0) throw std::out_of_range("unknown control: " + std::string(id.name()));
    return i;
}

ControlState& ControlModel::state(std::string_view name) { return states_[static_cast<std::size_t>(checked_index(name))]; }

const ControlState& ControlModel::state(std::string_view name) const {
    return states_[static_cast<std::size_t>(checked_index(name))];
}

void ControlModel::changed(int index) {
    if (observer) observer(index);
}

void ControlModel::set_checked(int index, bool ticked) {
    ControlState& s = state(index);
    int v = ticked ? 1 : 0;
    if (s.value == v) return;
    s.value = v;
    changed(index);
}

void ControlModel::set_value(int index, int value) {
    ControlState& s = state(index);
    // The bounds are sorted because std::clamp is undefined when low exceeds high: with minimum
    // 100 and maximum 0, a value of 130 becomes 100.
    int v = std::clamp(value, std::min(s.minimum, s.maximum), std::max(s.minimum, s.maximum));
    if (s.value == v) return;
    s.value = v;
    changed(index);
}

// Stored without a range check: -1 and an index past the end are kept as given, which the settings
// code needs for lists still empty.
void ControlModel::set_selected(int index, int selected) {
    ControlState& s = state(index);
    if (s.value == selected) return;
    s.value = selected;
    changed(index);
}

void ControlModel::set_text(int index, std::string_view text) {
    ControlState& s = state(index);
    if (s.text == text) return;
    s.text = text;
    changed(index);
}

void ControlModel::set_background(int index, int rgb) {
    ControlState& s = state(index);
    if (s.background == rgb) return;
    s.background = rgb;
    changed(index);
}

void ControlModel::set_visible(int index, bool visible) {
    ControlState& s = state(index);
    if (s.visible == visible) return;
    s.visible = visible;
    changed(index);
}

void ControlModel::set_enabled(int index, bool enabled) {
    ControlState& s = state(index);
    if (s.enabled == enabled) return;
    s.enabled = enabled;
    changed(index);
}

void ControlModel::set_items(int index, std::vector<std::string> items) {
    ControlState& s = state(index);
    s.items = std::move(items);
    // The old ticks belonged to the old entries, so all are cleared; the selected index in value
    // stays as it was.
    s.item_checked.assign(s.items.size(), false);
    changed(index);
}

void ControlModel::set_item_checked(int index, std::vector<bool> ticks) {
    ControlState& s = state(index);
    ticks.resize(s.items.size(), false);
    if (s.item_checked == ticks) return;
    s.item_checked = std::move(ticks);
    changed(index);
}

void ControlModel::set_range(int index, int minimum, int maximum) {
    ControlState& s = state(index);
    s.minimum = minimum;
    s.maximum = maximum;
    s.value = std::clamp(s.value, std::min(minimum, maximum), std::max(minimum, maximum));
    changed(index);
}

void apply_control_edits(ControlModel& c, const ControlEdits& edits) {
    // Order matters within one control: starting from 0..10, Range 0..50 then Value 40 ends at 40,
    // while the reverse order clamps the value to 10 first and leaves it there.
    for (const ControlEdit& e : edits.edits()) {
        switch (e.what) {
            case ControlEdit::What::Text: c.set_text(e.control, e.text); break;
            case ControlEdit::What::Checked: c.set_checked(e.control, e.value != 0); break;
            case ControlEdit::What::Value: c.set_value(e.control, e.value); break;
            case ControlEdit::What::Range: c.set_range(e.control, e.value, e.maximum); break;
            case ControlEdit::What::Visible: c.set_visible(e.control, e.value != 0); break;
            case ControlEdit::What::Enabled: c.set_enabled(e.control, e.value != 0); break;
        }
    }
}

}  // namespace vekt
