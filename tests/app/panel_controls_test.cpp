// The window control each widget of the in-view panels stands for: the widget table names the
// same control for every widget as it always has, and a press on the widget where it is drawn
// works that control (its button's click, its box's tick, its text shown and edited in the
// widget); the two widgets that run something besides do it.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/view/panel_actions.h"
#include "app/common/workbench.h"
#include "controls/control_model.h"
#include "controls/control_names.h"
#include "support/panel_hand.h"
#include "frame/panel_widgets.h"

namespace vekt::testing {
namespace {

// Widget number -> the window control it stands for, written out apart from the widget table.
// Widgets missing here stand for no control.
const std::map<int, std::string> recorded_controls = {
    {1, "expression_build_clear_all_marked_events_value_tb"},
    {2, "expression_build_clear_all_marked_events_value_button"},
    {3, "expression_build_clear_marked_events_value_tb"}, {4, "expression_build_clear_marked_events_value_button"},
    {5, "expression_build_clear_marked_events_button"}, {6, "clear_me_white_lines_proximity_button"},
    {7, "clear_me_white_lines_proximity_less_button"}, {8, "clear_me_white_lines_proximity_greater_button"},
    {9, "clear_me_white_lines_proximity_tb"}, {10, "clear_me_white_lines_proximity_me_val_tb"},
    {11, "clear_me_whole_file_proximity_button"}, {12, "clear_me_whole_file_proximity_less_button"},
    {13, "clear_me_whole_file_proximity_greater_button"}, {14, "clear_me_whole_file_proximity_tb"},
    {15, "clear_me_whole_file_proximity_me_val_tb"}, {16, "mark_global_events_xyz_button"},
    {17, "mark_global_events_xyz_tbx"}, {18, "mark_global_events_xyz_tby"}, {19, "mark_global_events_xyz_tbz"},
    {20, "expression_build_marked_events_merge_button"}, {21, "expression_build_marked_events_merge_tb"},
    {22, "expression_build_marked_events_category_value_tb"}, {23, "bitwise_send_me_button"},
    {24, "bitwise_marked_event_tb"}, {25, "bitwise_send_val_tb"}, {26, "bitwise_send_merge_cb"},
    {27, "expression_build_marked_events_colours_button"}, {28, "show_marked_events_names_button"},
    {29, "expression_build_clear_all_marked_events_button"}, {30, "button36"},
    {32, "bookmark_initialise_multisession_button"}, {33, "bookmark_multisession_save_button"},
    {34, "bookmark_multisession_save_category_button"}, {47, "bookmark_export_stop"}, {48, "bookmark_export_start"},
    {49, "bookmarks_mark_events_first_nine_button"}, {50, "copy_me_labels_to_bookmark_categories_button"},
    {51, "autocreate_bookmarks_from_ME_all_btw_white_lines_button"},
    {52, "autocreate_bookmarks_from_ME_whole_file_button"}, {53, "autocreate_bookmarks_from_ME_split_button"},
    {55, "autocreate_bookmarks_from_ME_value_n_btw_white_lines_button"}, {56, "bookmarks_autocreate_go_button"},
    {57, "bookmarks_autocreate_hours_combo"}, {58, "bookmarks_mark_events_category_button"},
    {62, "bookmark_category_set_button"}, {65, "delete_bookmark_do_action_button"},
    {66, "load_save_bookmark_do_action_button"}, {70, "bookmark_delete_less_size_tb"},
    {71, "colour_2D_by_category_cb"}, {72, "bookmarks_convert_category_to_me_button"}, {73, "bookmarks_me_value_tb"},
    {74, "go_to_bookmark_split_button"}, {82, "diffs_turning_points_pos_cb"}, {83, "diffs_turning_points_neg_cb"},
    {84, "diffs_turning_points_mark_events_cb"}, {85, "diffs_turning_points_fix_max_cb"},
    {91, "diffs_turning_points_bookmark_button"}, {92, "turning_points_convert_button"},
    {99, "differential_channels_add_button"}, {100, "differential_channels_process_button"},
    {101, "differential_channels_clear_button"}, {102, "differentials_live_range_tb"},
    {105, "differential_channels_process_button"}, {106, "differential_channels_coeffs_button"},
    {109, "set_working_directory_button"}, {126, "save_total_event_start_tb_set_button"},
    {127, "save_total_event_stop_tb_set_button"}, {128, "save_total_event_button"}, {132, "export_all_data"},
    {133, "geomag_offset_x_tb"}, {134, "geomag_offset_y_tb"}, {135, "geomag_offset_z_tb"},
    {136, "geomag_offset_set_button"}, {137, "apply_ellipsoid_values_button"}, {138, "Compass_offset_set_button"},
    {150, "set_start_date_button"}, {156, "compass_1_neg_button"}, {157, "compass_2_neg_button"},
    {158, "compass_3_neg_button"}, {159, "compass_4_neg_button"}, {160, "compass_5_neg_button"},
    {161, "mag_compass_final_pitch_invert_cb"}, {162, "mag_compass_final_roll_invert_cb"},
    {163, "orientation_scene_QM_compass_offset_tb"}, {164, "heading_heave_1g_correction_tb"},
    {165, "heading_heave_1g_correction_cb"}, {169, "load_tdo_data_button"}, {170, "select_audio_file_button"},
    {172, "load_global_marked_events_button"}, {173, "load_global_rotation_button"},
    {174, "load_global_bitwise_matrix_button"}, {175, "save_data_button"},
    {176, "export_global_marked_events_button"}, {177, "tdo_export_file"},
    {178, "export_global_rotation_matrix_button"}, {179, "export_global_bitwise_matrix_button"},
    {180, "all_file_stats"},
};

std::string control_name(const PanelWidget& w) { return w.control ? std::string(w.control->name()) : std::string(); }

TEST(PanelControls, EachWidgetStandsForTheWindowControlItAlwaysHasOfAKindItsPatternCanWork) {
    const ControlTable& table = main_window_controls();
    int with_control = 0;
    for (const PanelWidget& w : panel_widgets()) {
        const auto it = recorded_controls.find(w.number);
        EXPECT_EQ(control_name(w), it == recorded_controls.end() ? std::string() : it->second) << w.number;
        if (!w.control) continue;
        ++with_control;
        // The control is declared by its area, and the press can work it: a push button clicks a
        // button, a field shows a box or a list, a tab or choice ticks a box or clicks a button.
        ASSERT_GE(table.index_of(*w.control), 0) << control_name(w);
        const ControlKind k = table.at(*w.control).kind;
        std::set<ControlKind> can;
        switch (w.pattern) {
            case WidgetPattern::PushButton: can = {ControlKind::Button}; break;
            case WidgetPattern::TextField: can = {ControlKind::TextBox, ControlKind::ComboBox}; break;
            case WidgetPattern::WheelNumber: can = {ControlKind::TextBox}; break;
            case WidgetPattern::CheckButton:
            case WidgetPattern::Choice:
            case WidgetPattern::Tab: can = {ControlKind::Button, ControlKind::CheckBox, ControlKind::RadioButton}; break;
            case WidgetPattern::SliderBar:
            case WidgetPattern::Inert: break;
        }
        EXPECT_TRUE(can.count(k)) << w.number << " " << control_name(w);
    }
    EXPECT_EQ(with_control, static_cast<int>(recorded_controls.size()));
}

// Names of the window's buttons whose click handler ran, in order.
std::vector<std::string>& clicked_buttons() {
    static std::vector<std::string> names;
    return names;
}

// The main window's control table with each button's click handler noting the button's name
// before it runs; a button without a handler keeps none.
const ControlTable& noting_controls() {
    static const ControlTable table = [] {
        ControlTable t = main_window_controls();
        for (const ControlDef& d : main_window_controls().rows())
            if (d.kind == ControlKind::Button && d.on_click)
                t.find(d.name)->on_click = [name = d.name, run = d.on_click](Workbench& wb) {
                    clicked_buttons().push_back(name);
                    run(wb);
                };
        return t;
    }();
    return table;
}

// The panels worked on a workbench whose controls are the noting table's, built before the
// recording is loaded as the workbench builds its own.
class PanelPresses : public Panels {
protected:
    PanelPresses() { wb.controls = ControlModel(noting_controls()); }
};

TEST_F(PanelPresses, EveryWidgetPressedWhereItIsDrawnWorksItsOwnWindowControl) {
    const ControlTable& table = wb.controls.table();
    // What a press on each kind of control shows, by widget number.
    std::set<int> clicked, ticked, shown, silent_buttons, none_worked, behind_others;
    for (const BarPanel& bp : bar_panels) {
        if (bp.panel == Panel::BehaviourBuilder) continue;
        open(bp.button);
        for (const PanelPages& g : page_sets(bp.panel)) {
            show_pages(bp.panel, g);
            for (const PanelWidget& w : panel_widgets()) {
                if (w.panel != bp.panel || !panel_widget_shown(w, g)) continue;
                const Px p = centre(w.number);
                move(p);
                if (ps.hovered != w.number) {
                    behind_others.insert(w.number);  // an earlier widget of the page holds its centre
                    continue;
                }
                PanelWidgetState& st = ps.w[static_cast<std::size_t>(w.number)];
                clicked_buttons().clear();
                if (!w.control) {
                    click(p);
                    EXPECT_TRUE(clicked_buttons().empty()) << w.number << " clicked " << ::testing::PrintToString(clicked_buttons());
                    none_worked.insert(w.number);
                } else {
                    const ControlId c = *w.control;
                    const ControlDef& d = table.at(c);
                    switch (d.kind) {
                        case ControlKind::Button:
                            click(p);
                            if (!d.on_click) {
                                silent_buttons.insert(w.number);  // the window's button does nothing yet
                            } else {
                                ASSERT_FALSE(clicked_buttons().empty()) << w.number;
                                EXPECT_EQ(clicked_buttons().front(), d.name) << w.number;
                                clicked.insert(w.number);
                            }
                            break;
                        case ControlKind::CheckBox:
                        case ControlKind::RadioButton: {
                            // The window's box ticked the other way first: the press must turn it.
                            const bool will = w.pattern == WidgetPattern::Choice || st.state == 0;
                            wb.controls.set_checked(c, !will);
                            click(p);
                            EXPECT_EQ(wb.controls.checked(c), will) << w.number << " " << d.name;
                            EXPECT_EQ(st.state != 0, will) << w.number;
                            ticked.insert(w.number);
                            break;
                        }
                        case ControlKind::TextBox:
                        case ControlKind::ComboBox: {
                            // A value only this widget's box holds, shown by the widget: while
                            // hovered, and when a press on a text field starts editing it.
                            std::string marker;
                            if (d.kind == ControlKind::TextBox) {
                                marker = std::to_string(7000 + w.number);
                                wb.controls.set_text(c, marker);
                            } else {
                                const int entries = static_cast<int>(wb.controls.state(c).items.size());
                                ASSERT_GT(entries, 1) << d.name;
                                const int k = w.number % entries;
                                wb.controls.set_selected(c, k);
                                marker = std::to_string(k + 1);
                            }
                            move(p);
                            EXPECT_EQ(st.text, marker) << w.number << " " << d.name;
                            if (w.pattern == WidgetPattern::TextField) {
                                st.text.clear();
                                click(p);
                                EXPECT_TRUE(st.editing) << w.number;
                                EXPECT_EQ(st.text, marker) << w.number << " " << d.name;
                                click(p);
                                EXPECT_FALSE(st.editing) << w.number;
                            }
                            shown.insert(w.number);
                            break;
                        }
                        default: ADD_FAILURE() << w.number << " stands for " << d.name;
                    }
                }
                // What the press opened or switched is put back: the panel, then its pages.
                if (open_panel(wb) != bp.panel) open(bp.button);
                ASSERT_EQ(open_panel(wb), bp.panel) << w.number;
                show_pages(bp.panel, g);
            }
        }
        click(bar(bp.button));
    }
    // Every widget was reached once its own way, except those whose centre an earlier widget of
    // their page holds (they are pressed in their uncovered part by the layout tests).
    EXPECT_EQ(behind_others, (std::set<int>{22, 78, 81}));
    std::set<int> with_control;
    for (const auto& [n, name] : recorded_controls)
        if (panel_widget(n).placed && !behind_others.count(n)) with_control.insert(n);
    std::set<int> worked = clicked;
    worked.insert(ticked.begin(), ticked.end());
    worked.insert(shown.begin(), shown.end());
    worked.insert(silent_buttons.begin(), silent_buttons.end());
    EXPECT_EQ(worked, with_control);
    EXPECT_TRUE(silent_buttons.empty()) << ::testing::PrintToString(silent_buttons);
    EXPECT_GT(clicked.size(), 50u);
    EXPECT_GT(ticked.size(), 5u);
    EXPECT_GT(shown.size(), 20u);
}

TEST_F(PanelPresses, TheHeadingApplyRecomputesTheHeadingAndCorrectTimeDateClosesItsPanel) {
    // The heading's "Apply" stands for no window control: it recomputes the heading with the
    // correction the window's box holds.
    open(ViewAction::MagOffsetsPanel);
    wb.controls.set_text(ctl::orientation_scene_QM_compass_offset_tb, "12.5");
    ASSERT_NE(wb.mirrors.heading_correction_val, 12.5);
    clicked_buttons().clear();
    EXPECT_EQ(press_widget(149), std::vector<int>{149});
    EXPECT_EQ(wb.mirrors.heading_correction_val, 12.5);
    EXPECT_TRUE(clicked_buttons().empty());

    // "Correct time/date" clicks the window's button, then closes its panel.
    open(ViewAction::DateTimePanel);
    ASSERT_EQ(open_panel(wb), Panel::DateTime);
    EXPECT_EQ(press_widget(150), std::vector<int>{150});
    EXPECT_EQ(clicked_buttons(), std::vector<std::string>{"set_start_date_button"});
    EXPECT_FALSE(open_panel(wb).has_value());
}

}  // namespace
}  // namespace vekt::testing
