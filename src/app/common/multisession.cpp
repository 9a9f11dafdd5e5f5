/*
 * Opens, and later closes, the tables of a multi-file session. Starting checks the names, asks
 * before overwriting and opens the streams; only then does it switch the controls, write the title
 * lines and move the streams into the session state. A header stream held there is what marks a
 * session as running. Stopping closes the streams, reports whether everything was written, and
 * sets the flag that bars a restart.
 */
#include "app/common/multisession.h"

#include <system_error>

#include "app/common/workbench.h"
#include "controls/control_access.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// Stricter than leaving the folder requires: "run..1" is refused too, because ".." is looked for
// anywhere in the name.
bool name_is_plain(const std::string& s) {
    if (s.empty() || s == "." || s == "..") return false;
    for (char ch : s) {
        if (ch == '/' || ch == '\\' || ch == ':' || ch == '\0') return false;
    }
    return s.find("..") == std::string::npos;
}

// Title line of a table: a tab after every cell is the caller's job; the line ends CR LF.
void write_title_line(std::ofstream& f, const std::string& titles) { f << titles << "\r\n"; }

}  // namespace

std::optional<std::filesystem::path> output_file_in_folder(const std::string& folder, const std::string& name,
                                                           const std::string& kind, const std::string& counter,
                                                           const std::string& extension) {
    // With folder "out", name "a", kind "_multi_header_", counter "7" and extension ".txt" the
    // result is out/a_multi_header_7.txt; counter "x" gives a_multi_header_50.txt.
    int n = parse_int_or(counter, 50);
    const std::string file = name + kind + std::to_string(n) + extension;
    // The name is tested by itself as well, since an empty name or "." would pass once the kind
    // and number are joined to it.
    if (!name_is_plain(name) || !name_is_plain(file)) return std::nullopt;
    std::filesystem::path dir(folder);
    std::filesystem::path p = dir / file;
    // The joined path must still sit directly in the folder.
    if (p.parent_path().lexically_normal() != dir.lexically_normal() && !(dir.empty() && p.parent_path().empty()))
        return std::nullopt;
    return p;
}

void initialise_multi_session_button_Click_1(Workbench& wb) {
    trace(wb, "initialise_multi_session_button_Click_1");
    auto& c = wb.controls;
    MultisessionState& m = wb.multisession;
    // A second start while the tables are open would truncate them.
    if (m.stopped || m.multi_header_file) return;
    const bool header_only = control_checked(c, ctl::multisession_header_file_only_cb);
    const std::string folder = control_text(c, ctl::textBox3);
    const std::string name = control_text(c, ctl::split_filename);
    const std::string counter = control_text(c, ctl::split_counter);
    auto header = output_file_in_folder(folder, name, "_multi_header_", counter, ".txt");
    auto master = output_file_in_folder(folder, name, "_multi_master_", counter, ".txt");
    if (!header || !master) {
        wb.prompts().message("The file name \"" + name + "\" cannot be used: it must not contain a folder or \"..\".",
                             "Multisession", MessageIcon::Warning);
        return;
    }
    std::error_code ec;
    // With the error code a failed query counts as "does not exist" instead of throwing. The
    // master table is looked for only when it will be written.
    const bool exists = std::filesystem::exists(*header, ec) || (!header_only && std::filesystem::exists(*master, ec));
    if (exists) {
        Answer a = wb.prompts().ask_yes_no(
            "Overwrite existing file? " + master->filename().string() + " ( +multi_header)", "Overwrite?",
            MessageIcon::Question);
        if (a == Answer::No) return;
    }
    // Binary mode keeps the CR LF of the title line as written; text mode on Windows would turn it
    // into CR CR LF.
    auto hf = std::make_unique<std::ofstream>(*header, std::ios::binary | std::ios::trunc);
    std::unique_ptr<std::ofstream> mf;
    if (!header_only) mf = std::make_unique<std::ofstream>(*master, std::ios::binary | std::ios::trunc);
    // Both streams are still local here, so returning closes them and leaves the session state as
    // it was, and another attempt stays possible.
    if (!hf->is_open() || (mf && !mf->is_open())) {
        wb.prompts().message("Unable to create the multisession file(s) in " + folder, "Multisession",
                             MessageIcon::Error);
        return;
    }
    m.header_path = header->string();
    m.master_path = header_only ? std::string() : master->string();

    set_control_visible(c, ctl::close_program_button, false);
    set_control_checked(c, ctl::multi_header_cb, true);
    // Set together with the checkbox, so that code reading the mirror sees the session before the
    // next resync copies the control.
    wb.mirrors.multi_header_cb_val = 1;
    set_control_visible(c, ctl::multi_header_desc, true);
    c.set_text(ctl::multi_button, "Stop multisession");
    c.set_visible(ctl::multi_button, true);
    c.set_enabled(ctl::multi_button, true);
    set_control_checked(c, ctl::output_raw_cb, false);
    set_control_enabled(c, ctl::initialise_multi_session_button, false);
    set_control_enabled(c, ctl::save_data_button, true);
    set_control_enabled(c, ctl::save_extended_cb, false);

    const auto& h = wb.loop.hooks;
    write_title_line(*hf, h.multisession_header_titles ? h.multisession_header_titles(wb) : std::string());
    if (mf) write_title_line(*mf, h.multisession_master_titles ? h.multisession_master_titles(wb) : std::string());
    m.multi_header_file = std::move(hf);
    m.multi_master_file = std::move(mf);
}

void multi_button_Click(Workbench& wb) {
    trace(wb, "multi_button_Click");
    auto& c = wb.controls;
    MultisessionState& m = wb.multisession;
    // With no session running the button only brings up the box and changes nothing else.
    if (!control_checked(c, ctl::multi_header_cb) || !m.multi_header_file) {
        set_control_visible(c, ctl::multi_box, true);
        return;
    }
    bool good = true;
    // Gathers the result of both tables in `good`. The flush pushes buffered rows out so that a
    // full disk shows in the stream state, and the test after close catches a failure in closing
    // itself. A table that was never opened, as with "header file only", is passed over and does
    // not count as an error.
    auto close = [&](std::unique_ptr<std::ofstream>& f) {
        if (!f) return;
        f->flush();
        good = good && f->good();
        f->close();
        good = good && !f->fail();
        f.reset();
    };
    close(m.multi_header_file);
    close(m.multi_master_file);
    m.stopped = true;
    set_control_checked(c, ctl::multi_header_cb, false);
    wb.mirrors.multi_header_cb_val = 0;
    if (good) {
        wb.platform.tray->show_balloon("", "File(s) created", 3000);
    } else {
        wb.prompts().message("The multisession tables could not be written completely: " + m.header_path, "Multisession",
                             MessageIcon::Error);
    }
    set_control_enabled(c, ctl::output_progress_groupbox, false);
    set_control_visible(c, ctl::close_program_button, true);
    set_control_enabled(c, ctl::multi_button, false);
    wb.loop.feature_pages_locked = true;
    set_control_enabled(c, ctl::bm_integrate_cb, true);
    set_control_enabled(c, ctl::bm_integrate_listbox, true);
    set_control_enabled(c, ctl::bm_integrate_baseline_tb, true);
    set_control_visible(c, ctl::multisession_close_label, true);
}

void multi_header_desc_CheckedChanged(Workbench& wb) {
    const bool on = control_checked(wb.controls, ctl::multi_header_desc);
    set_control_visible(wb.controls, ctl::multi_box, on);
}

}  // namespace vekt
