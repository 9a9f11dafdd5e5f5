#pragma once
// State of the in-view traces that the frame reads besides the visible window and the white lines
// (those have one owner, `TraceDataState::window`): the band edges, the trace layout, the split
// navigator and the button bar.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vekt {

// A bookmark as the traces show it: its range in samples of the loaded split and its colour.
struct BookmarkBand {
    std::int64_t first = 0, last = 0;
    std::array<float, 4> rgba{1, 1, 1, 0.3f};
    std::string tag{};  // its category's name, written above the band when tags are shown
};

// The switches of the "Bookmarks" page that say how the bands are drawn.
struct BookmarkDisplay {
    bool limit_lines = true;  // "Show bookmark limit lines (2D)": a line at each end of a band
    bool fill = true;         // "Fill between bookmark lines"
    bool tags = false;        // "Show bookmark tags"
    bool hidden = false;      // "Hide bookmarks": no band at all
    bool enhance = false;     // "Enhance Bookmark fill": the fill twice as opaque
};

struct TraceViewState {
    bool which_3d_show_2d_trace = true;   // the traces are shown in the view
    float _3d_2d_trace_left = 0.34f;
    float _3d_2d_trace_width = 1.202f;
    float _3d_white_lines_end1 = 0.2f;
    float _3d_white_lines_end2 = -1.411f;
    // The bookmark band, scene y; the renderer takes the lower and the upper of the two.
    // "Set visual height of Bookmarks" writes the lower into end1. The marked-event band's edges
    // belong to the trace data (`TraceDataState`), whose strips stand on them.
    float _3d_bookmarks_end1 = 0.25f;
    float _3d_bookmarks_end2 = 0.35f;
    std::int32_t white_line_fill_strength = 10;  // percent; the wheel over the white-lines button sets it
    bool _3d_2d_split_navigate_enabled = false;
    std::int32_t which_3d_2d_graphs_split_navigate_split_hit_val_sel = 0;
    std::int32_t which_3d_2d_graphs_split_navigate_split_hit_val = -1;
    bool which_3d_2d_graphs_split_navigate_load_controls_ready = false;
    bool which_3d_2d_graphs_split_navigate_cancel_controls_ready = false;
    bool which_3d_2d_graphs_split_navigate_left_tri_ready = false;
    bool which_3d_2d_graphs_split_navigate_right_tri_ready = false;
    std::vector<std::int32_t> hist_of_bookmarks_split;      // 400 bins
    std::array<std::uint8_t, 19> buttons{};                 // the BUTTONS record
    // The trace-control cell: hovered, the row the wheel chose there, and whether the trace
    // controls are locked on a row (the row itself is the trace table's
    // `which_3d_2d_graphs_controls_locked_val`).
    bool which_3d_2d_graphs_controls_ready = false;
    std::int32_t which_3d_2d_graphs_controls = 0;
    bool which_3d_2d_graphs_controls_locked = false;
    std::vector<BookmarkBand> bookmark_bands;               // bookmarks of enabled categories in the split
    BookmarkDisplay bookmark_display;
};

}  // namespace vekt
