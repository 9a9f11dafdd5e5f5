#pragma once
// The frame request and everything around it: deciding whether a frame is due, opening and
// closing the view, switching the slot system on, the render timer's routine and the capture of
// a frame into an image.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "view/render_state.h"

namespace vekt {

struct Workbench;

// Steps before a frame: keeps every slot inside the view, recomputes the pixel centres and the
// small values handed to the renderer. Returns true when a frame is due (view shown and
// something asked for one); the caller then draws and calls frame_presented.
bool call_opengl_create(Workbench& wb);

// After a frame was presented: counters, request flags, the autospin frame limit.
void frame_presented(Workbench& wb);

// Opens the view when it is closed, closes it when it is open.
void go_no_go_3d(Workbench& wb);
// "Show data" after a load: marks the first showing, then go_no_go_3d.
void go_3d_function(Workbench& wb);

// Switches the visualisation slot system on (or off again).
void enable_new_3d_system(Workbench& wb);

// The render timer's routine: interval, animations, frame request. Returns true when the view
// should draw a frame now.
bool call_3d_render_routine(Workbench& wb);

// Everything the renderer needs, gathered from the workbench.
RenderState make_render_state(const Workbench& wb);

// The captured image from a read-back frame: rows flipped (top row first) and red and blue
// swapped; with `invert` every byte b becomes 255 - b except in pure red, green and blue pixels.
std::vector<std::uint8_t> capture_image(const std::vector<std::uint8_t>& rgb_bottom_first, int W, int H, bool invert);

// "Start: d/m/yyyy h:m:s" of split p from the whole-file date planes (day, hour, minute, second,
// month, year - 2000; each `plane_length` bytes). Empty when the split starts past the planes.
std::string split_start_text(std::int32_t p, std::int64_t events_per_file, std::span<const std::uint8_t> day_counter_info,
                             std::int64_t plane_length);

}  // namespace vekt
