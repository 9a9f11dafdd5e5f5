// The SD-card buttons. Choices, questions and messages stay on the window thread; the reading of
// the card and the writing of the outputs run as long steps whose counters and bars follow.
#include "app/export/sd_card_actions.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/common/long_step.h"
#include "app/common/trace.h"
#include "app/common/workbench.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "export/file_tools_extra.h"
#include "export/sd_card.h"
#include "platform/block_devices.h"
#include "platform/paths.h"
#include "platform/raw_volume.h"

namespace vekt {

namespace {

void say(Workbench& wb, const std::string& text) { wb.prompts().message(text); }

void console(Workbench& wb, const std::vector<std::string>& lines) {
    // Without a console the lines are dropped; messages the user has to see go through `say`
    // instead.
    if (wb.platform.console == nullptr) return;
    for (const std::string& l : lines) wb.platform.console->write_line(l);
}

// Tells the user and returns true while a long step is set. Handlers that start a step call it
// before anything else, so nobody is led through dialogs for a step that cannot start.
bool busy(Workbench& wb) {
    if (!wb.loop.long_step) return false;
    say(wb, "Another task is still running; wait for it to end or press its \"Cancel\" first.");
    return true;
}

// A card tool on the worker: `work` runs with a progress that feeds the counter box and the bar.
class CardStep final : public LongStep {
public:
    using Work = std::function<void(const CardProgress&)>;
    using Done = std::function<void(Workbench&, bool stopped)>;
    CardStep(Work work, ControlId counter, ControlId bar, Done done)
        : work_(std::move(work)), counter_(counter), bar_(bar), done_(std::move(done)) {}

