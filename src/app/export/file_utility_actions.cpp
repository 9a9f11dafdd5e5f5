// The file tools' buttons. The choices, questions and messages stay on the window thread; the
// reading and writing runs as a long step (on the loop driver's worker when one runs), its bars
// following, and ends in `finish` with the step's result.
#include "app/export/file_utility_actions.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/common/long_step.h"
#include "app/common/pipeline_hooks.h"
#include "app/common/trace.h"
#include "app/common/file_reports.h"
#include "app/common/workbench.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "export/file_tools_extra.h"
#include "export/file_utilities.h"
#include "input/raw_file.h"
#include "platform/file_errors.h"
#include "platform/paths.h"

namespace vekt {

namespace {

// Runs the tools that split, cut, merge and convert data files on disk. A click handler checks its
// inputs, asks its questions and copies what the work needs into lambdas, which start wraps in a
// FileUtilityStep. The step's run does the file work, show moves the bars, and finish passes the
// result to the closing lambda. Selections and counts wait in wb.utilities between clicks, so
// files have to be chosen, and for a split also counted, before the go button can do its work.
// Each handler that starts a step passes free_to_start first, which keeps the tools to one step at
// a time.
constexpr int kRed = 0xff0000;
constexpr int kLime = 0x00ff00;

// Belongs in the handlers and the Done callbacks. A Work may run on the worker thread and must
// hand its words back in the result instead.
void say(Workbench& wb, const std::string& text) { wb.prompts().message(text); }

void console(Workbench& wb, const std::string& line) {
    // The console is optional: without one the line is dropped silently.
    if (wb.platform.console != nullptr) wb.platform.console->write_line(line);
}

void files_created(Workbench& wb, const std::vector<std::string>& written) {
    // The tray is optional too, and a run without one simply shows no balloon.
    if (wb.platform.tray == nullptr) return;
    // Only the first written file is passed on, however many there are; an empty list gives an
    // empty path, because front() on an empty vector is undefined.
    wb.platform.tray->show_file_balloon("VEKT", "File(s) created", 3000, written.empty() ? std::string() : written.front());
}

// Cuts by length alone and does not look at what it removes: "walk.txt" with 4 gives "walk", while
// "abc" with 4 gives an empty string. The callers use 4 for a dot and a three-letter extension.
std::string without_last(const std::string& s, std::size_t n) { return s.size() >= n ? s.substr(0, s.size() - n) : std::string(); }

std::string joined_lines(const std::vector<std::string>& v) {
    std::string s;
    // Each path gets its own line end, the last one included, so the text of a non-empty list ends
    // with an empty line.
    for (const std::string& p : v) s += p + "\r\n";
    return s;
}

// A tool's run on the worker: `work` does it (reporting through the progress it is given), the
// bars show the current piece and the whole run, `done` says what came of it.
class FileUtilityStep final : public LongStep {
public:
    using Work = std::function<UtilityResult(const UtilityProgress&)>;
    using Done = std::function<void(Workbench&, const UtilityResult&)>;

    // Takes the callbacks and lists by value and moves them in, so the step owns them for as long
    // as it lives and does not depend on the handler that made it. Either list of bars may be
    // empty for a tool that has no such bar.
    FileUtilityStep(Work work, std::vector<ControlId> piece_bars, std::vector<ControlId> whole_bars, Done done)
        : work_(std::move(work)), piece_bars_(std::move(piece_bars)), whole_bars_(std::move(whole_bars)), done_(std::move(done)) {}

    void run() override {
        // This first report goes out before the work begins, while both numbers are still 0.
        report();
        result_ = work_([this](int piece, int whole) {
            const bool moved = piece != piece_.exchange(piece) || whole != whole_.exchange(whole);
            if (moved) report();
            // The answer tells the tool whether to go on. A stop is seen only here, so it takes
            // effect no sooner than the tool's next progress call.
            return !stopped();
        });
        // A stop that arrives after the work has already succeeded changes nothing: the files are
        // there and the run counts as a success. Any unsuccessful run with a stop pending counts
        // as stopped, even if the tool gave a failure of its own.
        if (stopped() && !result_.ok) result_.stopped = true;
    }

    // Touches the controls, so it has to run on the window thread; the numbers come from the
    // atomics that run writes.
    void show(Workbench& wb) override {
        for (ControlId b : piece_bars_) set_control_value(wb.controls, b, piece_.load());
        for (ControlId b : whole_bars_) set_control_value(wb.controls, b, whole_.load());
    }

