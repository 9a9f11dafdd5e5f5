#pragma once
// The in-view control panels beside the traces, as data. One table drives the hover test, the
// drawing and the press: each row is one widget with its panel, its number (the widget's place
// in the panels' record), its pattern, its place and size, its caption and the window control it
// stands for (what a press on it works: app/view/panel_actions.h). At most one panel is open; only
// its widgets are hovered, drawn and pressed. Where two widgets of a panel overlap, the first in
// table order takes the pointer.
//
// Places are in layout units, y up: the scene units of a view whose texts are readable as laid
// out. A button is placed by its centre and half sizes (the control-button test); a box (text
// field, wheel number) by its lower-left corner, its width in characters times the width of one
// character, and its height (the box test). On a smaller view a panel is drawn, hovered and pressed
// through its `panel_frame`, which grows it until its captions are readable; the corner row
// through `corner_frame`.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "controls/control_id.h"
#include "frame/cell_scale.h"

namespace vekt {

enum class Panel : std::uint8_t {
    MarkedEvents,
    Bookmarks,
    BatchStop,
    Differentials,
    DateTime,
    InputOutput,
    MagOffsets,
    BehaviourBuilder,  // opened from the bar; it has no widgets of its own yet
};
inline constexpr int panel_count = 8;
const char* panel_name(Panel p);

enum class WidgetPattern : std::uint8_t {
    PushButton,   // clicks its window control once
    CheckButton,  // toggles its state, ticking its window box or clicking its window button
    Choice,       // one of a pair of small buttons that set one choice
    Tab,          // selects itself and clears the others of its group
    TextField,    // a press toggles editing (and ends it everywhere else); keys type into it
    WheelNumber,  // the wheel steps it; a press does nothing
    SliderBar,    // a bar switched on by a press; the pointer sets it while on
    Inert,        // a list or frame drawn by the panel: a press does nothing
};

// The page of its panel a widget belongs to: some panels show one page at a time (the bookmark
// panel's three tabs, the differentials panel's channel and turning-point modes, the input and
// output panel's three tabs and, on its "What to save" tab, the save mode).
enum class WidgetPage : std::uint8_t {
    Always,
    BookmarksTab,
    CategoriesTab,
    MultisessionTab,
    Channels,
    TurningPoints,
    InputTab,
    OutputTab,
    SaveTab,         // every save mode
    SaveEventRange,  // save mode 1: from one event to another
    SaveSplitList,   // save mode 2: as per split list
};

// Which pages are shown now.
struct PanelPages {
    int bookmark_tab = 44;           // number of the selected bookmark tab (44, 45, 46), 0 none
    bool turning_points = false;     // the differentials panel's "Turning points" mode
    int io_tab = 166;                // number of the selected input and output tab, 0 none
    int save_mode = 0;               // 0 current split, 1 one event to another, 2 split list
};
bool widget_page_shown(WidgetPage page, const PanelPages& pages);

struct PanelWidget {
    Panel panel;
    std::int16_t number;     // 1 .. 180
    WidgetPage page;
    WidgetPattern pattern;
    bool box;                // placed as a box (lower-left corner) rather than by its centre
    bool placed;             // has a fixed place (false: placed by the layout at run time)
    double x, y;             // button centre or box lower-left corner
    double hw, hh;           // button half sizes
    std::int16_t chars;      // box width in characters
    double char_w, height;   // box: width of one character, height
    std::int8_t group;       // tabs and choices: widgets of one group exclude each other (0 none)
    const char* caption;     // drawn beside or in the widget ("" none)
    std::optional<ControlId> control;  // the window control it stands for; none: only its own state
};

inline constexpr int panel_widget_count = 180;

// Every widget, in record order (number k at index k - 1).
std::span<const PanelWidget> panel_widgets();
const PanelWidget& panel_widget(int number);

// The box test: strictly inside x < sx < x + chars char_w, y < sy < y + height (scene units).
bool boxlimitscheck(double sx, double sy, double x, double y, double char_w, int chars, double height);

// Texts of the panels, in layout units: captions (in, beside or above their widget) and the value
// a box shows are all this high. A box is laid out at least `panel_box_least_height` high (about
// its middle) so that its value fits in it; it is drawn and hit so.
inline constexpr double panel_text_height = 0.035;
inline constexpr double panel_box_least_height = panel_text_height / 0.8;

// The frame panel p is drawn through on a W x H view (pixels): grown up until its captions stand
// `readable_text_pixels` high and across as far as the view leaves room (its glyphs narrowed when
// less), about an anchor taken from its widgets on all its pages, so switching pages does not move
// it; then placed inside the view below the corner row and clear of the bar. Scale 1 on a view
// tall enough for the layout's texts.
CellFrame panel_frame(Panel p, int W, int H);

// Whether the widget holds the pointer at pixel (mx, my) of a W x H view (the pointer mapped
// through the panel's frame; strictly inside).
bool panel_widget_hit(const PanelWidget& w, int W, int H, int mx, int my);

// The widget is placed and shown on the open pages of its panel.
bool panel_widget_shown(const PanelWidget& w, const PanelPages& pages);

// The first shown widget of panel p under the pointer (its number), 0 when none.
int panel_widget_at(Panel p, const PanelPages& pages, int W, int H, int mx, int my);

struct WidgetRect {
    double x0, y0, x1, y1;
};
// The widget's rectangle in layout units (a box at least `panel_box_least_height` high).
WidgetRect panel_widget_layout_rect(const PanelWidget& w);
// The widget's rectangle as drawn on a W x H view, scene units.
WidgetRect panel_widget_rect(const PanelWidget& w, int W, int H);

// Centre of a widget as drawn on a W x H view, scene units (a box's middle).
struct WidgetCentre {
    double x, y;
};
WidgetCentre panel_widget_centre(const PanelWidget& w, int W, int H);

// Where the widget's caption stands, layout units: its first glyph's lower-left corner and its
// height; `height` 0 when it has none. A caption that fits its button is centred in it, a longer
// one stands to the right of it, a box's above it.
struct CaptionPlace {
    double x = 0, y = 0, height = 0, width = 0;
};
CaptionPlace panel_caption_place(const PanelWidget& w);
// Width of a text `height` high in the stroke font, glyphs as wide as they are high.
double panel_text_width(std::size_t chars, double height);

// The corner buttons: a row at the top-left corner of the view, laid out with half sizes 0.03,
// centre k at x = (0.08 - 1.5 W/H) + 0.08 k, y = 1.5 - 0.08, labels 0.03 high; drawn grown about
// the view's top-left corner through `corner_frame` until the labels are readable.
enum class CornerButton : std::uint8_t {
    FullView,
    Traces,
    ScreenCapture,
    Designer,
    Help,
    CursorColour,
    Background,
    PieCharts,
    MagCorrection,
    SmoothedSphere1,
    SmoothedSphere2,
};
inline constexpr int corner_button_count = 11;
struct CornerCell {
    CornerButton button;
    const char* flag;     // the hover flag's name
    const char* label;    // drawn in the button
    const char* caption;  // help line while hovered
};
std::span<const CornerCell> corner_cells();
inline constexpr double corner_label_height = 0.03;
inline constexpr double corner_half_size = 0.03;
CellFrame corner_frame(int W, int H);
// Centre of corner button k as drawn on a W x H view, scene units, and its drawn half size.
double corner_centre_x(int k, int W, int H);
double corner_centre_y(int W, int H);
double corner_drawn_half(int W, int H);
// The corner button under the pointer (index), -1 when none.
int corner_button_at(int W, int H, int mx, int my);

}  // namespace vekt