    // Runs on the worker, while show and finish touch the controls and so belong to the window
    // thread. The first report publishes the starting zeros before the tool has counted anything.
    void run() override {
        report();
        work_([this](std::int64_t sectors, int percent) {
            // exchange stores the new value and returns the old one, so a call that changes
            // nothing causes no report: after (100, 5), a second (100, 5) is quiet, while (164, 5)
            // reports. The two exchanges are separate statements because joining them with ||
            // would skip storing the percentage whenever the sector count had changed.
            const bool counted = sectors_.exchange(sectors) != sectors;
            const bool moved = percent_.exchange(percent) != percent;
            if (counted || moved) report();
            // False tells the tool to end. A stop therefore takes effect at the tool's next
            // progress call, not at once.
            return !stopped();
        });
    }
    // The two values are loaded one after the other while the worker may be storing, so they can
    // come from neighbouring reports; the call from finish puts the last pair on screen.
    void show(Workbench& wb) override {
        wb.controls.set_text(counter_, std::to_string(sectors_.load()));
        set_control_value(wb.controls, bar_, percent_.load());
    }
    // The display is brought up to date first, because `done_` may hide the controls, overwrite
    // the counter or start another step on the same ones.
    void finish(Workbench& wb) override {
        show(wb);
        done_(wb, stopped());
    }

private:
    Work work_;
    ControlId counter_, bar_;
    Done done_;
    // Written by the worker and read by the window thread, hence atomic.
    std::atomic<std::int64_t> sectors_{0};
    std::atomic<int> percent_{0};
};

// The caller's work and done functions exchange their result through a shared_ptr that both
// capture, since the function that called start may have returned long before the work ends.
// Locals must not be captured by reference here.
void start(Workbench& wb, CardStep::Work work, ControlId counter, ControlId bar, CardStep::Done done) {
    start_long_step(wb, std::make_shared<CardStep>(std::move(work), counter, bar, std::move(done)));
}

// The card: one of the removable devices the system lists, or a disk-image file. "" when the
// user chose none.
std::string choose_card(Workbench& wb) {
    std::vector<BlockDevice> devices;
    // Without a device service the list stays empty and the choice goes straight to the file
    // dialog.
    if (wb.platform.block_devices != nullptr) devices = wb.platform.block_devices->removable();
    if (!devices.empty()) {
        std::vector<std::string> options;
        for (const BlockDevice& d : devices) options.push_back(block_device_caption(d));
        options.push_back("A disk-image file of a card");
        // The answer is an index into `options`, where the devices come first and the image file
        // last. With two devices, 0 and 1 return a device path, 2 falls through to the file
        // dialog, and a negative value means that the question was cancelled.
        const int k = wb.prompts().choose_one("Please select the SD card drive", "SD card", options, "OK", 0);
        if (k < 0) return {};
        if (k < static_cast<int>(devices.size())) return devices[static_cast<std::size_t>(k)].path;
    }
    if (wb.platform.files == nullptr) return {};
    const FileChoice c = wb.platform.files->open_file("Please select the SD card drive",
                                                      {"Disk images (*.img *.bin *.dd *.iso)", "All files (*)"},
                                                      paths::home_folder(), 0);
    return c.accepted ? c.path : std::string();
}

// The destination folder, into textBox3 and `data_recovery_directory_tb`. "" when none chosen.
std::string choose_destination(Workbench& wb) {
    say(wb, "Please select destination directory for the data file to be extracted from the SD card");
    if (wb.platform.files == nullptr) return {};
    const FileChoice c = wb.platform.files->choose_folder("Please select destination directory", paths::home_folder());
    // A cancelled dialog leaves both boxes with their earlier folder.
    if (!c.accepted) return {};
    wb.controls.set_text(ctl::textBox3, c.path);
    // recovery_folder reads this box, so a folder picked for a guided or emergency extraction also
    // becomes the output folder of the recovery group.
    wb.controls.set_text(ctl::data_recovery_directory_tb, c.path);
    return c.path;
}

// Returns null after showing the reason, so callers just return. The volume is shared because the
// worker functions capture it: it has to stay open after the click handler has ended, and it is
// released with the last function that holds it.
std::shared_ptr<RawVolume> open_card(Workbench& wb, const std::string& path) {
    auto v = std::make_shared<RawVolume>();
    if (!v->open(path)) {
        say(wb, v->open_error());
        return nullptr;
    }
    console(wb, {"Drive: " + path});
    return v;
}

// True when every existing file of `paths` may be replaced; the first the user keeps is named.
bool may_replace(Workbench& wb, const std::vector<std::string>& paths) {
    // The error_code overload keeps exists from throwing; a path whose state cannot be read counts
    // as absent and raises no question.
    std::error_code ec;
    for (const std::string& p : paths) {
        if (!std::filesystem::exists(p, ec)) continue;
        const std::string name = std::filesystem::path(p).filename().string();
        // The questions come before the step starts, so keeping the second of two files leaves the
        // first one untouched as well.
        if (wb.prompts().ask_yes_no("Overwrite existing file? " + name, "Overwrite?", MessageIcon::Question) == Answer::No) {
            say(wb, "No file was written: " + p + " is kept as it was.");
            return false;
        }
    }
    return true;
}

// The closing words of a card run.
void report_run(Workbench& wb, const CardRun& r, bool stopped, const std::string& done) {
    // The tool's console lines are written for failed and stopped runs too, before any message box
    // appears.
    console(wb, r.console);
    // `ok` is tested before the stop flags: a run that completed is reported as done even when
    // "Cancel" was pressed too late for the tool to notice. Either flag, the step's or the tool's
    // own, is enough to word a failed run as stopped.
    if (!r.ok) {
        say(wb, stopped || r.stopped ? "Stopped: no file was written." : r.message);
        return;
    }
    // A successful run that copied no sector and wrote no file gets no closing words, only its
    // note if there is one.
    if (r.sectors > 0 || !r.written.empty()) say(wb, done);
    if (!r.note.empty()) say(wb, r.note);
}

void show_panel2(Workbench& wb, bool on) {
    for (ControlId c : {ctl::extracted_data_panel2, ctl::label1021, ctl::extracted_sd_counter_tb, ctl::extracted_sd_progress_bar,
                        ctl::extracted_sd_cancel_button})
        wb.controls.set_visible(c, on);
}

// Existing outputs a guided extraction may replace: the first piece and any further pieces there.
std::vector<std::string> guided_outputs(const std::string& folder, const std::string& name, bool ksa) {
    // The first piece is listed whether or not it exists; may_replace passes over absent files.
    std::vector<std::string> v{card_output_path(folder, name, ksa, 1)};
    std::error_code ec;
    // With `ksa` set there is just the one piece. Otherwise the numbers are tried from 2 until one
    // is missing: with pieces 1, 2 and 3 in the folder the loop ends at 4 and three paths are
    // returned.
    for (int k = 2; !ksa && std::filesystem::exists(card_output_path(folder, name, false, k), ec); ++k)
        v.push_back(card_output_path(folder, name, false, k));
    return v;
}

// Searches the card for the header on the worker, then (on the window thread) asks about
// existing outputs and copies on the worker. `emergency` takes the emergency extraction.
void search_then_extract(Workbench& wb, std::shared_ptr<RawVolume> card, const std::string& folder, const std::string& name,
                         bool emergency) {
    // Shared by three functions: the search fills it, the search's end reads it, and the copy
    // still needs it on the worker after that.
    auto found = std::make_shared<CardHeader>();
    show_panel2(wb, true);
    wb.controls.set_text(ctl::extracted_sd_counter_tb, "0");
    start(
        wb, [card, found, emergency](const CardProgress& p) { *found = find_card_header(*card, !emergency, !emergency, p); },
        ctl::extracted_sd_counter_tb, ctl::extracted_sd_progress_bar,
        [card, found, folder, name, emergency](Workbench& w, bool stopped) {
            console(w, found->console);
            if (!found->ok) {
                // No copy follows on this path, so the panel has to be hidden here; after a
                // successful search the end of the copy hides it.
                show_panel2(w, false);
                say(w, stopped || found->stopped ? "Stopped: no file was written." : found->message);
                return;
            }
            // The names can only be settled now, because the guided ones depend on the `ksa` value
            // that the search found. The emergency extraction is checked against its two fixed
            // names.
            const std::vector<std::string> outputs =
                emergency ? std::vector<std::string>{(std::filesystem::path(folder) / "2GB_emergency_extract.txt").string(),
                                                     (std::filesystem::path(folder) / "2GB_emergency_extract_2.txt").string()}
                          : guided_outputs(folder, name, found->ksa);
            if (!may_replace(w, outputs)) {
                show_panel2(w, false);
                return;
            }
            auto run = std::make_shared<CardRun>();
            // The copy is a second step started from the end of the first. It has its own
            // counters, so the box and the bar begin again at zero. Its functions capture `card`
            // again, which keeps the volume open once the search step is gone.
            start(
                w,
                [card, found, folder, name, emergency, run](const CardProgress& p) {
                    *run = emergency ? extract_card_emergency(*card, *found, folder, p)
                                     : extract_card_recording(*card, *found, folder, name, card_file_sector_limit, p);
                },
                ctl::extracted_sd_counter_tb, ctl::extracted_sd_progress_bar,
                [run](Workbench& w2, bool stopped2) {
                    show_panel2(w2, false);
                    // Replaces the last progress count with the total that the run itself
                    // returned.
                    w2.controls.set_text(ctl::extracted_sd_counter_tb, std::to_string(run->sectors));
                    report_run(w2, *run, stopped2, card_done_message);
                });
        });
}

// Visibility is set control by control, so a control added to the group must be listed here as
// well or it stays hidden.
void show_group(Workbench& wb, bool on) {
    for (ControlId c : {ctl::data_recovery_groupbox, ctl::data_recovery_button, ctl::data_recovery_button_file,
                        ctl::select_and_analyse_file_button, ctl::label957, ctl::data_recovery_sectors_searched_tb,
                        ctl::data_recovery_set_output_directory_button, ctl::data_recovery_directory_tb,
                        ctl::data_recovery_extract_sd_card_button, ctl::data_recovery_hide_groupbox_button,
                        ctl::data_recovery_progress_bar, ctl::data_recovery_cancel_button})
        wb.controls.set_visible(c, on);
    wb.controls.set_visible(ctl::file_data_recovery_button, on);
    // This button starts both hidden and disabled, so showing it alone would not make it usable.
    wb.controls.set_enabled(ctl::file_data_recovery_button, on);
    // The dataset controls are hidden with the group but not shown with it: they appear when a
    // search has found recordings.
    if (!on)
        for (ControlId c : {ctl::data_recovery_dir_tb, ctl::label909, ctl::data_recovery_sectors_combo,
                            ctl::data_recovery_start_button})
            wb.controls.set_visible(c, false);
}

// The output folder of the recovery group; "" (with a message) when none is set.
std::string recovery_folder(Workbench& wb) {
    const std::string folder = wb.controls.text(ctl::data_recovery_directory_tb);
    std::error_code ec;
    // The folder is checked again at each use, since it may have been removed or unmounted after
    // it was chosen. The error_code form turns a failed check into the message instead of an
    // exception.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        say(wb, "Please set the output directory first (\"Set output directory\").");
        return {};
    }
    return folder;
}

// A file repair: the file chosen with the data-file filters, the output beside it.
void repair(Workbench& wb, bool with_las, const char* output_name,
            CardRun (*tool)(const std::string&, const std::string&, const CardProgress&)) {
    if (busy(wb) || wb.platform.files == nullptr) return;
    std::vector<std::string> filters = {"data files (*.dat)",       "txt files (*.txt)",
                                        "raw files (*.raw)",        "issue1 files (*.old)",
                                        "cyto files (*.cyt)",       "Vicon files (*.vic)",
                                        "col file (*.col)",         "Goose accx csv file (accx ###.csv)(*.csv)",
                                        "Acc/Pressure file (*.txt)", "Binatone VeDBA file (*.csv)",
                                        "EEG files (*.data)"};
    // Appended last, so the other filters keep their positions in both uses.
    if (with_las) filters.push_back("LAS files(*.ldat)");
    const FileChoice c = wb.platform.files->open_file("Select file", filters, paths::home_folder(), 1);
    if (!c.accepted) return;
    const std::filesystem::path p(c.path);
    // The boxes take the chosen file before the overwrite question, so they name it even when the
    // user then keeps the existing output.
    wb.controls.set_text(ctl::qm_filename_tb, p.filename().string());
    wb.controls.set_text(ctl::qm_filename_tb2, p.parent_path().string());
    wb.controls.set_text(ctl::textBox2, c.path);
    const std::string input = c.path, output = (p.parent_path() / output_name).string();
    if (!may_replace(wb, {output})) return;
    auto run = std::make_shared<CardRun>();
    start(
        wb, [run, input, output, tool](const CardProgress& pr) { *run = tool(input, output, pr); },
        ctl::data_recovery_sectors_searched_tb, ctl::data_recovery_progress_bar,
        [run, output](Workbench& w, bool stopped) {
            report_run(w, *run, stopped, "File repaired: " + output);
        });
}

}  // namespace

