// Rule-set files and control-settings files as a user makes them: the builder filled through its
// page, "Save rule set" / "Save settings" through the chooser, the file loaded into a fresh window
// and saved again to the same bytes; damaged files refused with nothing changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/common/workbench.h"
#include "app/load/load_pipeline.h"
#include "app/shell/assembly.h"
#include "controls/control_table.h"
#include "app/rules_support.h"
#include "support/page_hand.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(RuleSetFile, SaveLoadSaveGivesTheSameBytes) {
    TempDir dir;
    TestBench a;
    add_term(a.wb, 0, 9, 0, "0.3", 0);
    add_term(a.wb, 1, 140, 2, "-20.5", 0);
    add_term(a.wb, 0, 7, 4, "1e3", 1);
    enter(a.wb, "expression_build_duration_tb", "40");
    enter(a.wb, "expression_build_blindspot_tb", "3");
    enter(a.wb, "expression_build_stored_expression_name_tb", "Dive\twith tab");
    choose(a.wb, "expression_build_bookmark_categories_combo", 6);
    press(a.wb, "expression_build_store_button");
    enter(a.wb, "expression_build_expression_tb", "Ch ( \"VeDBA\" ) < 0.05 Duration ( 400 )");
    enter(a.wb, "expression_build_stored_expression_name_tb", "Rest");
    choose(a.wb, "expression_build_output_combo", 1);
    press(a.wb, "expression_build_store_button");
    const std::string expression = a.wb.controls.text("expression_build_expression_tb");

    a.fakes.files.choices.push_back({true, dir.file("walking.txt"), 0});
    press(a.wb, "expression_build_save_rules_button");
    const std::string first = read_text_file(dir.file("exp_build_walking.txt"));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.substr(0, 4), "43\r\n");
    EXPECT_NE(first.find("Dive with tab\t0\t6\t"), std::string::npos);

    TestBench b;
    b.fakes.files.choices.push_back({true, dir.file("exp_build_walking.txt"), 0});
    press(b.wb, "expression_build_load_rules_button");
    EXPECT_EQ(b.wb.rules.terms, a.wb.rules.terms);
    EXPECT_EQ(b.wb.rules.stored, a.wb.rules.stored);
    EXPECT_EQ(b.wb.controls.text("expression_build_duration_tb"), "40");
    EXPECT_EQ(b.wb.controls.state("expression_builder_expression_list_combo").items,
              (std::vector<std::string>{"Dive with tab", "Rest"}));
    choose(b.wb, "expression_builder_expression_list_combo", 1);
    press(b.wb, "expression_build_stored_expression_load_button");
    EXPECT_EQ(b.wb.controls.text("expression_build_expression_tb"), expression);
    EXPECT_EQ(b.wb.controls.selected("expression_build_output_combo"), 1);

    b.fakes.files.choices.push_back({true, dir.file("exp_build_again.txt"), 0});
    press(b.wb, "expression_build_save_rules_button");
    EXPECT_EQ(read_text_file(dir.file("exp_build_again.txt")), first);
}

TEST(RuleSetFile, DamagedFilesAreRefusedAndChangeNothing) {
    TempDir dir;
    TestBench a;
    add_term(a.wb, 0, 9, 0, "0.3", 0);
    a.fakes.files.choices.push_back({true, dir.file("exp_build_good.txt"), 0});
    press(a.wb, "expression_build_save_rules_button");
    const std::string good = read_text_file(dir.file("exp_build_good.txt"));
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"time series", "42\r\n"},
        {"cut", good.substr(0, good.size() / 2)},
        {"no line end", good.substr(0, good.size() - 2)},
        {"bad term", "43\r\nterms\t1\r\n9\t9\t9\t9\tx\r\nexpressions\t0\r\nduration\t1\r\nblindspot\t0\r\n"},
        {"huge count", "43\r\nterms\t99999999999\r\n"},
        {"trailing", good + "more\r\n"},
    };
    for (const auto& [what, bytes] : cases) {
        const std::string path = dir.file(std::string("exp_build_") + what + ".txt");
        write_file(path, bytes);
        a.fakes.prompts.shown.clear();
        a.fakes.files.choices.push_back({true, path, 0});
        press(a.wb, "expression_build_load_rules_button");
        ASSERT_FALSE(a.fakes.prompts.shown.empty()) << what;
        EXPECT_NE(a.fakes.prompts.last_text().find("The rule set was not loaded"), std::string::npos) << what;
        ASSERT_EQ(a.wb.rules.terms.size(), 1u) << what;
        EXPECT_EQ(a.wb.rules.terms[0].number, "0.3") << what;
    }
}

