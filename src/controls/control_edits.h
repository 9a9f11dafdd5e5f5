#pragma once
// What a routine below the window wants the window to show, as a plain value: the controls to
// change and their new text, tick, position, range, visibility or enabled state, in the order
// they were asked for. The caller that owns the control model applies them
// (`apply_control_edits`), so file readers and calculations never hold the model themselves.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/control_id.h"

namespace vekt {

struct ControlEdit {
    enum class What { Text, Checked, Value, Range, Visible, Enabled };
    ControlId control;
    What what;
    std::string text;  // Text
    int value = 0;     // Checked, Visible, Enabled (0 or 1), Value; Range: the minimum
    int maximum = 0;   // Range
};

class ControlEdits {
public:
    void set_text(ControlId c, std::string_view text) { add(c, ControlEdit::What::Text, std::string(text)); }
    void set_checked(ControlId c, bool on) { add(c, ControlEdit::What::Checked, {}, on ? 1 : 0); }
    void set_value(ControlId c, int v) { add(c, ControlEdit::What::Value, {}, v); }
    void set_range(ControlId c, int minimum, int maximum) { add(c, ControlEdit::What::Range, {}, minimum, maximum); }
    void set_visible(ControlId c, bool on) { add(c, ControlEdit::What::Visible, {}, on ? 1 : 0); }
    void set_enabled(ControlId c, bool on) { add(c, ControlEdit::What::Enabled, {}, on ? 1 : 0); }

    const std::vector<ControlEdit>& edits() const { return edits_; }
    bool empty() const { return edits_.empty(); }
    void clear() { edits_.clear(); }

private:
    void add(ControlId c, ControlEdit::What what, std::string text, int value = 0, int maximum = 0) {
        edits_.push_back(ControlEdit{c, what, std::move(text), value, maximum});
    }
    std::vector<ControlEdit> edits_;
};

}  // namespace vekt