void extract_data_from_sd_card_button_Click(Workbench& wb) {
    trace(wb, "extract_data_from_sd_card_button_Click");
    for (ControlId c : {ctl::extracted_data_panel, ctl::label1020, ctl::extracted_data_filename_tb,
                        ctl::extracted_data_filename_button, ctl::extracted_data_cancel_button, ctl::quick_extract_button,
                        ctl::data_recovery_show_groupbox_button})
        wb.controls.set_visible(c, true);
}

void Extracted_data_cancel_button_Click(Workbench& wb) {
    trace(wb, "Extracted_data_cancel_button_Click");
    // Hides the name panel only; the emergency and recovery buttons that the opening click
    // revealed stay visible.
    for (ControlId c : {ctl::extracted_data_panel, ctl::label1020, ctl::extracted_data_filename_tb,
                        ctl::extracted_data_filename_button, ctl::extracted_data_cancel_button})
        wb.controls.set_visible(c, false);
}

void extracted_data_filename_button_Click(Workbench& wb) {
    trace(wb, "extracted_data_filename_button_Click");
    if (busy(wb)) return;
    const std::string name = wb.controls.text(ctl::extracted_data_filename_tb);
    // A slash would turn the name into a path leading out of the folder that is chosen afterwards.
    if (name.empty() || name.find('/') != std::string::npos) {
        say(wb, "Please provide a filename that the extracted data will be inserted into");
        return;
    }
    // The name has been read by now, so the entry panel can close before the dialogs. Cancelling
    // one of them leaves it closed.
    Extracted_data_cancel_button_Click(wb);
    const std::string path = choose_card(wb);
    if (path.empty()) return;
    const std::string folder = choose_destination(wb);
    if (folder.empty()) return;
    // The card is opened after the dialogs, so it is not held open while the user is still
    // choosing.
    auto card = open_card(wb, path);
    if (!card) return;
    search_then_extract(wb, card, folder, name, false);
}