// The controls a user sees: every kept control on a page other than the placeholders.
std::vector<std::string> seen_state(const Workbench& wb) {
    std::vector<std::string> out;
    const auto& rows = wb.controls.table().rows();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const ControlDef& d = rows[k];
        if (d.page == "Unused" || !d.initial.enabled) continue;
        const ControlState& s = wb.controls.state(static_cast<int>(k));
        switch (d.kind) {
            case ControlKind::TextBox: out.push_back(d.name + "=" + s.text); break;
            case ControlKind::CheckBox:
            case ControlKind::RadioButton:
            case ControlKind::ComboBox:
            case ControlKind::Slider: out.push_back(d.name + "=" + std::to_string(s.value)); break;
            default: break;
        }
    }
    return out;
}

TEST(ControlSettingsFile, SavedOnOneFileRestoresEveryControlOnAnother) {
    TempDir dir;
    TestBench a;
    ASSERT_TRUE(load_example_recording(a));
    // A set-up: boxes typed, ticks and selections changed on several pages.
    enter(a.wb, "expression_build_value_tb", "0.25");
    enter(a.wb, "expression_build_duration_tb", "33");
    choose(a.wb, "expression_build_output_combo", 1);
    a.wb.controls.set_checked("expression_build_whole_file_cb", true);
    enter(a.wb, "bookmark_extend_tb", "17");
    a.wb.controls.set_checked("bookmark_extend_left_cb", true);
    a.wb.controls.set_text("eventsperfile", "5000");
    a.fakes.files.choices.push_back({true, dir.file("setup"), 0});
    press(a.wb, "save_settings_button");
    const std::string first = read_text_file(dir.file("setup.con"));
    ASSERT_EQ(first.rfind("VEKT control settings\r\n", 0), 0u);

    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    b.fakes.files.choices.push_back({true, dir.file("setup.con"), 0});
    press(b.wb, "load_settings_button");
    EXPECT_EQ(seen_state(b.wb), seen_state(a.wb));
    EXPECT_EQ(b.wb.controls.text("expression_build_duration_tb"), "33");
    EXPECT_EQ(b.wb.controls.text("eventsperfile"), "5000");

    b.fakes.files.choices.push_back({true, dir.file("again.con"), 0});
    press(b.wb, "save_settings_button");
    EXPECT_EQ(read_text_file(dir.file("again.con")), first);
}

TEST(ControlSettingsFile, OtherVersionsRestoreByNameAndReportTheRest) {
    TempDir dir;
    TestBench b;
    const std::string untouched = b.wb.controls.text("bookmark_extend_tb");
    // Controls in another order, one this window lacks, one of another kind, one past its list.
    write_file(dir.file("old.con"),
               "VEKT control settings\r\n"
               "expression_build_duration_tb\tT\t12\r\n"
               "wing_beat_filter_tb\tT\t4\r\n"
               "expression_build_whole_file_cb\tC\t1\r\n"
               "expression_build_value_tb\tC\t1\r\n"
               "expression_build_output_combo\tN\t7\r\n"
               "expression_build_expression_tb\tT\tCh ( 9 ) > 1\\tx\\\\y\r\n");
    b.fakes.files.choices.push_back({true, dir.file("old.con"), 0});
    press(b.wb, "load_settings_button");
    EXPECT_EQ(b.wb.controls.text("expression_build_duration_tb"), "12");
    EXPECT_TRUE(b.wb.controls.checked("expression_build_whole_file_cb"));
    EXPECT_EQ(b.wb.controls.text("expression_build_value_tb"), "0");
    EXPECT_EQ(b.wb.controls.selected("expression_build_output_combo"), 0);
    EXPECT_EQ(b.wb.controls.text("expression_build_expression_tb"), "Ch ( 9 ) > 1\tx\\y");
    EXPECT_EQ(b.wb.controls.text("bookmark_extend_tb"), untouched);
    const std::string said = b.fakes.prompts.last_text();
    EXPECT_NE(said.find("wing_beat_filter_tb"), std::string::npos) << said;
    EXPECT_NE(said.find("expression_build_value_tb (another kind of control)"), std::string::npos) << said;
    EXPECT_NE(said.find("expression_build_output_combo (entry 7 is not in its list)"), std::string::npos) << said;

    // Damaged or foreign files: refused whole.
    for (const std::string& bytes : {std::string(), std::string("43\r\nterms\t0\r\n"),
                                     std::string("VEKT control settings\r\nexpression_build_duration_tb\tT\t99\r\nbroken\r\n"),
                                     std::string("VEKT control settings\r\nexpression_build_duration_tb\tT\t99")}) {
        write_file(dir.file("bad.con"), bytes);
        b.fakes.prompts.shown.clear();
        b.fakes.files.choices.push_back({true, dir.file("bad.con"), 0});
        press(b.wb, "load_settings_button");
        EXPECT_NE(b.fakes.prompts.last_text().find("The settings were not loaded"), std::string::npos) << bytes;
        EXPECT_EQ(b.wb.controls.text("expression_build_duration_tb"), "12") << bytes;
    }
}

