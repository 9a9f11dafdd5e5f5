#pragma once
// The split navigator of a file of many splits.
#include "frame/view_hit_cells.h"

namespace vekt {

// A file of more split lengths than `navigator_shown_lengths` would give cells narrower than a
// pointer can hit: the navigator is zoomed. Its row of cells then shows one page of that many
// lengths (the page holding the selected split; consecutive pages share one length, so every odd
// split lies inside a page), and an overview strip below the cells stands for the whole file: a
// press on it selects the split at that place, whose page the row then shows.
inline constexpr int navigator_shown_lengths = 64;
inline constexpr double navigator_overview_y = 0.31, navigator_overview_hh = 0.025;
struct NavigatorPage {
    int n = 1;      // split lengths of the file (2n - 1 splits)
    int first = 0;  // first split length shown
    int shown = 1;  // split lengths shown
    bool zoomed() const { return shown < n; }
};
// The page that shows split p (0-based) of a file of n split lengths.
NavigatorPage navigator_page(int n, int p);
// The cell of split p on the page; false when the page does not show it.
bool navigator_page_cell(const NavigatorPage& page, int p, SplitCell& cell);
// The split cell of the page under the pointer, -1 when none.
int navigator_page_split_at(const NavigatorPage& page, int W, int H, int mx, int my);
// The split the overview strip of a zoomed navigator stands for under the pointer, -1 when the
// navigator is not zoomed or the pointer is off the strip.
int navigator_overview_split_at(int n, int W, int H, int mx, int my);

}  // namespace vekt
