#pragma once
// The headless state of every control of the main window. Core code reads and writes controls
// only through this model, so every feature works without a window; the Qt main window mirrors
// it both ways (widget edits come in through set_*, model writes go out through the observer).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/control_id.h"
#include "controls/control_table.h"

namespace vekt {

class ControlEdits;

class ControlModel {
public:
    explicit ControlModel(const ControlTable& table);

    const ControlTable& table() const { return *table_; }

    // Back to the start values of the table.
    void reset();

    int index_of(std::string_view name) const { return table_->index_of(name); }
    // An unknown name throws std::out_of_range naming it.
    ControlState& state(std::string_view name);
    const ControlState& state(std::string_view name) const;
    ControlState& state(int index) { return states_[index]; }
    const ControlState& state(int index) const { return states_[index]; }
    std::size_t size() const { return states_.size(); }

    bool checked(std::string_view name) const { return state(name).value != 0; }
    int value(std::string_view name) const { return state(name).value; }
    int selected(std::string_view name) const { return state(name).value; }
    const std::string& text(std::string_view name) const { return state(name).text; }
    bool visible(std::string_view name) const { return state(name).visible; }
    bool enabled(std::string_view name) const { return state(name).enabled; }

    void set_checked(std::string_view name, bool ticked) { set_checked(checked_index(name), ticked); }
    // Slider positions are clamped to the slider's range, like the toolkit does.
    void set_value(std::string_view name, int value) { set_value(checked_index(name), value); }
    void set_selected(std::string_view name, int index) { set_selected(checked_index(name), index); }
    void set_text(std::string_view name, std::string_view text) { set_text(checked_index(name), text); }
    void set_visible(std::string_view name, bool visible) { set_visible(checked_index(name), visible); }
    void set_enabled(std::string_view name, bool enabled) { set_enabled(checked_index(name), enabled); }
    void set_items(std::string_view name, std::vector<std::string> items) {
        set_items(checked_index(name), std::move(items));
    }
    void set_range(std::string_view name, int minimum, int maximum) {
        set_range(checked_index(name), minimum, maximum);
    }
    // Background colour 0xRRGGBB of a swatch button, -1 for the usual look.
    void set_background(std::string_view name, int rgb) { set_background(checked_index(name), rgb); }

    // The same readers and writers by handle (`ctl::textBox1`): the way code names a control.
    // The string forms above stay for names put together at run time ("compass_" + n + "_neg").
    int index_of(ControlId id) const { return table_->index_of(id); }
    ControlState& state(ControlId id) { return states_[static_cast<std::size_t>(checked_index(id))]; }
    const ControlState& state(ControlId id) const { return states_[static_cast<std::size_t>(checked_index(id))]; }
    bool checked(ControlId id) const { return state(id).value != 0; }
    int value(ControlId id) const { return state(id).value; }
    int selected(ControlId id) const { return state(id).value; }
    const std::string& text(ControlId id) const { return state(id).text; }
    bool visible(ControlId id) const { return state(id).visible; }
    bool enabled(ControlId id) const { return state(id).enabled; }
    void set_checked(ControlId id, bool ticked) { set_checked(checked_index(id), ticked); }
    void set_value(ControlId id, int value) { set_value(checked_index(id), value); }
    void set_selected(ControlId id, int index) { set_selected(checked_index(id), index); }
    void set_text(ControlId id, std::string_view text) { set_text(checked_index(id), text); }
    void set_visible(ControlId id, bool visible) { set_visible(checked_index(id), visible); }
    void set_enabled(ControlId id, bool enabled) { set_enabled(checked_index(id), enabled); }
    void set_items(ControlId id, std::vector<std::string> items) { set_items(checked_index(id), std::move(items)); }
    void set_range(ControlId id, int minimum, int maximum) { set_range(checked_index(id), minimum, maximum); }
    void set_background(ControlId id, int rgb) { set_background(checked_index(id), rgb); }

    // The same writers by row index (a valid index of the table), for code walking the rows.
    void set_checked(int index, bool ticked);
    void set_value(int index, int value);
    void set_selected(int index, int selected);
    void set_text(int index, std::string_view text);
    void set_visible(int index, bool visible);
    void set_enabled(int index, bool enabled);
    void set_items(int index, std::vector<std::string> items);
    void set_range(int index, int minimum, int maximum);
    void set_background(int index, int rgb);
    // The ticks of a checked list, one per entry (missing ticks count as clear).
    void set_item_checked(int index, std::vector<bool> ticks);

    // Called after any write with the index of the control that changed.
    std::function<void(int)> observer;

private:
    // The row index of the name; an unknown name throws std::out_of_range naming it.
    int checked_index(std::string_view name) const;
    int checked_index(ControlId id) const;
    void changed(int index);
    const ControlTable* table_;
    std::vector<ControlState> states_;
};

// Writes the edits into the model in their order.
void apply_control_edits(ControlModel& controls, const ControlEdits& edits);

}  // namespace vekt