// The link switches of the window: a restored file lists the links it asks for and switches none
// on without a Yes.
TEST(ControlSettingsFile, LinksAreAskedForNeverSwitchedOnByTheFile) {
    TempDir dir;
    const ControlTable& table = main_window_controls();
    for (Answer answer : {Answer::No, Answer::Yes}) {
        FakePlatform fakes;
        Workbench wb(fakes.platform(), table, default_pipeline_hooks());
        write_file(dir.file("links.con"),
                   "VEKT control settings\r\nvekt_client\tC\t1\r\nvekt_primary_server\tC\t1\r\n"
                   "expression_build_duration_tb\tT\t5\r\n");
        fakes.prompts.answers.push_back(answer);
        fakes.files.choices.push_back({true, dir.file("links.con"), 0});
        press(wb, "load_settings_button");
        ASSERT_FALSE(fakes.prompts.shown.empty());
        const auto& q = fakes.prompts.shown.back();
        EXPECT_TRUE(q.question);
        EXPECT_NE(q.text.find("vekt_client, vekt_primary_server"), std::string::npos) << q.text;
        EXPECT_EQ(wb.controls.checked("vekt_client"), answer == Answer::Yes);
        EXPECT_EQ(wb.controls.checked("vekt_primary_server"), answer == Answer::Yes);
        EXPECT_EQ(wb.controls.text("expression_build_duration_tb"), "5");
    }
}

// A tick given by hand in a checked list, then the list's handler, as the window does it.
void tick(Workbench& wb, const char* list, std::size_t entry, bool ticked) {
    ControlState& s = wb.controls.state(list);
    ASSERT_LT(entry, s.items.size()) << list;
    s.item_checked.resize(s.items.size(), false);
    s.item_checked[entry] = ticked;
    const auto& d = wb.controls.table().at(list);
    if (d.on_change) d.on_change(wb);
}

std::vector<std::size_t> ticked(const Workbench& wb, const char* list) {
    const ControlState& s = wb.controls.state(list);
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < s.item_checked.size() && k < s.items.size(); ++k)
        if (s.item_checked[k]) out.push_back(k);
    return out;
}

// The settings file's line for a control ("" when it has none).
std::string line_of(const std::string& file, const std::string& name) {
    const std::size_t at = file.find("\r\n" + name + "\t");
    if (at == std::string::npos) return "";
    const std::size_t from = at + 2;
    return file.substr(from, file.find("\r\n", from) - from);
}

// Two differentials made as a user makes them: sources 0 and 3 ticked, "Add", "Process channels";
// the second one then unticked in the display list and the first ticked in the selected list.
void make_differentials(Workbench& wb) {
    tick(wb, "differential_channels_channels_enable_cbl", 0, true);
    tick(wb, "differential_channels_channels_enable_cbl", 3, true);
    press(wb, "differential_channels_add_button");
    press(wb, "differential_channels_process_button");
    ASSERT_EQ(wb.controls.state("differential_channels_channels_view_cbl").items.size(), 2u);
    tick(wb, "differential_channels_channels_view_cbl", 1, false);
    tick(wb, "differential_channels_channels_selected_cbl", 0, true);
}

