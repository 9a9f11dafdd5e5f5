// The control rows of the wave files: "Load audio file" on the load page.
#include "app/common/control_areas.h"
#include "app/common/page_names.h"
#include "app/instruments/audio_actions.h"
#include "controls/control_names.h"

namespace vekt {

void add_audio_controls(ControlTable& t) {
    t.add(button(ctl::select_audio_file_button, "Load audio file", pages::load)).on_click = load_audio_files_actual;
}

}  // namespace vekt
