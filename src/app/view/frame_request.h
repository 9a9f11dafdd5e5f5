#pragma once
// The frame request and everything around it: deciding whether a frame is due, opening and
// closing the view, switching the slot system on, the render timer's routine and the capture of
// a frame into an image.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frame/render_state.h"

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

// The view's size in pixels as the window gave it (the view takes the window's room below the
// pages, so it may be smaller than asked for, and a resize by the user changes it): the hit
// tests' W and H, the ortho markers and the size boxes of "3 Dimensions" follow it.
void view_size_changed(Workbench& wb, int W, int H);

// Asks the window for a view of W x H pixels (the window fits it to the screen).
void request_view_size(Workbench& wb, int W, int H);

// "View width" / "View height" set (Enter in the box): the view takes the typed size, within the
// screen's limits, and the box shows the size taken.
void view_size_box_set(Workbench& wb);
// The same for the view's own size boxes of "3 Dimensions": the size boxes take their values.
void view_size_3d_box_set(Workbench& wb);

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