void quick_extract_button_Click(Workbench& wb) {
    trace(wb, "quick_extract_button_Click");
    if (busy(wb)) return;
    if (wb.prompts().ask_yes_no("Emergency 2GB extract?", "Emergency 2GB extract?", MessageIcon::Question) == Answer::No) return;
    const std::string path = choose_card(wb);
    if (path.empty()) return;
    const std::string folder = choose_destination(wb);
    if (folder.empty()) return;
    auto card = open_card(wb, path);
    if (!card) return;
    search_then_extract(wb, card, folder, "2GB_emergency_extract", true);
}

void data_recovery_show_groupbox_button_Click(Workbench& wb) {
    trace(wb, "data_recovery_show_groupbox_button_Click");
    show_group(wb, true);
}

void data_recovery_hide_groupbox_button_Click(Workbench& wb) {
    trace(wb, "data_recovery_hide_groupbox_button_Click");
    show_group(wb, false);
}

void data_recovery_button_Click(Workbench& wb) {
    trace(wb, "data_recovery_button_Click");
    if (busy(wb)) return;
    // The list and `card_datasets` are emptied together and before the card is chosen. A cancelled
    // or failed search thus leaves no dataset of an earlier card to be copied from the new one.
    wb.controls.set_items(ctl::data_recovery_sectors_combo, {});
    wb.utilities.card_datasets.clear();
    const std::string path = choose_card(wb);
    if (path.empty()) return;
    // The path is kept in this box because the volume opened here goes away with the search; the
    // copy and the whole-card dump open the card again from it.
    wb.controls.set_text(ctl::data_recovery_dir_tb, path);
    auto card = open_card(wb, path);
    if (!card) return;
    auto search = std::make_shared<CardSearch>();
    start(
        wb, [card, search](const CardProgress& p) { *search = search_card_recordings(*card, p); },
        ctl::data_recovery_sectors_searched_tb, ctl::data_recovery_progress_bar,
        [search](Workbench& w, bool stopped) {
            console(w, search->console);
            if (!search->ok) {
                say(w, stopped || search->stopped ? "Stopped: the search did not end." : search->message);
                return;
            }
            if (search->datasets.empty()) {
                say(w, card_no_header_message);
                return;
            }
            std::vector<std::string> items;
            for (const CardDataset& d : search->datasets) items.push_back(std::to_string(d.sectors));
            // The list and the vector have the same order, so the selected index in the list is
            // directly the index of the dataset.
            w.utilities.card_datasets = search->datasets;
            w.controls.set_items(ctl::data_recovery_sectors_combo, items);
            // The last entry is preselected: index 2 when three recordings were found.
            w.controls.set_selected(ctl::data_recovery_sectors_combo, static_cast<int>(items.size()) - 1);
            for (ControlId c : {ctl::data_recovery_dir_tb, ctl::label909, ctl::data_recovery_sectors_combo,
                                ctl::data_recovery_start_button})
                w.controls.set_visible(c, true);
        });
}