    void finish(Workbench& wb) override {
        // A run that failed or was stopped sets its bars back to 0, so that a half-filled bar does
        // not look like work still going on.
        if (!result_.ok) {
            for (ControlId b : piece_bars_) set_control_value(wb.controls, b, 0);
            for (ControlId b : whole_bars_) set_control_value(wb.controls, b, 0);
        } else {
            // Draws the last stored numbers, since the final report may not have been shown yet.
            show(wb);
        }
        // Comes after the bars are settled, because the callback may open a message that waits for
        // the user.
        done_(wb, result_);
    }

private:
    Work work_;
    std::vector<ControlId> piece_bars_, whole_bars_;
    Done done_;
    // Atomic because run writes them, possibly on the worker, while show reads them on the window
    // thread.
    std::atomic<int> piece_{0}, whole_{0};
    // Not atomic: run writes it, and finish reads it only after the run has ended.
    UtilityResult result_;
};

// False (with a message) while another long step runs.
bool free_to_start(Workbench& wb) {
    // A set long_step means a run is in progress. The message is given here, so callers just
    // return when they get false.
    if (!wb.loop.long_step) return true;
    say(wb, "Another task is still running; wait for it to end or press its \"Cancel\" first.");
    return false;
}

// The handlers' single way into a long step. The first list shows the progress of the current
// piece and the second that of the whole run. Everything passed in is moved into a shared step, so
// the lambdas must hold copies or shared pointers and no references to a handler's locals, which
// are gone by the time the work runs.
void start(Workbench& wb, FileUtilityStep::Work work, std::vector<ControlId> piece_bars, std::vector<ControlId> whole_bars,
           FileUtilityStep::Done done) {
    start_long_step(wb, std::make_shared<FileUtilityStep>(std::move(work), std::move(piece_bars), std::move(whole_bars),
                                                          std::move(done)));
}

// The closing words of a run that did not end well (nothing said for a plain success).
bool report_failure(Workbench& wb, const UtilityResult& r, const std::string& what) {
    // True means that something was said and the caller should return; false means success, with
    // the closing words left to the caller.
    if (r.ok) return false;
    if (r.stopped) {
        // The name of the job opens the sentence, so callers pass it capitalised: "The cut" gives
        // "The cut stopped: no file was written."
        say(wb, what + " stopped: no file was written.");
    } else {
        say(wb, r.message);
    }
    return true;
}

const std::vector<ControlId>& split_panel_controls() {
    // Built on the first call and reused after that. The same list shows and hides the panel, so a
    // control that is to follow the panel has to be named here.
    static const std::vector<ControlId> v = {
        ctl::split_qm_files_panel, ctl::split_qm_files_panel_close, ctl::split_file_select_file_button,
        ctl::split_file_filename_tb, ctl::split_file_simple_filename_tb, ctl::split_file_set_directory_button,
        ctl::split_file_working_directory_tb, ctl::split_file_original_events_tb, ctl::split_file_number_of_files_tb,
        ctl::split_file_events_per_file_tb, ctl::split_file_calculate_events_button, ctl::split_file_go_button,
        ctl::split_file_indiv_progress, ctl::split_file_full_progress, ctl::split_file_cancel_button};
    return v;
}

const std::vector<ControlId>& cut_panel_controls() {
    // The buttons that open and close the cut panel both use this list, the close button itself
    // included, so it disappears together with the rest.
    static const std::vector<ControlId> v = {ctl::split_current_panel, ctl::cut_file_at_total_event_tb,
                                             ctl::cut_file_at_total_event_button, ctl::split_file_at_sector_progress_bar,
                                             ctl::split_current_panel_close, ctl::split_current_cancel_button};
    return v;
}

void show_all(Workbench& wb, const std::vector<ControlId>& v, bool on) {
    for (ControlId c : v) wb.controls.set_visible(c, on);
}

// The split of the counted file into the pieces of `plan`, after the overwrite questions.
void run_split(Workbench& wb, const std::vector<std::int64_t>& plan, std::int64_t asked, ControlId go) {
    // The plan holds one size for each output file, in file order. The number asked for may be
    // larger than the plan, which is reported at the end. The go argument is the button that was
    // pressed, so that its colour can follow the run.
    FileUtilityState& st = wb.utilities;
    ControlModel& c = wb.controls;
    const std::string folder = c.text(ctl::split_file_working_directory_tb);
    std::error_code ec;
    // The error_code form does not throw: a folder that cannot be examined counts as no folder and
    // leads to the same message.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        say(wb, "Please select an output directory first (\"Select output directory\").");
        return;
    }
    // An empty plan would start a run with nothing to write, so it ends here, before any colour or
    // text changes.
    if (plan.empty()) {
        say(wb, "The file " + st.split_counted_path + " holds no data sectors to split.");
        return;
    }
    const std::string simple = c.text(ctl::split_file_simple_filename_tb);
    std::vector<SplitPiece> pieces;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        // Pieces are numbered from 0: "walk" split in three gives walk_0.txt, walk_1.txt and
        // walk_2.txt.
        const std::string name = simple + "_" + std::to_string(i) + ".txt";
        // Each piece starts out as one to be written; only an existing file whose overwriting is
        // refused turns that off.
        SplitPiece p{(std::filesystem::path(folder) / name).string(), plan[i], true};
        if (std::filesystem::exists(p.path, ec))
            p.write = wb.prompts().ask_yes_no("Overwrite existing file? " + name, "Overwrite?", MessageIcon::Question) ==
                      Answer::Yes;
        // A refused piece stays in the list with its flag off, so that split_sector_file still
        // receives the sizes of the whole plan in order.
        pieces.push_back(std::move(p));
    }
    // Set only after the checks and questions, since the early returns above would otherwise leave
    // the button red with no run to turn it back.
    c.set_background(go, kRed);
    // A copy for the lambdas, because choosing another file clears the path kept in the state.
    const std::string input = st.split_counted_path;
    const bool mark = plan.size() > 1;
    const auto made = static_cast<std::int64_t>(plan.size());
    start(
        wb, [input, pieces, mark](const UtilityProgress& p) { return split_sector_file(input, pieces, mark, p); },
        {ctl::split_file_indiv_progress}, {ctl::split_file_full_progress},
        [go, made, asked, input](Workbench& w, const UtilityResult& r) {
            // Done before the failure test, so the button leaves red however the run ended.
            w.controls.set_background(go, kLime);
            w.controls.set_text(ctl::split_file_select_file_button, "Select file to split");
            if (report_failure(w, r, "The split")) return;
            files_created(w, r.written);
            // Compares the length of the plan with the number asked for: with 10 asked and data
            // for only 7 pieces, made is 7 and the message appears. With equal numbers nothing is
            // said.
            if (made < asked)
                say(w, "The data of " + input + " fill " + std::to_string(made) + " pieces only: " + std::to_string(made) +
                           " files were made instead of " + std::to_string(asked) + ".");
        });
}