// Settings saved from a window, with and without a file loaded and with ticks in the checked
// lists, restore in a fresh window without anything reported missing; the drop-down lists a load
// fills take the file's entries after the load; the ticks come back, and a window that took the
// file writes it again byte for byte.
TEST(ControlSettingsFile, ListChoicesWaitForTheirListsAndTicksComeBack) {
    TempDir dir;
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "saved with a file loaded" : "saved from an untouched window");
        TestBench a;
        if (loaded) {
            ASSERT_TRUE(load_example_recording(a));
            make_differentials(a.wb);
        }
        tick(a.wb, "bm_integrate_listbox", 4, true);  // "Choose channel to integrate over"
        a.wb.controls.set_checked("bm_integrate_cb", true);
        tick(a.wb, "differential_channels_channels_enable_cbl", 6, true);
        const std::string con = dir.file(loaded ? "loaded.con" : "fresh.con");
        a.fakes.files.choices.push_back({true, con, 0});
        press(a.wb, "save_settings_button");
        const std::string saved = read_text_file(con);
        EXPECT_EQ(line_of(saved, "bm_integrate_listbox"), "bm_integrate_listbox\tL\t4");
        EXPECT_EQ(line_of(saved, "differential_channels_channels_enable_cbl"), "differential_channels_channels_enable_cbl\tL\t6");
        EXPECT_EQ(line_of(saved, "differential_channels_channels_view_cbl"),
                  std::string("differential_channels_channels_view_cbl\tL\t") + (loaded ? "0" : ""));

        // A fresh window: nothing missing, the ticks of the lists it has are back, and saving
        // again writes the same file (the choices still waiting for their lists included).
        TestBench b;
        b.fakes.files.choices.push_back({true, con, 0});
        press(b.wb, "load_settings_button");
        for (const auto& shown : b.fakes.prompts.shown) ADD_FAILURE() << shown.text;
        EXPECT_EQ(ticked(b.wb, "bm_integrate_listbox"), std::vector<std::size_t>{4});
        EXPECT_EQ(ticked(b.wb, "differential_channels_channels_enable_cbl"), std::vector<std::size_t>{6});
        const std::string again = dir.file("again.con");
        b.fakes.files.choices.push_back({true, again, 0});
        press(b.wb, "save_settings_button");
        EXPECT_EQ(read_text_file(again), saved);

        // The drop-down lists a load sets stand on the file's entries after the load.
        ASSERT_TRUE(load_example_recording(b));
        for (const char* combo : {"expression_build_left_white_line_channel_combo", "opengl_facets_combo", "combo_data_set",
                                  "fft_scrape_line_type", "tortuosity_calculation_select", "differential_channels_colour_select_combo",
                                  "diffs_turning_points_combo"})
            EXPECT_EQ(b.wb.controls.selected(combo), a.wb.controls.selected(combo)) << combo;
        EXPECT_EQ(ticked(b.wb, "bm_integrate_listbox"), std::vector<std::size_t>{4});
        std::string said;
        for (const auto& shown : b.fakes.prompts.shown)
            if (shown.text.find("Not restored") != std::string::npos) said += shown.text;
        if (!loaded) {
            EXPECT_EQ(said, "");
            continue;
        }
        // The differentials' lists hold no entry with this window's file until it makes them:
        // their ticks are named as not restored.
        EXPECT_NE(said.find("differential_channels_channels_view_cbl"), std::string::npos) << said;
        EXPECT_NE(said.find("differential_channels_channels_selected_cbl"), std::string::npos) << said;
        // With the same differentials made (from the same two sources: the file's extra tick
        // taken off first), the file gives back their ticks.
        tick(b.wb, "differential_channels_channels_enable_cbl", 6, false);
        make_differentials(b.wb);
        tick(b.wb, "differential_channels_channels_view_cbl", 1, true);
        tick(b.wb, "differential_channels_channels_selected_cbl", 0, false);
        b.fakes.prompts.shown.clear();
        b.fakes.files.choices.push_back({true, con, 0});
        press(b.wb, "load_settings_button");
        for (const auto& shown : b.fakes.prompts.shown) ADD_FAILURE() << shown.text;
        EXPECT_EQ(ticked(b.wb, "differential_channels_channels_view_cbl"), std::vector<std::size_t>{0});
        EXPECT_EQ(ticked(b.wb, "differential_channels_channels_selected_cbl"), std::vector<std::size_t>{0});
        b.fakes.files.choices.push_back({true, again, 0});
        press(b.wb, "save_settings_button");
        EXPECT_EQ(read_text_file(again), saved);
    }
}

}  // namespace
}  // namespace vekt::testing
