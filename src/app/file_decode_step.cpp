// The decoding step for every file kind. Logger layouts are decoded record by record from the
// pipeline's input stream; the other kinds have loaders that read the file themselves and fill
// the whole split at once. Which one runs is decided by the layout flags alone, in the order of
// `file_kinds` (a merged converted file clears `raw` and sets `rawpartial`, so the order only
// matters for files the header pass could flag twice).
//
// Runs on the decoding worker: nothing here may ask the user or touch controls. The loaders
// report through a Prompts that collects their messages; the GUI thread shows them after the
// split (finish_split_load).
#include "app/file_decode_step.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/decode_job.h"
#include "app/workbench.h"
#include "input/decoder_common.h"
#include "input/printable_text.h"
#include "input/raw_loader.h"
#include "input/text_loaders.h"
#include "app/time_base.h"
#include "input/vekt_reader.h"
#include "platform/platform.h"
#include "app/logger_decode_step.h"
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

// What a loader needs besides the store: the file, the split and the collected prompts.
struct LoadContext {
    DecodeJob& job;
    Prompts& prompts;
    ChannelStore& store;
    DecodeProgress& progress;
    const std::string& path;
    int split = 0;                 // 0-based number of the loaded split
    std::int64_t first_sample = 0;  // whole-file number of the split's first sample
};

// The whole-file clock planes a converted file brings replace those of the header pass (which
// has none for these files), so the time corrections work on converted files too.
void take_clock_planes(ChannelStore& s, const ClockPlanes& p) {
    DayCounterInfo& d = s.day_counter_info();
    const auto n = static_cast<std::int64_t>(p.size());
    d.allocate_uninitialised(n);
    std::copy(p.day.begin(), p.day.end(), d.day.begin());
    std::copy(p.hour.begin(), p.hour.end(), d.hour.begin());
    std::copy(p.minute.begin(), p.minute.end(), d.minute.begin());
    std::copy(p.second.begin(), p.second.end(), d.second.begin());
    std::copy(p.month.begin(), p.month.end(), d.month.begin());
    std::copy(p.year.begin(), p.year.end(), d.year.begin());
    d.decimals.clear();
}

void take_converted_load(ChannelStore& s, ConvertedLoad& out) {
    // A merged file reads the planes of the whole file with every split; only the first split
    // of a load takes them over, so corrections made to the planes since survive a split switch.
    if (s.day_counter_info().samples != static_cast<std::int64_t>(out.planes.size())) {
        take_clock_planes(s, out.planes);
        const std::vector<std::uint8_t>& marks = out.marked_events_global;
        s.marked_events_global.take_fresh(marks.size());
        std::copy(marks.begin(), marks.end(), s.marked_events_global.begin());
    }
}

bool load_converted_whole(LoadContext& cx) {
    ConvertedLoad out;
    if (!load_raw_data_into_array(cx.path, cx.store, cx.prompts, out)) return false;
    take_converted_load(cx.store, out);
    return true;
}

bool load_converted_split(LoadContext& cx) {
    ConvertedLoad out;
    // The white lines belong to the GUI thread; the post-load chain places them in the split.
    std::int64_t left = 0;
    std::int64_t right = 0;
    if (!load_raw_data_into_array_partial_initial(cx.path, cx.split, cx.job.initial_events_per_file, cx.store,
                                                  cx.prompts, out, left, right))
        return false;
    take_converted_load(cx.store, out);
    return true;
}

// The reader's view of the header the header pass read.
VektFileHeader vekt_file_header(const VektHeader& h) {
    VektFileHeader f;
    f.version = h.version;
    f.count = h.sample_count;
    f.check = h.check_value;
    f.combined_analogue = h.combined_analogue;
    f.sampling_rate = h.sampling_rate;
    f.burst_chans_names = h.burst_chans_names;
    f.codes = h.channels;
    f.date_present = h.date_present;
    f.time_present = h.time_present;
    f.date_time_present = h.date_time_present;
    f.data_start = static_cast<std::uint64_t>(std::max<std::int64_t>(0, h.data_start));
    f.record_size = h.record_size;
    return f;
}