// True when the file named in the panel has been counted.
bool counted(Workbench& wb) {
    const FileUtilityState& st = wb.utilities;
    // The path must match as well as the count being good: if the panel names another file than
    // the one counted, the count does not describe it and the split is refused.
    if (st.split_count.ok && st.split_counted_path == wb.controls.text(ctl::split_file_filename_tb)) return true;
    say(wb, "Please select a file to split first (\"Select file to split\").");
    return false;
}

// ---- "Merge .raw files" with two files -----------------------------------------------------------

const std::vector<ControlId>& multi_merge_controls() {
    // Shown in the mode for many files and hidden in the pair mode; checkBox1_CheckStateChanged
    // switches this list and the next one in opposite directions.
    static const std::vector<ControlId> v = {ctl::merge_multiple_files_button, ctl::label976, ctl::merge_files_list_tb,
                                             ctl::merge_multiple_files_tb, ctl::merge_files_reset_button};
    return v;
}

const std::vector<ControlId>& pair_controls() {
    static const std::vector<ControlId> v = {ctl::merge_file_a, ctl::merge_file_b, ctl::filenamea_tb, ctl::filenameb_tb,
                                             ctl::file_a_events, ctl::file_b_events, ctl::merge_file_a_bookmark_raw_cb,
                                             ctl::merge_file_b_bookmark_raw_cb};
    return v;
}

// "Merge the files" usable in the two-file mode: both counts above 0, the working directory set,
// and both or neither a bookmark file.
void update_pair_go(Workbench& wb) {
    const FileUtilityState& st = wb.utilities;
    std::error_code ec;
    const std::string folder = wb.controls.text(ctl::merge_file_set_working_directory_tb);
    // Equal bookmark flags are enough, so an "S" file and a "U" file make a valid pair, while an
    // "S" file with an "M" file does not. A file that could not be read has a count of 0 and fails
    // the first tests.
    const bool ready = st.pair_samples[0] > 0 && st.pair_samples[1] > 0 && !folder.empty() &&
                       std::filesystem::is_directory(folder, ec) && st.pair_bookmarks[0] == st.pair_bookmarks[1];
    wb.controls.set_enabled(ctl::merge_file_go, ready);
}

void choose_pair_file(Workbench& wb, int k) {
    // The busy check comes first because it explains itself with a message; without a file dialog
    // the click just does nothing.
    if (!free_to_start(wb) || wb.platform.files == nullptr) return;
    // k is 0 for file A and 1 for file B. It also indexes the two-element state below, so no other
    // value may be passed.
    const ControlId button = k == 0 ? ctl::merge_file_a : ctl::merge_file_b;
    const FileChoice choice = wb.platform.files->open_file(k == 0 ? "File A" : "File B", {"raw files (*.raw)"},
                                                          paths::home_folder());
    if (!choice.accepted) return;
    FileUtilityState& st = wb.utilities;
    ControlModel& c = wb.controls;
    c.set_background(button, kRed);
    c.set_text(k == 0 ? ctl::filenamea_tb : ctl::filenameb_tb, choice.path);
    // The old count and flag are cleared before the header is read. If the reading fails or the
    // kind is refused, the count stays 0 and update_pair_go keeps the merge disabled.
    st.pair_path[k] = choice.path;
    st.pair_samples[k] = 0;
    st.pair_bookmarks[k] = false;
    RawFileHeader h;
    std::uint64_t body = 0;
    std::string error;
    // Only the header is read here, which is enough to learn the kind of file and its count.
    if (!read_raw_header(choice.path, h, body, error)) {
        say(wb, "Unable to open file " + error);
    } else if (h.letter != 'S' && h.letter != 'U' && h.letter != 'M') {
        say(wb, "The file " + choice.path + " is a converted file of kind \"" + std::string(1, h.letter) +
                    "\": only \"S\", \"U\" and bookmark (\"M\") files can be merged as a pair.");
    } else {
        // Reached only for the three accepted letters; of these "M" alone sets the bookmark flag.
        st.pair_samples[k] = h.count;
        st.pair_bookmarks[k] = h.letter == 'M';
    }
    // Runs for a refused file too, so the box then shows 0 and not the count of the file chosen
    // before.
    c.set_text(k == 0 ? ctl::file_a_events : ctl::file_b_events, std::to_string(st.pair_samples[k]));
    c.set_checked(k == 0 ? ctl::merge_file_a_bookmark_raw_cb : ctl::merge_file_b_bookmark_raw_cb, st.pair_bookmarks[k]);
    c.set_background(button, kLime);
    // Has to come last, since it judges the pair by the count and flag just stored.
    update_pair_go(wb);
}

