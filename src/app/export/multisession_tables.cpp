/*
 * Builds the titles and rows of two tab-separated tables: a header table with one summary row per
 * appended split, and a master table with one row per exported sample. Appending writes the
 * summary row first, because it records the running sample counter at which the split's master
 * rows begin, and then walks the samples and moves that counter on. The counter lives in the
 * export state, and the number format of each stream in the multisession state, so both carry over
 * from one append to the next. Master titles and master rows come from the same table setup, which
 * keeps their columns aligned.
 */
#include "app/export/multisession_tables.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "app/common/workbench.h"
#include "app/export/save.h"
#include "app/export/save_choice_controls.h"
#include "channels/predominant_frequency.h"
#include "export/bookmark_tables.h"
#include "export/save_choices.h"
#include "export/table_writer.h"
#include "export/text_table.h"
#include "controls/control_table.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// Titles of the header table after the behaviour texts, in row order.
constexpr const char* kStatTitles[] = {
    "Sum VeDBA",      "Mean VeDBA",     "Mean Dyn AccX",      "Mean Dyn AccY",          "Mean Dyn AccZ",
    "Sum VeSBA",      "Mean VeSBA",     "Mean smth AccX",     "Mean smth AccY",         "Mean smth AccZ",
    "VeDBA_Var",      "VeDBA_SD",       "VeSBA_Var",          "VeSBA_SD",               "Mean VeSBA+",
    "Sum VeSBA+",     "VeSBA+_Var",     "VeSBA+_SD",          "Acc_x_Var",              "Acc_x_SD",
    "Acc_y_Var",      "Acc_y_SD",       "Acc_z_Var",          "Acc_z_SD",               "Predominant freq Hz",
    "Smth press val", "Gnd air press",  "Altitude begin",     "Altitude end",           "Delta max/min altitude",
};

// Master-table sample selection of the undersampled box: the first sample of every second (every
// (r - 3)-th second for r >= 4), plus, for r = 1, 2, 3, a sample whenever a tenth, a fifth or a
// half of the sampling rate has passed since the last taken sample of that second (at most 9, 4
// or 1 more a second).
class SecondThinning {
public:
    // Sets the spacing and the limit of extra samples. With r = 2 and f = 40 the step is 8 and the
    // limit 4, giving offsets 0, 8, 16, 24 and 32. The limit matters when the step is rounded
    // down: r = 1 and f = 25 give a step of 2, and 9 extras stop at offset 18. A step below 1
    // becomes 1.
    SecondThinning(int r, double f) : r_(r) {
        if (r <= 3) {
            const double part = r <= 1 ? 0.1 : (r == 2 ? 0.2 : 0.5);
            step_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(part * f));
            extra_max_ = r <= 1 ? 9 : (r == 2 ? 4 : 1);
        }
    }
    // Must be called for every sample in order, because it counts seconds by the samples where
    // channel 40 is zero. Skipping a call could lose the start of a second.
    bool take(const ChannelStore& st, std::int64_t i) {
        if (st.at(40, i) == 0) {
            ++seconds_;
            // With r = 6 every third second is taken, so seconds 3, 6 and 9 each give one sample
            // and the first two give none.
            in_second_ = r_ <= 3 || seconds_ % (r_ - 3) == 0;
            if (!in_second_) return false;
            extra_ = 0;
            last_ = i;
            return true;
        }
        // Nothing is taken before the first start of a second, so a range that begins mid-second
        // loses that partial second. The gap is measured from the last taken sample.
        if (r_ >= 4 || !in_second_ || extra_ >= extra_max_ || i - last_ < step_) return false;
        ++extra_;
        last_ = i;
        return true;
    }

private:
    int r_;
    std::int64_t step_ = 1;
    int extra_max_ = 0;
    std::int64_t seconds_ = 0;
    bool in_second_ = false;
    int extra_ = 0;
    std::int64_t last_ = 0;
};

