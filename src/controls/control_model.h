#pragma once
// The headless state of every control of the main window. Core code reads and writes controls
// only through this model, so every feature works without a window; the Qt main window mirrors
// it both ways (widget edits come in through set_*, model writes go out through the observer).
#include <functional>
#include <string>
#include <vector>

#include "controls/control_table.h"

namespace vekt {

class ControlModel {
public:
    explicit ControlModel(const ControlTable& table);

    const ControlTable& table() const { return *table_; }

    // Back to the start values of the table.
    void reset();

    int index_of(const std::string& name) const { return table_->index_of(name); }
    ControlState& state(const std::string& name);
    const ControlState& state(const std::string& name) const;
    ControlState& state(int index) { return states_[index]; }
    const ControlState& state(int index) const { return states_[index]; }
    std::size_t size() const { return states_.size(); }

    bool checked(const std::string& name) const { return state(name).value != 0; }
    int value(const std::string& name) const { return state(name).value; }
    int selected(const std::string& name) const { return state(name).value; }
    const std::string& text(const std::string& name) const { return state(name).text; }
    bool visible(const std::string& name) const { return state(name).visible; }
    bool enabled(const std::string& name) const { return state(name).enabled; }

    void set_checked(const std::string& name, bool ticked);
    // Slider positions are clamped to the slider's range, like the toolkit does.
    void set_value(const std::string& name, int value);
    void set_selected(const std::string& name, int index);
    void set_text(const std::string& name, const std::string& text);
    void set_visible(const std::string& name, bool visible);
    void set_enabled(const std::string& name, bool enabled);
    void set_items(const std::string& name, std::vector<std::string> items);
    void set_range(const std::string& name, int minimum, int maximum);
    // Background colour 0xRRGGBB of a swatch button, -1 for the usual look.
    void set_background(const std::string& name, int rgb);

    // Called after any write with the index of the control that changed.
    std::function<void(int)> observer;

private:
    void changed(int index);
    const ControlTable* table_;
    std::vector<ControlState> states_;
};

}  // namespace vekt