// The merge of the pair into the working directory as <split_filename>_merged_<split_counter>.raw.
void merge_pair_go(Workbench& wb) {
    FileUtilityState& st = wb.utilities;
    ControlModel& c = wb.controls;
    // Judged again at the click, because the folder may have been changed or removed since the
    // button was last updated.
    update_pair_go(wb);
    if (!c.enabled(ctl::merge_file_go)) {
        // The text about mixed kinds is used only when both files were read and their flags
        // differ; every other cause gets the general request.
        say(wb, st.pair_samples[0] > 0 && st.pair_samples[1] > 0 && st.pair_bookmarks[0] != st.pair_bookmarks[1]
                    ? "Please note that only pure RAW files, OR pure bookmark-RAW files can be merged, not combinations of "
                      "the two."
                    : "Please choose \"File A\" and \"File B\" and set the working directory first.");
        return;
    }
    const std::string folder = c.text(ctl::merge_file_set_working_directory_tb);
    const std::string name = c.text(ctl::split_filename) + "_merged_" + c.text(ctl::split_counter) + ".raw";
    // The name comes from text the user can edit, and a "/" in it would lead the joined path into
    // another folder than the working directory.
    if (name.find('/') != std::string::npos) {
        say(wb, "The file name \"" + name + "\" holds a folder separator: please change \"Filename\" on the save page.");
        return;
    }
    const std::string output = (std::filesystem::path(folder) / name).string();
    std::error_code ec;
    // The question comes only when the file exists, and anything but a yes ends the click with
    // nothing started.
    if (std::filesystem::exists(output, ec) &&
        wb.prompts().ask_yes_no("Overwrite existing file? " + name, "Overwrite?", MessageIcon::Question) != Answer::Yes)
        return;
    // Copies for the worker, so that a new choice of file during the run does not reach the merge.
    const std::string a = st.pair_path[0], b = st.pair_path[1];
    const std::string shown = (std::filesystem::path(folder) / (c.text(ctl::split_filename) + "_merged_" +
                                                               c.text(ctl::split_counter) + ".txt")).string();
    start(
        wb, [a, b, output](const UtilityProgress& p) { return merge_raw_pair(a, b, output, p); }, {},
        {ctl::merge_files_progress_bar},
        [shown](Workbench& w, const UtilityResult& r) {
            // Both buttons lose their colour before the failure test, so a failed merge resets
            // them as well.
            w.controls.set_background(ctl::merge_file_a, 0xdcdcdc);
            w.controls.set_background(ctl::merge_file_b, 0xdcdcdc);
            if (report_failure(w, r, "The merge")) return;
            w.controls.set_text(ctl::save_filename, shown);
            if (w.controls.checked(ctl::confirms)) say(w, "File created: " + shown);
            files_created(w, r.written);
            // Reached only on success: a failed or stopped merge has returned above and does not
            // raise the counter.
            raise_export_counter(w);
        });
}

}  // namespace

// ---- "Cut files" -------------------------------------------------------------------------------

void split_qm_files_panel_button_Click(Workbench& wb) { show_all(wb, split_panel_controls(), true); }
void split_qm_files_panel_close_Click(Workbench& wb) { show_all(wb, split_panel_controls(), false); }
void split_current_panel_button_Click(Workbench& wb) { show_all(wb, cut_panel_controls(), true); }
void split_current_panel_close_Click(Workbench& wb) { show_all(wb, cut_panel_controls(), false); }

void split_file_select_file_button_Click(Workbench& wb) {
    trace(wb, "split_file_select_file_button_Click");
    if (!free_to_start(wb) || wb.platform.files == nullptr) return;
    const FileChoice choice = wb.platform.files->open_file("Select file to split", {"txt files (*.txt)"}, paths::home_folder());
    if (!choice.accepted) return;
    ControlModel& c = wb.controls;
    const std::filesystem::path p(choice.path);
    // Drops the four characters of ".txt", and run_split later builds the names of the pieces from
    // what is left.
    c.set_text(ctl::split_file_simple_filename_tb, without_last(p.filename().string(), 4));
    c.set_text(ctl::split_file_filename_tb, choice.path);
    c.set_text(ctl::split_file_select_file_button, "Analysing");
    c.set_background(ctl::split_file_select_file_button, kRed);
    // The old count is thrown away before the new one starts. Until that one succeeds, counted
    // refuses a split, so a failed or stopped count cannot leave numbers from another file in use.
    wb.utilities.split_count = SectorFileCount{};
    wb.utilities.split_counted_path.clear();
    // Shared by the two lambdas below: the worker fills it, and the closing lambda reads it once
    // the work is over. It carries the full count, for which UtilityResult has no room.
    auto count = std::make_shared<SectorFileCount>();
    const std::string path = choice.path;
    start(
        wb,
        [count, path](const UtilityProgress& p) {
            *count = count_sector_file(path, p);
            // The step understands only a UtilityResult, so the outcome is copied over while the
            // count itself travels in the shared object.
            UtilityResult r;
            r.ok = count->ok;
            r.stopped = count->stopped;
            r.message = count->message;
            return r;
        },
        {}, {ctl::split_file_full_progress},
        [count, path](Workbench& w, const UtilityResult& r) {
            ControlModel& m = w.controls;
            m.set_background(ctl::split_file_select_file_button, -1);
            // Written here and not in the work, because the console is reached through the
            // workbench. The lines gathered by a failed or stopped count are printed too.
            for (const std::string& line : count->day_lines) console(w, line);
            if (!r.ok) {
                m.set_text(ctl::split_file_select_file_button, "Select file to split");
                say(w, r.stopped ? "The count of " + path + " was stopped." : r.message);
                return;
            }
            // Count and path are stored together, and only on success; counted relies on the two
            // belonging to the same file.
            w.utilities.split_count = *count;
            w.utilities.split_counted_path = path;
            m.set_text(ctl::split_file_original_events_tb, std::to_string(count->events));
            m.set_text(ctl::split_file_select_file_button, "File analysed");
        });
}

void split_file_set_directory_button_Click(Workbench& wb) {
    trace(wb, "split_file_set_directory_button_Click");
    // No busy check is needed: a running split already holds the full paths of its pieces, so a
    // new folder affects only the next one.
    if (wb.platform.files == nullptr) return;
    const FileChoice choice = wb.platform.files->choose_folder("Select output directory", paths::home_folder());
    if (choice.accepted) wb.controls.set_text(ctl::split_file_working_directory_tb, choice.path);
}

void split_file_calculate_events_button_Click(Workbench& wb) {
    trace(wb, "split_file_calculate_events_button_Click");
    if (!counted(wb)) return;
    const SectorFileCount& n = wb.utilities.split_count;
    // Text that is no number counts as 1 file.
    const int files = parse_int_or(wb.controls.text(ctl::split_file_number_of_files_tb), 1);
    wb.controls.set_text(ctl::split_file_events_per_file_tb,
                         std::to_string(split_events_per_piece(n.events, files, n.samples_per_sector)));
}

