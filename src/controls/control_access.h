#pragma once
// Short forms of the control model's readers and writers for code that names controls of other
// areas. Every control they name must be declared in the control table: an undeclared name
// throws std::logic_error naming it, so a misspelt name fails at once instead of being skipped.
#include <stdexcept>
#include <string>

#include "controls/control_model.h"

namespace vekt {

inline void require_control(const ControlModel& c, const std::string& name) {
    if (c.index_of(name) < 0) throw std::logic_error("undeclared control: " + name);
}

inline std::string control_text_or(const ControlModel& c, const std::string& name, const std::string&) {
    require_control(c, name);
    return c.text(name);
}
// The box's integer value; `fallback` when its text is not an integer.
inline int control_int_or(const ControlModel& c, const std::string& name, int fallback) {
    require_control(c, name);
    return parse_int_or(c.text(name), fallback);
}
inline bool control_checked_or(const ControlModel& c, const std::string& name, bool) {
    require_control(c, name);
    return c.checked(name);
}
inline void set_enabled_if(ControlModel& c, const std::string& name, bool on) {
    require_control(c, name);
    c.set_enabled(name, on);
}
inline void set_visible_if(ControlModel& c, const std::string& name, bool on) {
    require_control(c, name);
    c.set_visible(name, on);
}
inline void set_text_if(ControlModel& c, const std::string& name, const std::string& text) {
    require_control(c, name);
    c.set_text(name, text);
}
inline void set_checked_if(ControlModel& c, const std::string& name, bool on) {
    require_control(c, name);
    c.set_checked(name, on);
}
inline void set_value_if(ControlModel& c, const std::string& name, int v) {
    require_control(c, name);
    c.set_value(name, v);
}

}  // namespace vekt
