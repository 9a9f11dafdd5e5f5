#pragma once
// Short forms of the control model's readers and writers for code that names controls of other
// areas. Every control they name must be declared in the control table: an undeclared name
// throws std::logic_error naming it, so a misspelt name fails at once instead of being skipped.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "controls/control_model.h"

namespace vekt {

inline void require_control(const ControlModel& c, std::string_view name) {
    if (c.index_of(name) < 0) throw std::logic_error("undeclared control: " + std::string(name));
}
// The row index of a declared control (one lookup serves the check and the access).
inline int declared_control(const ControlModel& c, std::string_view name) {
    const int i = c.index_of(name);
    if (i < 0) throw std::logic_error("undeclared control: " + std::string(name));
    return i;
}

inline std::string control_text(const ControlModel& c, std::string_view name) {
    return c.state(declared_control(c, name)).text;
}
// The box's integer value; `fallback` when its text is not an integer.
inline int control_int_or(const ControlModel& c, std::string_view name, int fallback) {
    return parse_int_or(c.state(declared_control(c, name)).text, fallback);
}
inline bool control_checked(const ControlModel& c, std::string_view name) {
    return c.state(declared_control(c, name)).value != 0;
}
inline void set_control_enabled(ControlModel& c, std::string_view name, bool on) { c.set_enabled(declared_control(c, name), on); }
inline void set_control_visible(ControlModel& c, std::string_view name, bool on) { c.set_visible(declared_control(c, name), on); }
inline void set_control_text(ControlModel& c, std::string_view name, std::string_view text) {
    c.set_text(declared_control(c, name), text);
}
inline void set_control_checked(ControlModel& c, std::string_view name, bool on) { c.set_checked(declared_control(c, name), on); }
inline void set_control_value(ControlModel& c, std::string_view name, int v) { c.set_value(declared_control(c, name), v); }

// The same by handle.
inline int declared_control(const ControlModel& c, ControlId id) {
    const int i = c.index_of(id);
    if (i < 0) throw std::logic_error("undeclared control: " + std::string(id.name()));
    return i;
}
inline std::string control_text(const ControlModel& c, ControlId id) { return c.text(id); }
inline int control_int_or(const ControlModel& c, ControlId id, int fallback) { return parse_int_or(c.text(id), fallback); }
inline std::int64_t control_int64_or(const ControlModel& c, ControlId id, std::int64_t fallback) {
    return parse_int64_or(c.text(id), fallback);
}
// The box's integer held to lo..hi; `fallback` (held too) when its text is not an integer.
inline int control_int_in(const ControlModel& c, ControlId id, int fallback, int lo, int hi) {
    return std::clamp(parse_int_or(c.text(id), fallback), lo, std::max(lo, hi));
}
// The box's number; `fallback` when its text is not a number. "nan" is not a number here (a NaN
// would poison every sum it enters); "inf" reads as infinity.
inline double control_double_or(const ControlModel& c, ControlId id, double fallback) {
    const double v = parse_double_or(c.text(id), fallback);
    return std::isnan(v) ? fallback : v;
}
// The box's finite number; `fallback` for any other text, "inf" and "nan" included.
inline double control_finite_or(const ControlModel& c, ControlId id, double fallback) {
    const double v = parse_double_or(c.text(id), fallback);
    return std::isfinite(v) ? v : fallback;
}
// The box's finite number in `v`; false, with `v` untouched, when the text is not one.
inline bool control_number(const ControlModel& c, ControlId id, double& v) {
    const double r = parse_double_or(c.text(id), std::nan(""));
    if (!std::isfinite(r)) return false;
    v = r;
    return true;
}
inline bool control_checked(const ControlModel& c, ControlId id) { return c.checked(id); }
inline void set_control_enabled(ControlModel& c, ControlId id, bool on) { c.set_enabled(id, on); }
inline void set_control_visible(ControlModel& c, ControlId id, bool on) { c.set_visible(id, on); }
inline void set_control_text(ControlModel& c, ControlId id, std::string_view text) { c.set_text(id, text); }
inline void set_control_checked(ControlModel& c, ControlId id, bool on) { c.set_checked(id, on); }
inline void set_control_value(ControlModel& c, ControlId id, int v) { c.set_value(id, v); }

}  // namespace vekt