void split_file_go_button_Click(Workbench& wb) {
    trace(wb, "split_file_go_button_Click");
    if (!free_to_start(wb) || !counted(wb)) return;
    // Refreshes the events-per-file box first, so that the panel shows the figure that goes with
    // the number of files about to be used.
    split_file_calculate_events_button_Click(wb);
    // At least one file: "0", "-3" and "abc" all give 1.
    const std::int64_t files = std::max(1, parse_int_or(wb.controls.text(ctl::split_file_number_of_files_tb), 1));
    // The number asked for goes along with the plan, so run_split can tell the user when the data
    // fill fewer pieces.
    run_split(wb, split_plan_by_count(wb.utilities.split_count, files), files, ctl::split_file_go_button);
}

void split_file_by_events_go_button_Click(Workbench& wb) {
    trace(wb, "split_file_by_events_go_button_Click");
    if (!free_to_start(wb) || !counted(wb)) return;
    // At least one event per file, for the same kinds of input as in the split by number of files.
    const std::int64_t per = std::max(1, parse_int_or(wb.controls.text(ctl::split_file_events_per_file_tb), 1));
    const auto plan = split_plan_by_events(wb.utilities.split_count, per);
    // Here the user did not ask for a number of files, so the plan's own length is passed as the
    // number asked for and the message about too few pieces cannot appear.
    run_split(wb, plan, static_cast<std::int64_t>(plan.size()), ctl::split_file_by_events_go_button);
}

void cut_file_at_total_event_button_Click(Workbench& wb) {
    trace(wb, "cut_file_at_total_event_button_Click");
    if (!free_to_start(wb)) return;
    const std::string input = wb.controls.text(ctl::textBox2);
    std::error_code ec;
    // A folder or other non-regular file is turned away here as well, with the same words as for a
    // file that does not exist.
    if (input.empty() || !std::filesystem::is_regular_file(input, ec)) {
        say(wb, input.empty() ? "Please choose a data file first (\"Select data file\")."
                              : read_failure_message(input, ENOENT));
        return;
    }
    // Negative numbers and text that is no number become 0.
    const std::int64_t at = std::max(0, parse_int_or(wb.controls.text(ctl::cut_file_at_total_event_tb), 0));
    wb.controls.set_background(ctl::cut_file_at_total_event_button, kRed);
    start(
        wb, [input, at](const UtilityProgress& p) { return cut_sector_file(input, at, p); },
        {ctl::split_file_at_sector_progress_bar}, {},
        [](Workbench& w, const UtilityResult& r) {
            // Set before the failure test, so the button does not stay red after a failed cut.
            w.controls.set_background(ctl::cut_file_at_total_event_button, kLime);
            if (report_failure(w, r, "The cut")) return;
            files_created(w, r.written);
        });
}

// ---- "cut csv / tab delim files" ---------------------------------------------------------------

void csv_cut_button_Click(Workbench& wb) {
    trace(wb, "csv_cut_button_Click");
    if (wb.platform.files == nullptr) return;
    const FileChoice choice = wb.platform.files->open_file(
        "Select file to split",
        {"comma separated csv (to tab delimited) files (*.csv)", "tab delimited text (to csv) files (*.txt)"},
        paths::home_folder(), 0);
    if (!choice.accepted) return;
    wb.controls.set_text(ctl::csv_cut_filename_tb, choice.path);
    // The dialog counts its filters from 0 and the stored number from 1, so the csv filter gives 1
    // and the txt filter 2.
    wb.utilities.csv_tab_convert_file_index = choice.filter_index + 1;
}

void csv_cut_process_button_Click(Workbench& wb) {
    trace(wb, "csv_cut_process_button_Click");
    if (!free_to_start(wb)) return;
    const std::string input = wb.controls.text(ctl::csv_cut_filename_tb);
    if (input.empty()) {
        say(wb, "Please select the file to split first (\"Select file to split\").");
        return;
    }
    // Text that is no number falls back to 5 lines.
    const std::int64_t lines = parse_int_or(wb.controls.text(ctl::csv_cut_line_tb), 5);
    // The kind comes from the filter chosen in the dialog and not from the file name. Any stored
    // value other than 1 gives ".txt".
    const std::string ext = wb.utilities.csv_tab_convert_file_index == 1 ? ".csv" : ".txt";
    const std::string stem = without_last(input, 4);
    // Both parts go next to the input: /data/run.csv gives /data/run_cut.csv and
    // /data/run_cut2.csv.
    const std::string first = stem + "_cut" + ext, second = stem + "_cut2" + ext;
    start(
        wb, [=](const UtilityProgress& p) { return cut_text_table(input, lines, first, second, p); }, {},
        {ctl::csv_cut_progress_bar},
        [](Workbench& w, const UtilityResult& r) {
            if (report_failure(w, r, "The cut")) return;
            say(w, "File split complete");
        });
}

// ---- "Merge .raw files" ------------------------------------------------------------------------

