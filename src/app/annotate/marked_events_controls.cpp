// Controls of the "Marked Events / Bitwise" page, its banding and label panels, the marked-event
// and flag file buttons of the file pages and the flag-layer clearing of the sliders page.
#include <stdexcept>
#include <string>
#include <tuple>

#include "app/annotate/band_heights.h"
#include "app/annotate/marked_events_actions.h"
#include "app/annotate/marked_events_bookmarks.h"
#include "app/common/page_names.h"
#include "app/common/workbench.h"
#include "app/common/control_areas.h"
#include "controls/control_groups.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

constexpr const char* page = "Marked Events / Bitwise";

// Starts as a hidden label and is then turned into a group, so a panel stays out of sight until a
// button shows it.
ControlDef group(ControlId name, const char* caption) {
    ControlDef d = label(name, caption, page, false);
    d.kind = ControlKind::Group;
    return d;
}

// The handler is set on the row inside the table, through the reference add returns, because the
// local definition has already been moved from. Both arguments are taken by value so that they can
// be moved.
void on_click(ControlTable& t, ControlDef d, Handler h) { t.add(std::move(d)).on_click = std::move(h); }

// For rows that other code has declared and this code only completes. A missing row throws while
// the table is being built, naming the control, instead of leaving a null pointer to be followed.
ControlDef& existing(ControlTable& t, const std::string& name) {
    ControlDef* d = t.find(name);
    if (d == nullptr) throw std::logic_error("undeclared control: " + name);
    return *d;
}

void show(Workbench& wb, ControlId panel, bool on) { wb.controls.set_visible(panel, on); }

// The label boxes are declared apart from the panel, so each is switched together with it; showing
// the panel alone would not change them.
void show_labels(Workbench& wb, bool on) {
    show(wb, ctl::marked_events_labels_panel, on);
    for (ControlId box : marked_event_label_boxes) wb.controls.set_visible(box, on);
}

}  // namespace

