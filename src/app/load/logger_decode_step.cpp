// The decoding step of the pipeline for logger files: positions the input at the first unit of
// the loaded split and runs the layout's decoder over it. Runs on the decoding worker.
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/load/decode_job.h"
#include "app/common/workbench.h"
#include "input/decode_layout.h"
#include "input/file_families.h"
#include "input/slow_sensor_interpolation.h"
#include "input/split_decoder.h"
#include "input/text_loaders.h"
#include "app/load/time_base.h"
#include "controls/control_access.h"
#include "app/common/pipeline_hooks.h"
#include "controls/control_names.h"

namespace vekt {

void decode_logger_file_split(DecodeJob& job) {
    ChannelStore& s = job.store;
    DecodeProgress& progress = job.progress;
    const DecodeConfig& cfg = job.config;
    if (cfg.kind == DecoderKind::none || job.file == nullptr) {
        s.ctr_1000000 = s.target_events;  // another loader fills these files
        return;
    }
    std::ifstream& f = *job.file;
    const std::int64_t start = job.first_sample;  // whole-file sample of the split's sample 0
    const SplitSeek seek = seek_split(cfg, data_start_of(cfg), start, job.input.non_data_units);
    f.clear();
    f.seekg(seek.offset);
    DecodeState& ds = job.decode;
    ds.begin_split();
    ds.records_in_sector = seek.records_in_sector;
    const ReadBytes read = [&f](std::uint8_t* dst, std::size_t n) {
        f.read(reinterpret_cast<char*>(dst), static_cast<std::streamsize>(n));
        return static_cast<std::size_t>(f.gcount());
    };
    std::atomic<bool>* cancel = &progress.cancel;
    // Layouts that decode in pieces do so on all cores, each piece reading the file through a
    // stream of its own; any other layout decodes in one pass from `read`.
    std::vector<std::unique_ptr<std::ifstream>> streams;
    const OpenAt open_at = [&](std::int64_t offset) -> ReadBytes {
        auto in = std::make_unique<std::ifstream>(job.file_path, std::ios::binary);
        if (!in->is_open() || !in->seekg(offset)) return {};
        std::ifstream* raw = in.get();
        streams.push_back(std::move(in));
        return [raw](std::uint8_t* dst, std::size_t n) {
            raw->read(reinterpret_cast<char*>(dst), static_cast<std::streamsize>(n));
            return static_cast<std::size_t>(raw->gcount());
        };
    };
    decode_logger_split_on_all_cores(cfg, read, open_at, data_start_of(cfg), start, seek, job.input.non_data_units, s, ds,
                                     cancel, &progress.records);
    progress.decoded = s.ctr_1000000;
    // Shown on the GUI thread once the split is in.
    if (ds.sd_card_resets_detected) {
        progress.messages.push_back(
            "SD Card power fails detected in this split. To view time, enable SD card markers in 2D sliders/Metric "
            "tab: " +
            std::to_string(ds.sd_card_resets_count) + " fails");
    }
}

void prepare_logger_decoding(Workbench& wb) {
    // "Divide acc column data by this value:": an unparsable or zero box divides by 9.81 (g).
    const double scale = column_scale(wb.controls.text(ctl::scale_column_acc_tb));
    wb.loop.decode_config = decode_config_from_layout(wb.input, scale > 0 ? scale : 9.81,
                                                      wb.mirrors.interpolate_incoming_data != 0, false);
    wb.decode.reset();
    wb.time.auto_start_date = wb.input.flags.thirty_two_gb_card;
}

}  // namespace vekt

namespace vekt {

void interpolate_slow_sensors_step(Workbench& wb) {
    DecodeConfig cfg = wb.loop.decode_config;
    cfg.interpolate_incoming_data = wb.mirrors.interpolate_incoming_data != 0;
    interpolate_undersampled_channels(cfg, wb.store);
}

void settle_mini_pressure_step(Workbench& wb) {
    if (wb.loop.decode_config.calc_mini_pressure_on_load) settle_mini_pressure_start(wb.store);
}

ClockSource clock_source_of_layout(const Workbench& wb) {
    const LayoutFlags& f = wb.input.flags;
    if (f.raw || wb.input.realtime_wireless) return ClockSource::None;
    if (f.finger_acc || f.csv) return ClockSource::SyntheticSplit;
    if (f.col_file || f.cap_file || f.cat_file) return ClockSource::SyntheticWhole;
    if (f.vekt_file && !(wb.input.vekt_header.date_present || wb.input.vekt_header.time_present ||
                         wb.input.vekt_header.date_time_present))
        return ClockSource::SyntheticWhole;
    return ClockSource::Planes;
}

}  // namespace vekt