void merge_multiple_files_button_Click(Workbench& wb) {
    trace(wb, "merge_multiple_files_button_Click");
    if (!free_to_start(wb) || wb.platform.files == nullptr) return;
    // Runs before the dialog opens, so cancelling the dialog still leaves the earlier list empty.
    merge_files_reset_button_Click(wb);
    const FileChoices choice = wb.platform.files->open_files("Merge multiple .raw files", {"raw files (*.raw)"},
                                                            paths::home_folder());
    if (!choice.accepted) return;
    FileUtilityState& st = wb.utilities;
    st.raw_list = list_raw_merge_files(choice.paths);
    for (const std::string& s : st.raw_list.skipped) console(wb, "Left out: " + s);
    // A message means that the list cannot be used. It is emptied again, and merge_multi is still
    // false from the reset, so a later click on the merge button is refused.
    if (!st.raw_list.message.empty()) {
        say(wb, st.raw_list.message);
        st.raw_list = RawMergeList{};
        return;
    }
    st.merge_multi = true;
    wb.controls.set_text(ctl::merge_files_list_tb, joined_lines(st.raw_list.paths));
    wb.controls.set_text(ctl::merge_multiple_files_tb, std::to_string(st.raw_list.paths.size()));
    // Names are numbered from 0 by their place in the list, and files without a source name are
    // passed over without closing the gap in the numbers.
    for (std::size_t k = 0; k < st.raw_list.source_names.size(); ++k)
        if (!st.raw_list.source_names[k].empty())
            console(wb, "Filename " + std::to_string(k) + " --> " + st.raw_list.source_names[k]);
    // The list ends before the first file of the other kind, so its last path is the last one
    // accepted. The call to back() needs at least one path in the list.
    if (st.raw_list.clash)
        say(wb, "Please note that only pure RAW files, OR pure bookmark-RAW files can be merged, not combinations of the "
                "two: the files after " + st.raw_list.paths.back() + " were left out of the list.");
}

void merge_file_go_Click(Workbench& wb) {
    trace(wb, "merge_file_go_Click");
    if (!free_to_start(wb)) return;
    FileUtilityState& st = wb.utilities;
    // One button serves both modes: unticked, the box hands over to the merge of two files, which
    // makes its own checks.
    if (!wb.controls.checked(ctl::checkBox1)) {
        merge_pair_go(wb);
        return;
    }
    // Merging takes at least two files, and merge_multi shows that the list came from a selection
    // that was accepted.
    if (!st.merge_multi || st.raw_list.paths.size() < 2) {
        say(wb, "Please select 2 or more files to merge, and try again");
        return;
    }
    const std::string folder = wb.controls.text(ctl::merge_file_set_working_directory_tb);
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        say(wb, "Please set the working directory first (\"Set working directory\").");
        return;
    }
    // A copy, because the reset button can empty the list in the state while the worker is still
    // merging.
    const std::vector<std::string> paths = st.raw_list.paths;
    const std::vector<std::string> outputs = raw_merge_outputs(paths, folder);
    // One flag for each output, in the order of outputs, so merge_raw_files can match them by
    // position. A file that does not exist yet gets true without a question.
    std::vector<bool> write;
    for (const std::string& o : outputs)
        write.push_back(!std::filesystem::exists(o, ec) ||
                        wb.prompts().ask_yes_no("Overwrite existing file? " + o, "Overwrite?", MessageIcon::Question) ==
                            Answer::Yes);
    wb.controls.set_visible(ctl::merge_files_progress_tb, true);
    wb.controls.set_text(ctl::merge_files_progress_tb, "Merged 2 of " + std::to_string(paths.size()));
    start(
        wb, [paths, folder, write](const UtilityProgress& p) { return merge_raw_files(paths, folder, write, p); }, {},
        {ctl::merge_files_progress_bar},
        [outputs](Workbench& w, const UtilityResult& r) {
            // Hidden first, so the text goes away after a failure or a stop as well.
            w.controls.set_visible(ctl::merge_files_progress_tb, false);
            if (report_failure(w, r, "The merge")) return;
            files_created(w, r.written);
            // The last output is the complete merge, and the message asks the user to delete the
            // files made on the way to it.
            say(w, "Please delete all newly created files in the working directory. Your fully merged file is named " +
                       outputs.back());
        });
}

// Also called at the start of each new selection. It needs no busy check, since a running merge
// works on its own copies.
void merge_files_reset_button_Click(Workbench& wb) {
    trace(wb, "merge_files_reset_button_Click");
    wb.utilities.raw_list = RawMergeList{};
    wb.utilities.merge_multi = false;
    wb.controls.set_text(ctl::merge_files_list_tb, "");
    wb.controls.set_text(ctl::merge_multiple_files_tb, "0");
}

// ---- "Merge CSV Tab files" ---------------------------------------------------------------------

void merge_csv_files_select_button_Click(Workbench& wb) {
    trace(wb, "merge_csv_files_select_button_Click");
    if (wb.platform.files == nullptr) return;
    // The earlier selection is dropped before the dialog opens, so a cancelled dialog leaves
    // nothing to merge.
    merge_csv_files_reset_button_Click(wb);
    const FileChoices choice = wb.platform.files->open_files("Select files to merge", {"csv files (*.csv)", "tab files (*.txt)"},
                                                            paths::home_folder());
    if (!choice.accepted) return;
    wb.utilities.merge_csv_filenames = choice.paths;
    wb.controls.set_text(ctl::merge_csv_files_select_tb, joined_lines(choice.paths));
    wb.controls.set_text(ctl::merge_csv_files_found_tb, std::to_string(choice.paths.size()));
}

void merge_csv_files_go_button_Click(Workbench& wb) {
    trace(wb, "merge_csv_files_go_button_Click");
    if (!free_to_start(wb)) return;
    const std::vector<std::string> inputs = wb.utilities.merge_csv_filenames;
    if (inputs.size() < 2) {
        say(wb, "Please select 2 or more files to merge, and try again");
        return;
    }
    // The caption changes while the merge runs; the closing lambda puts the old words back.
    wb.controls.set_text(ctl::label1004, "files merged");
    const std::string& first = inputs.front();
    // The first file alone decides name and kind: a.csv gives a_merged_1.csv and a.txt gives
    // a_merged_1.txt, by the last letter. The test for an empty name protects back(), which is
    // undefined on an empty string.
    const std::string output = without_last(first, 4) + (!first.empty() && first.back() == 'v' ? "_merged_1.csv" : "_merged_1.txt");
    const bool omit = wb.controls.checked(ctl::merge_csv_omit_cb);
    const std::size_t n = inputs.size();
    start(
        wb, [inputs, omit, output](const UtilityProgress& p) { return merge_text_tables(inputs, omit, output, p); }, {},
        {ctl::merge_csv_files_progress_bar},
        [n](Workbench& w, const UtilityResult& r) {
            // The number and its caption are restored before the failure test, so the panel reads
            // as it did before the merge however it ended.
            w.controls.set_text(ctl::merge_csv_files_found_tb, std::to_string(n));
            w.controls.set_text(ctl::label1004, "files found");
            if (report_failure(w, r, "The merge")) return;
            say(w, "Merge complete");
        });
}