bool load_vekt_split(LoadContext& cx) {
    ChannelStore& s = cx.store;
    const VektFileHeader h = vekt_file_header(cx.job.input.vekt_header);
    const std::int64_t n = s.target_events;
    if (cx.first_sample + n > h.count || h.record_size != 8 * static_cast<std::int64_t>(h.codes.size())) {
        cx.prompts.message(cx.path + ": the vekt container does not hold the samples of this split");
        return false;
    }
    VektDecoder d;
    s.ctr_1000000 = 0;
    if (!decode_vekt_records(cx.path, h, cx.first_sample, n, d, s, &cx.progress.cancel, &cx.progress.records)) {
        cx.prompts.message(cx.path + ": the vekt container ends before the last record of this split");
        return false;
    }
    // The user's acceleration divisor, applied once here as for the other self-scaled files.
    const double div = detail::acc_divisor(cx.job.config);
    if (div != 1.0) {
        for (int c : {0, 1, 2, 49, 50, 51}) {
            std::int32_t* v = s.channel(c);
            for (std::int64_t i = 0; i < s.ctr_1000000; ++i) v[i] = trunc_i32(v[i] / div);
        }
    }
    // Burst channels: one plane of the split per channel, beside the store.
    s.num_burst_chans = static_cast<int>(d.burst_data.size());
    s.burst_data.assign(d.burst_data.size() * static_cast<std::size_t>(n), 0.0f);
    for (std::size_t k = 0; k < d.burst_data.size(); ++k)
        std::copy_n(d.burst_data[k].begin(), std::min<std::size_t>(d.burst_data[k].size(), static_cast<std::size_t>(n)),
                    s.burst_data.begin() + static_cast<std::ptrdiff_t>(k * static_cast<std::size_t>(n)));
    return true;
}

// Column and comma text hold only the acceleration: the decoded copy (49-51) is also the
// acceleration the rest of the program shows (0-2), as for every other file kind.
void copy_raw_acceleration(ChannelStore& s) {
    for (int a = 0; a < 3; ++a) std::copy_n(s.channel(49 + a), s.target_events, s.channel(a));
}

bool load_column_text(LoadContext& cx) {
    if (!load_accel_text_columns(cx.job.input.col_store, cx.job.initial_events_per_file, cx.split + 1,
                                 cx.job.column_divisor, cx.store, cx.prompts))
        return false;
    copy_raw_acceleration(cx.store);
    return true;
}

bool load_comma_text(LoadContext& cx) {
    if (!load_accel_text_comma(cx.path, cx.job.initial_events_per_file, cx.job.column_divisor, cx.first_sample,
                               cx.store, cx.prompts))
        return false;
    copy_raw_acceleration(cx.store);
    return true;
}

// ".dat" and ".old" files are read from their start into one split; never more samples than the
// working arrays of the load were sized for.
std::int64_t whole_file_limit(const DecodeJob& job, std::int64_t wanted) {
    const std::int64_t cap = std::max<std::int64_t>(1, job.initial_events_per_file);
    return wanted > 0 ? std::min(wanted, cap) : cap;
}

bool load_hex_text(LoadContext& cx) {
    return load_finger_data_into_array(cx.path, whole_file_limit(cx.job, cx.job.input.total_samples), cx.store,
                                       cx.prompts);
}

bool load_old_file(LoadContext& cx) {
    return load_old_data_into_array(cx.path, whole_file_limit(cx.job, cx.job.input.total_samples), cx.store,
                                    cx.prompts);
}

struct FileKind {
    bool LayoutFlags::*flag;
    bool (*load)(LoadContext&);
};

constexpr FileKind file_kinds[] = {
    {&LayoutFlags::rawpartial, load_converted_split},
    {&LayoutFlags::raw, load_converted_whole},
    {&LayoutFlags::vekt_file, load_vekt_split},
    {&LayoutFlags::col_file, load_column_text},
    {&LayoutFlags::csv, load_comma_text},
    {&LayoutFlags::finger_acc, load_hex_text},
    {&LayoutFlags::old, load_old_file},
};

const FileKind* file_kind_of(const LayoutFlags& f) {
    for (const FileKind& k : file_kinds)
        if (f.*(k.flag)) return &k;
    return nullptr;
}

// What the time base needs to know of the chosen file, on every load: a vekt container's own
// milliseconds and the flag layers it decodes into channel 161, and the 18-second clock of
// comma files (the header pass ticks "Goose ECG data" for them).
void prepare_time_base(Workbench& wb) {
    const LayoutFlags& f = wb.input.flags;
    const VektHeader& h = wb.input.vekt_header;
    wb.time.vekt_has_time_channels = f.vekt_file && (h.time_present || h.date_time_present);
    wb.time.combined_analogue_local = f.vekt_file ? std::clamp(h.combined_analogue, 0, 16) : 0;
    wb.time.goose_ecg = control_checked_or(wb.controls, ctl::load_goose_ECG_data, false);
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
    wb.loop.column_divisor = column_scale(control_text_or(wb.controls, ctl::scale_column_acc_tb, ""));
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
    const FileKind* kind = file_kind_of(job.input.flags);
    if (kind == nullptr) {
        decode_logger_file_split(job);
        return;
    }
    ChannelStore& s = job.store;
    DecodeProgress& progress = job.progress;
    CollectingPrompts prompts(job.undersampled_raw ? Answer::No : Answer::Yes);
    LoadContext cx{job, prompts, job.store, job.progress, job.file_path, job.split, job.first_sample};
    const bool ok = kind->load(cx);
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
