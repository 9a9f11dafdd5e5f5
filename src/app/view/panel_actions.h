#pragma once
// What the widgets of the in-view control panels and the corner buttons do (the widgets
// themselves, their places and pages and the window control each stands for, are the table of
// frame/panel_widgets.h; the few widgets whose press runs something besides are listed in
// panel_actions.cpp). A widget acts through the window control it stands for: a push button runs
// that button's own click handler, a check button ticks that box, a text field edits that box and
// a wheel number shows its value there, so the panel and the window's pages always read the same
// settings.
#include <optional>

#include "app/view/view_input.h"
#include "frame/panel_widgets.h"
#include "frame/view_hit_cells.h"

namespace vekt {

struct Workbench;

// Whether a press on the widget does anything at all in this program (wheel numbers, lists and
// widgets whose operation the program does not have take no press).
bool panel_widget_has_action(const Workbench& wb, const PanelWidget& w);

// The open panel, if any (at most one is open).
std::optional<Panel> open_panel(const Workbench& wb);
// The pages of the panels shown now (tabs, modes, the save mode).
PanelPages panel_pages(const Workbench& wb);

// A press on a panel's bar button (or the date-and-time button): that panel opens or closes;
// opening it closes the others, ends editing in every text field, selects the input and output
// panel's Input tab and returns the differentials panel's lists to their first rows.
void toggle_panel(Workbench& wb, ViewAction bar_button);

// Recomputes the hovered widget of the open panel and the hovered corner button.
void panel_hover(Workbench& wb, const PointerInput& in);
void clear_panel_hover(Workbench& wb);

// A press on the open panel's hovered widget: its action, once. True when the press landed on a
// widget (it then goes no further, whether or not the widget answers a press).
bool panel_press(Workbench& wb, const PointerInput& in, PressButton button);

// A press on a corner button. True when the press landed on one.
bool corner_press(Workbench& wb, const PointerInput& in, PressButton button);

// A key while a text field of a panel is being edited: digits, sign, point and letters type into
// it, Backspace removes the last character, Enter ends editing. The bookmark export range, the
// minimum bookmark size and the minutes per auto-created bookmark take their number only at Enter,
// limited (1 to the number of bookmarks, 1 to 999999, 1 to 60), and show it back; Escape drops
// what was typed there. True when the key was taken.
bool panel_key(Workbench& wb, int key, Modifiers mods);

// The background's fade-in: one step per frame while it runs (36 down to 2 in steps of 2).
void background_fade_step(Workbench& wb);

}  // namespace vekt
