#pragma once
// The handle of one control of the main window. Handles are made only by the list of control
// names (controls/control_names.h, `ctl::textBox1`...), so code that reaches a control through
// one cannot name a control that does not exist: a misspelt name does not compile.
#include <string>
#include <string_view>

namespace vekt {

class ControlId {
public:
    // For the list of names only; everything else takes the `ctl::` constants.
    explicit constexpr ControlId(std::string_view name, int slot = -1) : name_(name), slot_(slot) {}
    constexpr std::string_view name() const { return name_; }
    // The handle's place in the list of names: the table finds its row by it without hashing the
    // name. -1 for a handle made outside the list.
    constexpr int slot() const { return slot_; }
    // The rows of the control table are declared by handle: the row keeps the name as text.
    operator std::string() const { return std::string(name_); }
    friend constexpr bool operator==(ControlId a, ControlId b) { return a.name_ == b.name_; }

private:
    std::string_view name_;
    int slot_ = -1;
};

}  // namespace vekt
