#pragma once
// Writing controls that other areas of the window own: the selection and the header pass set them
// when they exist, and leave them alone in a table that does not have them.
#include <string>

#include "ui/control_model.h"

namespace vekt {

inline void set_text_if(ControlModel& c, const std::string& name, const std::string& text) {
    if (c.index_of(name) >= 0) c.set_text(name, text);
}
inline void set_enabled_if(ControlModel& c, const std::string& name, bool enabled) {
    if (c.index_of(name) >= 0) c.set_enabled(name, enabled);
}
inline void set_visible_if(ControlModel& c, const std::string& name, bool visible) {
    if (c.index_of(name) >= 0) c.set_visible(name, visible);
}
inline void set_checked_if(ControlModel& c, const std::string& name, bool ticked) {
    if (c.index_of(name) >= 0) c.set_checked(name, ticked);
}
inline void set_value_if(ControlModel& c, const std::string& name, int value) {
    if (c.index_of(name) >= 0) c.set_value(name, value);
}

}  // namespace vekt