// Fills the table only; no action runs here. The handlers capture nothing and receive the
// Workbench when they are called, so the table does not depend on a particular one. The nine label
// boxes and the behaviour builder's value box must already be in the table, or `existing` throws
// part way through.
void add_marked_events_controls(ControlTable& t) {
    on_click(t, button(ctl::expression_build_clear_all_marked_events_button, "Clear all Marked Events; whole file", page),
             clear_all_marked_events_Click);
    on_click(t, button(ctl::expression_build_clear_marked_events_button, "Clear Marked Events between white lines", page),
             clear_marked_events_white_lines_Click);
    on_click(t,
             button(ctl::expression_build_clear_all_marked_events_value_button, "Clear whole data file Marked Events with value:",
                    page),
             clear_all_marked_events_value_Click);
    // Carries the same caption as its button because the two belong together. It is separate from
    // the shared current value: editing it does not alter the boxes tied together by
    // marked_event_value_box_changed.
    t.add(text_box(ctl::expression_build_clear_all_marked_events_value_tb, "Clear whole data file Marked Events with value:",
                   page, "1"));
    on_click(t,
             button(ctl::expression_build_clear_marked_events_value_button,
                    "Clear between white lines Marked Events with value:", page),
             clear_marked_events_value_white_lines_Click);
    t.add(text_box(ctl::expression_build_clear_marked_events_value_tb, "Clear between white lines Marked Events with value:",
                   page, "1"));
    on_click(t,
             button(ctl::expression_build_marked_events_merge_button,
                    "Merge Marked events with proximity of datapoints (matching Marked Event value)", page),
             merge_marked_events_Click);
    t.add(text_box(ctl::expression_build_marked_events_merge_tb, "Proximity (samples)", page, "1"));
    // One of three boxes showing the same current value; the others are on the bookmark page and
    // in the behaviour builder. Each passes its own id to the same function, which needs to know
    // which box was edited so that it can update the other two.
    ControlDef& value = t.add(text_box(ctl::marked_events_category_value_tb, "Marked Event value", page, "1"));
    value.on_change = [](Workbench& wb) { marked_event_value_box_changed(wb, ctl::marked_events_category_value_tb); };

    on_click(t, button(ctl::mark_global_events_xyz_button, "Mark Global Events X to Y with ME value Z", page),
             mark_global_events_xyz_Click);
    t.add(text_box(ctl::mark_global_events_xyz_tbx, "X", page, "0"));
    t.add(text_box(ctl::mark_global_events_xyz_tby, "Y", page, "0"));
    t.add(text_box(ctl::mark_global_events_xyz_tbz, "Z", page, "1"));

    on_click(t,
             button(ctl::clear_me_white_lines_proximity_button,
                    "Clear Marked Events between white lines with band-width less than X of ME value Y", page),
             clear_me_proximity_white_lines_Click);
    // The handler passes only the direction, true for less and false for greater, and not which
    // search it belongs to. The mode is therefore common to the white-line search and the
    // whole-file search.
    on_click(t, button(ctl::clear_me_white_lines_proximity_less_button, "<", page), [](Workbench& wb) { set_band_width_mode(wb, true); });
    on_click(t, button(ctl::clear_me_white_lines_proximity_greater_button, ">", page),
             [](Workbench& wb) { set_band_width_mode(wb, false); });
    t.add(text_box(ctl::clear_me_white_lines_proximity_me_val_tb, "ME value", page, "1"));
    t.add(text_box(ctl::clear_me_white_lines_proximity_tb, "Band-width", page, "1000"));
    on_click(t,
             button(ctl::clear_me_whole_file_proximity_button,
                    "Clear Marked Events whole file with band-width less than X of ME value Y", page),
             clear_me_proximity_whole_file_Click);
    // Sets the same mode as the "<" button of the white-line search, so a click here changes the
    // comparison for both. Only the value and width boxes below are separate for each search.
    on_click(t, button(ctl::clear_me_whole_file_proximity_less_button, "<", page), [](Workbench& wb) { set_band_width_mode(wb, true); });
    on_click(t, button(ctl::clear_me_whole_file_proximity_greater_button, ">", page),
             [](Workbench& wb) { set_band_width_mode(wb, false); });
    t.add(text_box(ctl::clear_me_whole_file_proximity_me_val_tb, "ME value", page, "1"));
    t.add(text_box(ctl::clear_me_whole_file_proximity_tb, "Band-width", page, "1000"));

    // Banding panel.
    on_click(t, button(ctl::button36, "Marked Events 'banding' controls", page),
             [](Workbench& wb) { show(wb, ctl::marked_events_banding_panel, true); });
    t.add(group(ctl::marked_events_banding_panel, "Marked Events banding"));
    // Seven boxes in one list: the marked-event values of the three bands, then their widths, then
    // the value for conflicts. Each tuple has to deduce to the same type, a control id and two C
    // strings; a std::string in one row would stop the list from compiling.
    for (const auto& [name, caption, text] : {
             std::tuple{ctl::marked_events_banding_panel_ame_tb, "Band A", "2"},
             std::tuple{ctl::marked_events_banding_panel_bme_tb, "Band B", "1"},
             std::tuple{ctl::marked_events_banding_panel_cme_tb, "Band C", "5"},
             std::tuple{ctl::marked_events_banding_panel_a_tb, "Band A width", "100"},
             std::tuple{ctl::marked_events_banding_panel_b_tb, "Band B width", "1000"},
             std::tuple{ctl::marked_events_banding_panel_c_tb, "Band C width", "100"},
             std::tuple{ctl::marked_events_banding_conflict_tb, "If there is a conflict with previous sub bands, use ME value:", "3"},
         })
        t.add(text_box(name, caption, page, text));
    // The three searches have no boxes of their own: the panel holds a single set of band values
    // and widths, whichever range is searched.
    on_click(t, button(ctl::marked_events_banding_white_lines_button, "Search between white lines", page), banding_white_lines_Click);
    on_click(t, button(ctl::marked_events_banding_split_button, "Search current split", page), banding_split_Click);
    on_click(t, button(ctl::marked_events_banding_whole_file_button, "Search whole file", page), banding_whole_file_Click);
    // Only hides the panel; the texts in its boxes are not reset, so they are still there when it
    // is opened again.
    on_click(t, button(ctl::marked_events_banding_close_button, "Close", page),
             [](Workbench& wb) { show(wb, ctl::marked_events_banding_panel, false); });

    // Label panel: the nine label boxes are declared with the file's label block.
    on_click(t, button(ctl::show_marked_events_names_button, "Adjust Marked Events labels", page),
             [](Workbench& wb) { show_labels(wb, true); });
    t.add(group(ctl::marked_events_labels_panel, "Marked Events labels"));
    on_click(t, button(ctl::marked_events_labels_close_button, "Close", page), [](Workbench& wb) { show_labels(wb, false); });

    // Starts ticked, so marks are drawn from the beginning.
    t.add(check_box(ctl::exp_builder_marked_events_cb, "Display marked events on 2D graphs", page, true)).on_change =
        [](Workbench& wb) {
            // The trace state keeps its own copy of the tick, which has to be updated before the
            // refresh, or the redraw would still go by the previous setting. The bookmark
            // conversions set the same pair when they switch the display on.
            wb.traces.exp_builder_marked_events_cb_val = wb.controls.checked(ctl::exp_builder_marked_events_cb);
            refresh_marked_events(wb);
        };

    // Marked events to a flag layer.
    on_click(t, button(ctl::bitwise_send_me_button, "Copy Marked Events to Bitwise Ch", page), bitwise_send_me_button_actual);
    // Source and target of the copy: the value to look for and the flag layer that receives it.
    // Layers are counted from 1 to 16 in the captions, not from 0.
    t.add(text_box(ctl::bitwise_marked_event_tb, "with ME value", page, "1"));
    t.add(text_box(ctl::bitwise_send_val_tb, "to bitwise channel (1-16)", page, "1"));
    t.add(check_box(ctl::bitwise_send_merge_cb, "Merge?", page, false));
    // Placed on the sliders page, away from the copy controls, and with its own layer box, so
    // clearing does not use the target chosen for copying.
    on_click(t, button(ctl::bitwise_clear_bit_button, "Clear bit 1-16", pages::sliders), bitwise_clear_bit_Click);
    t.add(text_box(ctl::bitwise_clear_bit_tb, "Clear bit 1-16", pages::sliders, "1"));

    // Files.
    on_click(t, button(ctl::export_global_marked_events_button, "Export Global Marked Events", pages::save),
             global_marked_events_export_actual);
    on_click(t, button(ctl::load_global_marked_events_button, "Load Global Marked Events", pages::load),
             load_global_marked_events_actual);
    on_click(t, button(ctl::export_global_bitwise_matrix_button, "Export Global Bitwise channel data", pages::save),
             export_global_bitwise_actual);
    on_click(t, button(ctl::load_global_bitwise_matrix_button, "Load Global Bitwise matrix", pages::load), load_global_bitwise_actual);

    // Rows declared earlier for the file's label block and the behaviour builder.
    for (ControlId name : marked_event_label_boxes) {
        // `existing` returns the stored row, so the box keeps its other settings and only its page
        // and handler are replaced. All nine share one handler without an index, because it reads
        // the whole set of boxes again on every edit.
        ControlDef& box = existing(t, name);
        box.page = page;
        box.on_change = update_ME_label_array;
    }
    // The third box of the shared current value. Its row is declared elsewhere, so only the
    // handler is added and its page stays as it was.
    ControlDef& builder_value = existing(t, ctl::expression_build_marked_events_category_value_tb);
    builder_value.on_change = [](Workbench& wb) {
        marked_event_value_box_changed(wb, ctl::expression_build_marked_events_category_value_tb);
    };

    // The conversions to and from bookmarks, on the two bookmark pages.
    add_marked_event_bookmark_controls(t);

    on_click(t, button(ctl::marked_events_set_height_button, "Set visual height of Marked Events", page),
             marked_events_set_height_button_Click);
}