void merge_csv_files_reset_button_Click(Workbench& wb) {
    trace(wb, "merge_csv_files_reset_button_Click");
    wb.utilities.merge_csv_filenames.clear();
    wb.controls.set_text(ctl::merge_csv_files_select_tb, "");
    wb.controls.set_text(ctl::merge_csv_files_found_tb, "0");
}

// ---- "Convert CSV Tab files" -------------------------------------------------------------------

void select_file_tab_to_csv_button_Click(Workbench& wb) {
    trace(wb, "select_file_tab_to_csv_button_Click");
    if (wb.platform.files == nullptr) return;
    // The order of the three filters carries meaning, because the chosen index is later turned
    // into the separator change. Moving a filter means changing the enum values to match.
    const FileChoices choice = wb.platform.files->open_files(
        "Select file to convert from semi-colon, csv, or tab",
        {"tab delimited text (to csv) files (*.txt)", "comma separated csv (to tab delimited) files (*.csv)",
         "semi-colon (to csv) files (*.csv)"},
        paths::home_folder(), 0);
    if (!choice.accepted) return;
    FileUtilityState& st = wb.utilities;
    st.convert_filenames = choice.paths;
    // The clamp keeps the index between 0 and 2, one value for each filter, before it is cast; a
    // cast alone would let any number through.
    st.convert_change = static_cast<SeparatorChange>(std::clamp(choice.filter_index, 0, 2));
    wb.controls.set_text(ctl::select_file_tab_to_csv_tb, joined_lines(choice.paths));
}

void select_file_tab_to_csv_convert_button_Click(Workbench& wb) {
    trace(wb, "select_file_tab_to_csv_convert_button_Click");
    if (!free_to_start(wb)) return;
    // A copy, so that the clear button can empty the selection without touching a conversion under
    // way.
    const std::vector<std::string> inputs = wb.utilities.convert_filenames;
    if (inputs.empty()) {
        say(wb, "Please select the files to convert first.");
        return;
    }
    const SeparatorChange change = wb.utilities.convert_change;
    start(
        wb,
        [inputs, change](const UtilityProgress& p) {
            // Gathers the files written by the conversions that have succeeded so far; the inputs
            // are handled one after another, in the order chosen.
            UtilityResult all;
            for (const std::string& in : inputs) {
                UtilityResult r = convert_separators(in, converted_table_path(in, change), change, p);
                if (!r.ok) {
                    // The files converted before this one stay converted: say so.
                    if (!all.written.empty()) {
                        if (r.stopped) r.message = "The conversion stopped at " + in + ": it was not converted.";
                        r.stopped = false;
                        r.message += " The files converted before it (" + std::to_string(all.written.size()) +
                                     ") are complete.";
                    }
                    // The first conversion that does not succeed ends the loop, and the inputs
                    // after it are not tried.
                    return r;
                }
                all.written.insert(all.written.end(), r.written.begin(), r.written.end());
            }
            // Set only once the whole list has been converted.
            all.ok = true;
            return all;
        },
        {}, {ctl::select_file_tab_to_csv_progress_bar},
        [](Workbench& w, const UtilityResult& r) {
            if (report_failure(w, r, "The conversion")) return;
            say(w, "Conversion complete");
        });
}

void select_file_tab_to_csv_clear_button_Click(Workbench& wb) {
    trace(wb, "select_file_tab_to_csv_clear_button_Click");
    wb.utilities.convert_filenames.clear();
    wb.controls.set_text(ctl::select_file_tab_to_csv_tb, "");
}

// ---- "Merge .raw files" with two files ---------------------------------------------------------

void checkBox1_CheckStateChanged(Workbench& wb) {
    trace(wb, "checkBox1_CheckStateChanged");
    // The two groups of controls always get opposite visibility, so only one mode is on screen at
    // a time.
    const bool multi = wb.controls.checked(ctl::checkBox1);
    show_all(wb, multi_merge_controls(), multi);
    show_all(wb, pair_controls(), !multi);
    if (multi) {
        // With many files the button stays usable and merge_file_go_Click does the checking. In
        // the pair mode its state depends on the two chosen files, so it has to be worked out
        // again.
        wb.controls.set_enabled(ctl::merge_file_go, true);
    } else {
        update_pair_go(wb);
    }
}

void merge_file_a_Click(Workbench& wb) {
    trace(wb, "merge_file_a_Click");
    choose_pair_file(wb, 0);
}

void merge_file_b_Click(Workbench& wb) {
    trace(wb, "merge_file_b_Click");
    choose_pair_file(wb, 1);
}

// ---- "Merge ML Ethograms" ----------------------------------------------------------------------

namespace {

const std::vector<ControlId>& ethogram_panel_controls() {
    // Holds the panel with everything on it; the open and close handlers below pass the same list
    // with opposite flags.
    static const std::vector<ControlId> v = {
        ctl::merge_multiple_999_ethograms_panel, ctl::merge_multiple_999_ethograms_select_files_button,
        ctl::merge_multiple_999_ethograms_list, ctl::merge_multiple_999_ethograms_convert_button,
        ctl::merge_multiple_999_ethograms_progress_bar, ctl::merge_multiple_999_ethograms_cancel_button,
        ctl::merge_multiple_999_ethograms_panel_close};
    return v;
}

}  // namespace

