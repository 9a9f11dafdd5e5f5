#pragma once
// Turns the trace data into what the frame draws: one TraceDraw per shown component of every
// enabled trace row, coloured from the 2D colour scheme, and the overlay of strips, captions,
// value boxes and white-line times.
#include <vector>

#include "frame/render_state.h"
#include "frame/trace_planes.h"
#include "vis/trace_data.h"

namespace vekt {

struct ColourScheme2d;

// The traces of the enabled rows (raw components ticked in the first box group, smoothed ones in
// the second), their amplitude, scale, offset, baseline and invert tick from the trace table.
std::vector<TraceDraw> build_trace_draws(const TraceDataState& s, const TracePlanes& planes,
                                         const ColourScheme2d& scheme);

// Strips, captions of the enabled rows, the value box of `TraceDataState::value_box_rows` and the
// time texts. `text_scale`: the factor the view draws its texts by (readable_text_scale), which
// spaces the captions' lines.
void build_trace_overlay(const TraceDataState& s, const ColourScheme2d& scheme, TraceOverlayDraw& o,
                         double text_scale = 1.0);

// Everything of the in-view traces in a RenderState: window, white lines, traces, overlay.
void fill_render_state_traces(RenderState& rs, const TraceDataState& s, const TracePlanes& planes,
                              const ColourScheme2d& scheme);

// Scene height of one caption line: a caption is 0.05 high, so captions whose heights differ by
// at least this much never touch.
inline constexpr float caption_line_height = 0.06f;

// Moves captions that would print over an earlier one to the nearest free line (lines
// `line_height` apart), below their zero line first; captions already apart keep their place.
void separate_captions(std::vector<TraceCaptionDraw>& captions, float line_height = caption_line_height);

// A value as the value boxes write it: whole numbers without decimals, others with four.
std::string format_readout(double v);

}  // namespace vekt