// The predominant frequency of the dynamic acceleration (VeDBA) between the white lines.
double predominant_vedba_hz(const ChannelStore& st, std::int64_t a, std::int64_t b, double rate_hz) {
    // Both ends are inclusive and are cut to the samples present. If nothing remains, the result
    // is 0.
    a = std::max<std::int64_t>(a, 0);
    b = std::min<std::int64_t>(b, static_cast<std::int64_t>(st.target_events) - 1);
    if (b < a) return 0.0;
    std::vector<double> v(static_cast<std::size_t>(b - a + 1));
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = st.at(9, a + static_cast<std::int64_t>(k)) / 4096.0;
    return predominant_frequency_hz(v, rate_hz);
}

// Writes one line whose cells must stay in the order of multisession_header_titles. With an empty
// store, values that need a sample become zeros instead of being left out, so the columns still
// line up.
void write_header_row(Workbench& wb, const SaveInputs& in, const std::string& file_name, TableWriter& w) {
    const ChannelStore& st = wb.store;
    const ExportState& ex = wb.exporting;
    const ControlModel& c = wb.controls;
    const std::int64_t T = st.target_events;
    const std::int64_t lo = ex.min_value, hi = ex.max_value;
    // First and last exported sample; an empty export reads its one boundary sample.
    const std::int64_t first = std::clamp<std::int64_t>(lo, 0, std::max<std::int64_t>(T - 1, 0));
    // The upper bound is exclusive, hence the minus one. For an empty export with both bounds at
    // 100, the clamp lifts 99 back to 100, so first and last are the same sample.
    const std::int64_t last = std::clamp<std::int64_t>(hi - 1, first, std::max<std::int64_t>(T - 1, 0));
    const bool have = T > 0;

    w.cell_text(safe_cell_text(c.text(ctl::multi_header_desc_textbox)));
    w.cell_text(safe_cell_text(file_name));
    // The counter as it stands before this split's master rows, which is why the header row must
    // be written first.
    w.cell_int(ex.multi_counter);
    w.cell_int(have ? st.at(17, first) : 0);
    // The parts are joined without leading zeros, so five past seven reads 7:5:0.
    w.cell_text(have ? std::to_string(st.at(12, first)) + ":" + std::to_string(st.at(11, first)) + ":" +
                           std::to_string(st.at(10, first))
                     : std::string("0:0:0"));
    // Whole-file number of the first sample: the split's first sample by the split rule, so that
    // half-offset splits and splits by days count from where they really start.
    const std::int64_t o = export_split_first_sample(wb, in);
    // Event numbers start at 1. With o = 1000 and bounds 0 and 500, the next three cells are 1001,
    // 1 and 500.
    w.cell_int(o + lo + 1);
    w.cell_int(lo + 1);
    w.cell_int(hi - lo);
    w.cell_real(have ? sample_span_seconds(st, o, first, last) : 0.0);
    // A selected behaviour writes its multiplier and an unselected one writes 0.
    for (std::size_t k = 0; k < 10; ++k)
        w.cell_int(static_cast<std::int64_t>(in.behaviour_selected[k]) * parse_int_or(in.behaviour_multipliers[k], 0));

    // The statistics displays between the white lines.
    const VedbaReadout& r = wb.derived.readout;
    // The statistics cover the readout's own range, which need not be the exported range used for
    // the cells above.
    const std::int64_t a = r.first, b = r.last;
    auto var = [&](int ch) { return have ? channel_population_variance(st, ch, a, b, 4096.0) : 0.0; };
    const double vedba_var = var(9), vesba_var = var(28), vesbap_var = var(47);
    // These 25 values must match the first 25 entries of kStatTitles in order; the five cells
    // written after them fill the rest.
    const double cells[] = {
        r.vedba_sum_value,    r.mean_vedba,         r.mean_dyn[0],          r.mean_dyn[1],
        r.mean_dyn[2],        r.vesba_sum_value,    r.mean_vesba,           r.mean_static[0],
        r.mean_static[1],     r.mean_static[2],     vedba_var,              std::sqrt(vedba_var),
        vesba_var,            std::sqrt(vesba_var), r.animal_stat_mean,     r.animal_stat_sum_value,
        vesbap_var,           std::sqrt(vesbap_var), r.var_acc[0],          r.stan_dev_acc[0],
        r.var_acc[1],         r.stan_dev_acc[1],    r.var_acc[2],           r.stan_dev_acc[2],
        predominant_vedba_hz(st, a, b, wb.time.global_sampling_freq),
    };
    for (double v : cells) w.cell_real(v);

    w.cell_int(wb.mirrors.pressure_smoothing_slider_val);
    w.cell_int(std::llround(wb.mirrors.ground_pressure_val));
    // An empty range has no smallest or largest element to read, so it takes the other branch.
    if (have && hi > lo) {
        const std::int32_t* alt = st.channel(33);
        const auto [mn, mx] = std::minmax_element(alt + lo, alt + hi);
        w.cell_real(alt[first] / 100.0);
        w.cell_real(alt[last] / 100.0);
        // Converting to double before subtracting keeps the difference from overflowing 32 bits.
        // Extremes of 12000 and 15500 give 35.
        w.cell_real((static_cast<double>(*mx) - static_cast<double>(*mn)) / 100.0);
    } else {
        const double v = have ? st.at(33, first) / 100.0 : 0.0;
        w.cell_real(v);
        w.cell_real(v);
        w.cell_real(0.0);
    }
    w.end_line();
}

}  // namespace