// Needs no busy check: it changes two boxes, and a running step works with its own copy of the
// output path.
void data_recovery_set_output_directory_button_Click(Workbench& wb) {
    trace(wb, "data_recovery_set_output_directory_button_Click");
    if (wb.platform.files == nullptr) return;
    const FileChoice c = wb.platform.files->choose_folder("Set output directory", paths::home_folder());
    if (!c.accepted) return;
    wb.controls.set_text(ctl::textBox3, c.path);
    wb.controls.set_text(ctl::data_recovery_directory_tb, c.path);
}

void data_recovery_start_button_Click(Workbench& wb) {
    trace(wb, "data_recovery_start_button_Click");
    if (busy(wb)) return;
    const int k = wb.controls.selected(ctl::data_recovery_sectors_combo);
    const auto& sets = wb.utilities.card_datasets;
    // Covers both a missing selection (-1) and an empty list, which is what remains when a new
    // search was cancelled or found nothing.
    if (k < 0 || k >= static_cast<int>(sets.size())) {
        say(wb, "Please search the card for data sectors first and select a dataset.");
        return;
    }
    const std::string folder = recovery_folder(wb);
    if (folder.empty()) return;
    const std::string output = (std::filesystem::path(folder) / "text.txt").string();
    if (!may_replace(wb, {output})) return;
    auto card = open_card(wb, wb.controls.text(ctl::data_recovery_dir_tb));
    if (!card) return;
    // A copy, because `sets` refers to workbench state that belongs to the window thread and that
    // the next search clears, while the worker reads the dataset later.
    const CardDataset set = sets[static_cast<std::size_t>(k)];
    auto run = std::make_shared<CardRun>();
    start(
        wb, [card, set, output, run](const CardProgress& p) { *run = copy_card_recording(*card, set, output, p); },
        ctl::data_recovery_sectors_searched_tb, ctl::data_recovery_progress_bar,
        [run](Workbench& w, bool stopped) { report_run(w, *run, stopped, card_done_message); });
}