void merge_multiple_999_ethograms_button_Click(Workbench& wb) { show_all(wb, ethogram_panel_controls(), true); }
void merge_multiple_999_ethograms_panel_close_Click(Workbench& wb) { show_all(wb, ethogram_panel_controls(), false); }

void merge_multiple_999_ethograms_select_files_button_Click(Workbench& wb) {
    trace(wb, "merge_multiple_999_ethograms_select_files_button_Click");
    if (wb.platform.files == nullptr) return;
    // The order of the files matters: they are merged in the order returned, and the first one
    // names the output.
    const FileChoices choice = wb.platform.files->open_files("Select files to merge (chorono order top to bottom)",
                                                            {"Ethogram csv files (*.csv)"}, paths::home_folder());
    // Nothing has been cleared at this point, so a cancelled dialog keeps the files selected
    // earlier.
    if (!choice.accepted) return;
    wb.utilities.ethogram_filenames = choice.paths;
    wb.controls.set_text(ctl::merge_multiple_999_ethograms_list, joined_lines(choice.paths));
}

void merge_multiple_999_ethograms_convert_button_Click(Workbench& wb) {
    trace(wb, "merge_multiple_999_ethograms_convert_button_Click");
    if (!free_to_start(wb)) return;
    const std::vector<std::string> inputs = wb.utilities.ethogram_filenames;
    if (inputs.empty()) {
        say(wb, "Please select the ethograms to merge first.");
        return;
    }
    // Derived from the first input only, so a different first file gives a different output name.
    const std::string output = merged_ethogram_path(inputs.front());
    console(wb, "Starting ethogram --> " + inputs.front());
    // Filled by the worker and read by the closing lambda; the shared pointer keeps the vector
    // alive until both are done with it.
    auto counts = std::make_shared<std::vector<std::int64_t>>();
    start(
        wb, [inputs, output, counts](const UtilityProgress& p) { return merge_ethograms(inputs, output, counts.get(), p); },
        {}, {ctl::merge_multiple_999_ethograms_progress_bar},
        [counts](Workbench& w, const UtilityResult& r) {
            std::int64_t total = 0;
            // Prints a running total and not the single counts: counts of 10, 5 and 7 give 10, 15
            // and 22. This comes before the failure test, so the counts gathered by an unfinished
            // merge are shown too.
            for (std::int64_t n : *counts) console(w, "Total Bookmarks read so far --> " + std::to_string(total += n));
            if (report_failure(w, r, "The merge")) return;
            say(w, "Merge complete");
        });
}

// ---- The developer's text-to-CAP converter -----------------------------------------------------

void checkBox2_CheckStateChanged(Workbench& wb) {
    trace(wb, "checkBox2_CheckStateChanged");
    ControlModel& c = wb.controls;
    // The visibility of the field decides, not the tick itself: one change of the box shows the
    // field and ends there, and the next hides it and may go on to the conversion.
    const bool show = !c.visible(ctl::pw_tb);
    c.set_visible(ctl::pw_tb, show);
    if (show || c.text(ctl::pw_tb) != "kiv") return;
    if (!free_to_start(wb) || wb.platform.files == nullptr) return;
    const FileChoice choice = wb.platform.files->open_file("Select file", {"txt files (*.txt)"}, paths::home_folder());
    if (!choice.accepted) return;
    const std::string input = choice.path;
    const std::string rows = (std::filesystem::path(input).parent_path() / "text_re_press.txt").string();
    // The ending is added and not exchanged: /data/log.txt gives /data/log.txt.cap, with the rows
    // beside it in /data/text_re_press.txt.
    const std::string cap = input + ".cap";
    // With equal names the converter would write over the very file it is reading.
    if (rows == input) {
        say(wb, "The file to convert may not be named text_re_press.txt: the converter writes its rows under that name.");
        return;
    }
    console(wb, "Save to: " + rows);
    // Bar and cancel button appear only once a file has been accepted, and the closing lambda
    // hides both again.
    c.set_visible(ctl::text_to_cap_progress_bar, true);
    c.set_visible(ctl::text_to_cap_cancel_button, true);
    // Carries the number of sectors to the closing lambda, because the step itself keeps only the
    // result part.
    auto conversion = std::make_shared<CapConversion>();
    start(
        wb,
        [input, rows, cap, conversion](const UtilityProgress& p) {
            *conversion = convert_text_to_cap(input, rows, cap, p);
            return conversion->result;
        },
        {}, {ctl::text_to_cap_progress_bar},
        [conversion, cap](Workbench& w, const UtilityResult& r) {
            // Comes before the failure test, so neither control is left on screen after a failed
            // or stopped run.
            w.controls.set_visible(ctl::text_to_cap_progress_bar, false);
            w.controls.set_visible(ctl::text_to_cap_cancel_button, false);
            if (report_failure(w, r, "The conversion")) return;
            // Each sector has a fixed number of rows, so the line total is worked out from the
            // sectors and not counted separately.
            console(w, "Total lines written " + std::to_string(conversion->sectors * cap_rows_per_sector));
            say(w, "Conversion complete: " + cap + " holds " + std::to_string(conversion->sectors) + " sectors.");
        });
}

void file_utility_working_directory_Click(Workbench& wb) {
    trace(wb, "file_utility_working_directory_Click");
    // The choice of folder goes through a hook, so this area does not depend on the code that
    // makes it.
    run_step(wb.loop.hooks.choose_working_directory, wb);
}

void file_utility_cancel_Click(Workbench& wb) {
    trace(wb, "file_utility_cancel_Click");
    // Asks whichever long step is running to stop, without checking which tool's panel the click
    // came from. The work ends when the tool next reports progress and is told not to go on.
    stop_long_step(wb);
}

}  // namespace vekt