// The setup keeps pointers to the store, the mirrors and the inputs, so all three must outlive any
// table built from it. The split offset is not set here; the row writer adds it.
TextTableSetup multisession_master_setup(const Workbench& wb, const SaveInputs& in) {
    TextTableSetup s;
    s.store = &wb.store;
    s.mirrors = &wb.mirrors;
    s.in = &in;
    s.extended = wb.controls.checked(ctl::save_extended_cb);
    s.multisession = true;
    s.master = true;
    s.file_name_cell = safe_cell_text(wb.controls.text(ctl::save_file_name_tb));
    return s;
}

// Divides by n and not n - 1. Stored values 4096 and 12288 with k = 4096 become 1 and 3, with mean
// 2 and variance 1. The ends are inclusive and may come in either order.
double channel_population_variance(const ChannelStore& st, int c, std::int64_t a, std::int64_t b, double k) {
    if (b < a) std::swap(a, b);
    a = std::max<std::int64_t>(a, 0);
    b = std::min<std::int64_t>(b, static_cast<std::int64_t>(st.target_events) - 1);
    if (b < a) return 0.0;
    const std::int32_t* p = st.channel(c);
    const double n = static_cast<double>(b - a + 1);
    double sum = 0;
    for (std::int64_t i = a; i <= b; ++i) sum += p[i] / k;
    const double mean = sum / n;
    double ss = 0;
    for (std::int64_t i = a; i <= b; ++i) {
        const double d = p[i] / k - mean;
        ss += d * d;
    }
    return ss / n;
}

// Each title, the last included, is followed by a tab, and no line end is added.
std::string multisession_header_titles(Workbench& wb) {
    const SaveInputs in = save_inputs_from_controls(wb);
    std::string t;
    for (const char* s : {"Description ", "Filename", "Pointer", "Day#", "Time(hh:mm:ss)", "Total Event start",
                          "Event start", "Number events", "Duration(s)"})
        t += std::string(s) + "\t";
    for (const std::string& b : in.behaviour_names) t += safe_cell_text(b) + "\t";
    for (const char* s : kStatTitles) t += std::string(s) + "\t";
    return t;
}

