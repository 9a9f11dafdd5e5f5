// The decoding step for every file kind. Logger layouts are decoded record by record from the
// pipeline's input stream; the families whose row in the reader table names a loader read the
// file themselves and fill the whole split at once. The family is the one the layout flags name.
//
// Runs on the decoding worker: nothing here may ask the user or touch controls. The loaders
// report through a Prompts that collects their messages; the GUI thread shows them after the
// split (finish_split_load).
#include "app/load/file_decode_step.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/load/decode_job.h"
#include "app/common/workbench.h"
#include "input/file_families.h"
#include "input/printable_text.h"
#include "input/text_loaders.h"
#include "app/load/time_base.h"
#include "platform/platform.h"
#include "app/load/logger_decode_step.h"
#include "controls/control_access.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// Collects what a loader would show; questions get the answer fixed on the GUI thread before.
class CollectingPrompts final : public Prompts {
public:
    explicit CollectingPrompts(Answer answer) : answer_(answer) {}
    void message(const std::string& text, const std::string&, MessageIcon) override { messages.push_back(text); }
    Answer ask_yes_no(const std::string&, const std::string&, MessageIcon) override { return answer_; }
    std::vector<std::string> messages;

private:
    Answer answer_;
};

// What the time base needs to know of the chosen file, on every load: a vekt container's own
// milliseconds and the flag layers it decodes into channel 161, and the 18-second clock of
// comma files (the header pass ticks "Goose ECG data" for them).
void prepare_time_base(Workbench& wb) {
    const LayoutFlags& f = wb.input.flags;
    const VektHeader& h = wb.input.vekt_header;
    wb.time.vekt_has_time_channels = f.vekt_file && (h.time_present || h.date_time_present);
    wb.time.combined_analogue_local = f.vekt_file ? std::clamp(h.combined_analogue, 0, 16) : 0;
    wb.time.goose_ecg = control_checked(wb.controls, ctl::load_goose_ECG_data);
}

}  // namespace

void prepare_file_decoding(Workbench& wb) {
    prepare_logger_decoding(wb);
    prepare_time_base(wb);
    if (wb.input.flags.vekt_file && wb.input.do_not_calc_heading) {
        wb.prompts().message(
            "Heading data has been imported, so heading/pitch/roll channels will not be calculated. These imported "
            "channels of data can be overriden/calculated by pressing the \"Override imported heading and "
            "recalculate\" button");
    }
    wb.loop.undersampled_raw = false;
    wb.loop.column_divisor = column_scale(control_text(wb.controls, ctl::scale_column_acc_tb));
    if (wb.input.flags.raw && wb.input.raw_header.variant == 'U') {
        const Answer a = wb.prompts().ask_yes_no("Create smoothed Mag channels?",
                                                 "Undersampled Mag data. Do you still wish to generate smoothed Mag data?",
                                                 MessageIcon::Question);
        wb.loop.undersampled_raw = a == Answer::No;
    }
}

void settings_after_file_decode(Workbench& wb) {
    const LayoutFlags& f = wb.input.flags;
    if (f.raw || f.rawpartial) wb.controls.set_enabled(ctl::offset_set, true);
    if (f.old) wb.controls.set_enabled(ctl::offset_set, false);
    if (wb.loop.undersampled_raw) wb.controls.set_selected(ctl::combo_data_set_norm_raw_or_smooth, 0);
}

void decode_file_split(DecodeJob& job) {
    const FileFamily* family = family_of(job.input.flags);
    if (family == nullptr || family->load == nullptr) {
        decode_logger_file_split(job);
        return;
    }
    ChannelStore& s = job.store;
    DecodeProgress& progress = job.progress;
    CollectingPrompts prompts(job.undersampled_raw ? Answer::No : Answer::Yes);
    WholeFileLoad cx{job.input,        job.config,       job.store,       prompts,
                     job.file_path,    job.split,        job.first_sample, job.initial_events_per_file,
                     job.column_divisor, &progress.cancel, &progress.records};
    const bool ok = family->load(cx);
    // Loader messages name the file and may quote its bytes: escaped before they are shown.
    for (const std::string& m : prompts.messages) progress.messages.push_back(printable_text(m));
    if (!ok) {
        // The loaders leave an empty store behind; the load ends on the GUI thread.
        progress.failed = true;
        s.target_events = 0;
        s.ctr_1000000 = 0;
        return;
    }
    progress.records = s.ctr_1000000;
    progress.decoded = s.ctr_1000000;
}

}  // namespace vekt