void data_recovery_extract_sd_card_button_Click(Workbench& wb) {
    trace(wb, "data_recovery_extract_sd_card_button_Click");
    if (busy(wb)) return;
    const std::string folder = recovery_folder(wb);
    if (folder.empty()) return;
    std::string path = wb.controls.text(ctl::data_recovery_dir_tb);
    // Uses the card of an earlier search when there is one. Otherwise the card is asked for and
    // remembered, so a dump needs no search first.
    if (path.empty()) {
        path = choose_card(wb);
        if (path.empty()) return;
        wb.controls.set_text(ctl::data_recovery_dir_tb, path);
    }
    const std::string output = (std::filesystem::path(folder) / "textrecov.txt").string();
    if (!may_replace(wb, {output})) return;
    auto card = open_card(wb, path);
    if (!card) return;
    auto run = std::make_shared<CardRun>();
    start(
        wb, [card, output, run](const CardProgress& p) { *run = dump_card(*card, output, p); },
        ctl::data_recovery_sectors_searched_tb, ctl::data_recovery_progress_bar,
        [run](Workbench& w, bool stopped) {
            report_run(w, *run, stopped, "Transfer complete: the card was copied into textrecov.txt");
        });
}

void data_recovery_button_file_Click(Workbench& wb) {
    trace(wb, "data_recovery_button_file_Click");
    repair(wb, false, "text_fixed.txt", repair_sector_file);
}

void select_and_analyse_file_button_Click(Workbench& wb) {
    trace(wb, "select_and_analyse_file_button_Click");
    repair(wb, true, "testrun.txt", filter_sector_file_markers);
}

void file_data_recovery_button_Click(Workbench& wb) {
    trace(wb, "file_data_recovery");
    if (busy(wb)) return;
    // The file chosen on the start page (also shown in `textBox2`, whose text before any choice is
    // only a caption).
    const std::string path = wb.input.file_path;
    if (path.empty()) {
        say(wb, "Please choose a data file first (\"Select data file\").");
        return;
    }
    const LayoutFlags& f = wb.input.flags;
    // The check works on plain records, so files flagged as another format, files with a sector
    // layout and files of five bytes or fewer are turned away before anything is read.
    if (f.finger_acc || f.raw || f.old || f.cyto || f.col_file || f.csv || wb.input.samples_per_sector != 0 ||
        wb.input.byte_length <= 5) {
        say(wb, "The file " + path + " is not a logger file of records: its record alignment cannot be checked.");
        return;
    }
    const RecordAlignment r = record_alignment(path, wb.input.byte_length);
    if (!r.ok) {
        say(wb, r.message);
        return;
    }
    std::vector<std::string> lines;
    // Written as k + 1 < size because size() - 1 would wrap around for an empty list. The last
    // group is printed separately with an arrow, so three groups give two plain lines and one
    // marked line; back() needs at least one group.
    for (std::size_t k = 0; k + 1 < r.groups.size(); ++k) lines.push_back("Pairs: " + record_group_text(r.groups[k]));
    lines.push_back("--> Pairs: " + record_group_text(r.groups.back()));
    console(wb, lines);
    // Table and flag are set together and only after a successful check; each earlier return
    // leaves both as they were.
    wb.utilities.record_groups = r.groups;
    wb.input.flags.quilmar_recovery_file = true;
}

void sd_card_cancel_Click(Workbench& wb) {
    trace(wb, "sd_card_cancel_Click");
    // Only requests the stop. The tool notices it at its next progress call, and the closing
    // message comes from the step's end.
    stop_long_step(wb);
}

}  // namespace vekt