std::string multisession_master_titles(Workbench& wb) {
    const SaveInputs in = save_inputs_from_controls(wb);
    // The titles follow the column choices in force.
    sync_save_params(wb.controls, wb.mirrors, in.gps);
    // Built just to ask for its titles. It has to come after the sync above.
    const TextTable table(multisession_master_setup(wb, in));
    std::string t;
    for (const std::string& h : table.headers()) t += h + "\t";
    return t;
}

void append_multisession_rows(Workbench& wb, const SaveInputs& in, const std::string& file_name) {
    MultisessionState& m = wb.multisession;
    ExportState& ex = wb.exporting;
    if (m.multi_header_file) {
        // The writer ends with this block, so its format is saved and it is closed before any
        // master rows are written.
        StreamTableWriter h(*m.multi_header_file, m.header_fixed, m.header_precision);
        write_header_row(wb, in, file_name, h.w);
    }

    const ChannelStore& st = wb.store;
    const std::int64_t lo = std::max<std::int64_t>(ex.min_value, 0);
    const std::int64_t hi = std::min<std::int64_t>(ex.max_value, st.target_events);
    // Without a master file, or with the header-only choice, no table is made, but the walk below
    // still runs so that the counter advances.
    const bool rows = m.multi_master_file != nullptr && !in.multisession_header_file_only;
    std::unique_ptr<StreamTableWriter> out;
    std::unique_ptr<TextTable> table;
    if (rows) {
        out = std::make_unique<StreamTableWriter>(*m.multi_master_file, m.master_fixed, m.master_precision);
        TextTableSetup s = multisession_master_setup(wb, in);
        s.o = export_split_first_sample(wb, in);
        table = std::make_unique<TextTable>(s);
    }
    append_master_rows(wb, in, table.get(), out ? &out->w : nullptr, lo, hi);
}

// Starts with the format left by the previous writer on this stream. The stream and both
// referenced variables must outlive this object, since the sink writes to the stream and the
// destructor stores the format back.
StreamTableWriter::StreamTableWriter(std::ostream& f, bool& fixed, int& precision) : fixed_(fixed), precision_(precision) {
    w.open_sink(
        [&f](const char* data, std::size_t n) {
            f.write(data, static_cast<std::streamsize>(n));
            // A failed stream converts to false, which tells the writer that the data was not
            // accepted.
            return static_cast<bool>(f);
        },
        fixed, precision);
}

StreamTableWriter::~StreamTableWriter() {
    fixed_ = w.fixed();
    precision_ = w.precision();
    w.close();
}

// Returns the rows written, not the samples walked. With either pointer null it just advances the
// counter.
std::int64_t append_master_rows(Workbench& wb, const SaveInputs& in, TextTable* table, TableWriter* out,
                                std::int64_t lo, std::int64_t hi) {
    const ChannelStore& st = wb.store;
    ExportState& ex = wb.exporting;
    lo = std::max<std::int64_t>(lo, 0);
    hi = std::min<std::int64_t>(hi, st.target_events);
    const ControlModel& c = wb.controls;
    const bool undersampled = c.checked(ctl::save_undersample_cb);
    const bool marked_only = c.checked(ctl::save_expression_builder_marked_events_cb) ||
                             c.checked(ctl::save_tagged_only_cb);
    SecondThinning thinning(std::clamp(wb.mirrors.data_resolution_value, 1, 300), in.sampling_freq);
    std::int64_t written = 0;
    for (std::int64_t i = lo; i < hi; ++i) {
        // Thinning runs before the marked test, so a marked sample that is thinned out is neither
        // written nor counted.
        if (undersampled && !thinning.take(st, i)) continue;
        if (out != nullptr && table != nullptr && (!marked_only || st.at(86, i) != 0 || st.at(87, i) != 0)) {
            table->set_counter(ex.multi_counter);
            table->write_row(*out, i);
            ++written;
        }
        // Counts each sample that passes thinning, written or not. Ten samples with three marked,
        // exporting marked rows without thinning, move the counter by 10 and return 3.
        ++ex.multi_counter;
    }
    return written;
}

}  // namespace vekt