namespace {

// The group "Marked Events controls" of the behaviour builder page with its settings, shown by
// "Options" and hidden by its "Close".
constexpr ControlId options_group[] = {ctl::marked_events_groupbox, ctl::bookmark_extend_cb, ctl::bookmark_extend_tb,
                                       ctl::bookmark_extend_left_cb, ctl::bookmark_extend_right_cb,
                                       ctl::marked_events_groupbox_close_button};

// Goes strictly by options_group: a control added to the group but left out of that list would
// stay hidden after "Options". The "Options" button itself is not in the list and so remains
// visible to open the group again.
void show_options(Workbench& wb, bool on) {
    for (ControlId name : options_group) wb.controls.set_visible(name, on);
}

}  // namespace

// Apart from the "Options" button, each row is created hidden, matching the closed state that
// show_options(wb, false) produces.
void add_marked_events_options_controls(ControlTable& t) {
    const char* builder = "Behaviour builder";
    on_click(t, button(ctl::marked_events_button, "Options", builder), [](Workbench& wb) { show_options(wb, true); });
    ControlDef box = label(ctl::marked_events_groupbox, "Marked Events controls", builder, false);
    // The kind is set before the definition is moved into the table; `box` must not be used after
    // that move.
    box.kind = ControlKind::Group;
    t.add(std::move(box));
    // The first false is the tick and the second the visibility. The extension therefore starts
    // off with neither side chosen, and the length box is prefilled with 10.
    t.add(check_box(ctl::bookmark_extend_cb, "Behaviour Builder search results - Extend Marked Events by", builder, false, false));
    t.add(text_box(ctl::bookmark_extend_tb, "Extend Marked Events by", builder, "10", false));
    t.add(check_box(ctl::bookmark_extend_left_cb, "Extend left?", builder, false, false));
    t.add(check_box(ctl::bookmark_extend_right_cb, "Extend right?", builder, false, false));
    on_click(t, button(ctl::marked_events_groupbox_close_button, "Close", builder, false), [](Workbench& wb) { show_options(wb, false); });
}

}  // namespace vekt
