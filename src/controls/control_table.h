#pragma once
// The one table that declares every control of the main window. It drives the Qt widgets, the
// settings mirrors (resync), the change test of the main loop and the order of control-settings
// files. That order is a file format: rows are only ever appended, never reordered.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "controls/control_id.h"

namespace vekt {

struct Workbench;
struct Mirrors;

enum class ControlKind {
    Label,
    CheckBox,
    TextBox,
    Slider,
    ComboBox,
    Button,
    RadioButton,
    ProgressBar,
    CheckedList,
    Group,
    Indicator,  // a vertical line across a strip: `value` its place, `minimum` .. `maximum` the strip
};

// Live state of one control; which fields matter depends on the kind.
struct ControlState {
    int value = 0;            // check box / radio: 0 or 1; slider: position; combo: selected index
    std::string text;         // text box text, or the caption of labels and buttons
    int minimum = 0;          // slider range
    int maximum = 100;
    bool visible = true;
    bool enabled = true;
    std::vector<std::string> items;  // combo and checked-list entries
    std::vector<bool> item_checked;  // checked list
    int background = -1;             // colour swatches: background 0xRRGGBB; -1 for the usual look
};

using Handler = std::function<void(Workbench&)>;

// Copies the control's state into its `_val` mirror; `differs` is the change test's comparison.
struct MirrorBinding {
    std::function<void(const ControlState&, Mirrors&)> assign;
    std::function<bool(const ControlState&, const Mirrors&)> differs;
    explicit operator bool() const { return static_cast<bool>(assign); }
};

struct ControlDef {
    std::string name;      // the control's name, also its Qt object name
    ControlKind kind = ControlKind::Label;
    std::string caption;   // label text, button/check box caption, or the label beside a text box
    std::string page;      // tab page it sits on; empty for the window frame
    ControlState initial;  // start value as the window builds it
    MirrorBinding mirror;  // empty when the control has no mirror
    bool watched = false;  // compared with its mirror by the change test
    Handler on_click;      // buttons
    Handler on_change;     // text-changed / checked-changed handler, where the control has one
    Handler reaction;      // run by the main loop's change pass when the watched control changed
    Handler on_set;        // text boxes: the typed text was set (Enter pressed in the box)
};

// Helpers for building rows tersely.
ControlDef check_box(std::string name, std::string caption, std::string page, bool ticked,
                     bool visible = true);
ControlDef text_box(std::string name, std::string caption, std::string page, std::string text,
                    bool visible = true);
ControlDef slider(std::string name, std::string caption, std::string page, int minimum, int maximum,
                  int value, bool visible = true);
ControlDef combo_box(std::string name, std::string caption, std::string page,
                     std::vector<std::string> items, int selected, bool visible = true);
ControlDef button(std::string name, std::string caption, std::string page, bool visible = true);
ControlDef label(std::string name, std::string caption, std::string page, bool visible = true);
ControlDef progress_bar(std::string name, std::string caption, std::string page, bool visible = true);
ControlDef indicator(std::string name, std::string caption, std::string page, int minimum, int maximum, int start);

// Mirror bindings: `transform` turns the control state into the mirror's value.
template <class T, class M>
MirrorBinding bind_mirror(T M::*member, std::function<T(const ControlState&)> transform) {
    MirrorBinding b;
    b.assign = [member, transform](const ControlState& s, Mirrors& m) {
        static_cast<M&>(m).*member = transform(s);
    };
    b.differs = [member, transform](const ControlState& s, const Mirrors& m) {
        return !(static_cast<const M&>(m).*member == transform(s));
    };
    return b;
}

// The ticked state, slider value or selected index, as an int or bool mirror.
template <class T, class M>
MirrorBinding bind_value(T M::*member) {
    return bind_mirror<T, M>(member, [](const ControlState& s) { return static_cast<T>(s.value); });
}

// A text box holding an integer; an unparsable text gives `fallback`.
int parse_int_or(const std::string& text, int fallback);
std::int64_t parse_int64_or(const std::string& text, std::int64_t fallback);
double parse_double_or(const std::string& text, double fallback);

template <class M>
MirrorBinding bind_int_text(int M::*member, int fallback = 0) {
    return bind_mirror<int, M>(member, [fallback](const ControlState& s) { return parse_int_or(s.text, fallback); });
}

template <class M>
MirrorBinding bind_text(std::string M::*member) {
    return bind_mirror<std::string, M>(member, [](const ControlState& s) { return s.text; });
}

// Hash and equality that accept std::string, std::string_view and string literals alike, so a
// control's name is looked up where it is written without building a std::string first.
struct ControlNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

class ControlTable {
public:
    // Appends a row; a duplicate name is a programming error and throws.
    ControlDef& add(ControlDef def);
    const std::vector<ControlDef>& rows() const { return rows_; }
    // -1 when no control has that name.
    int index_of(std::string_view name) const;
    const ControlDef& at(std::string_view name) const;
    // The row of that name for attaching a handler after the row was added; nullptr when absent.
    ControlDef* find(std::string_view name);
    int index_of(ControlId id) const {
        const int s = id.slot();
        if (s >= 0 && static_cast<std::size_t>(s) < by_slot_.size()) return by_slot_[static_cast<std::size_t>(s)];
        return index_of(id.name());
    }
    const ControlDef& at(ControlId id) const { return at(id.name()); }
    ControlDef* find(ControlId id) { return find(id.name()); }
    std::size_t size() const { return rows_.size(); }

private:
    std::vector<ControlDef> rows_;
    std::unordered_map<std::string, int, ControlNameHash, std::equal_to<>> index_;
    std::vector<int> by_slot_;  // row of each handle's slot, -1 for a handle with no row
};

}  // namespace vekt
