#pragma once
// Guarded access to controls that another area declares: callers read and set them by name and
// skip what a build of the table does not (yet) hold.
#include <string>

#include "ui/control_model.h"

namespace vekt {

inline bool has_control(const ControlModel& c, const std::string& name) { return c.index_of(name) >= 0; }

inline std::string control_text_or(const ControlModel& c, const std::string& name, const std::string& fallback) {
    return has_control(c, name) ? c.text(name) : fallback;
}
inline int control_int_or(const ControlModel& c, const std::string& name, int fallback) {
    return has_control(c, name) ? parse_int_or(c.text(name), fallback) : fallback;
}
inline bool control_checked_or(const ControlModel& c, const std::string& name, bool fallback) {
    return has_control(c, name) ? c.checked(name) : fallback;
}
inline void set_enabled_if(ControlModel& c, const std::string& name, bool on) {
    if (has_control(c, name)) c.set_enabled(name, on);
}
inline void set_visible_if(ControlModel& c, const std::string& name, bool on) {
    if (has_control(c, name)) c.set_visible(name, on);
}
inline void set_text_if(ControlModel& c, const std::string& name, const std::string& text) {
    if (has_control(c, name)) c.set_text(name, text);
}
inline void set_checked_if(ControlModel& c, const std::string& name, bool on) {
    if (has_control(c, name)) c.set_checked(name, on);
}
inline void set_value_if(ControlModel& c, const std::string& name, int v) {
    if (has_control(c, name)) c.set_value(name, v);
}

// Appends a row unless another area declared the control already.
inline ControlDef* add_if_absent(ControlTable& t, ControlDef def) {
    if (t.index_of(def.name) >= 0) return nullptr;
    return &t.add(std::move(def));
}

}  // namespace vekt
