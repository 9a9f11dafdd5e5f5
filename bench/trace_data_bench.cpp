// Per-step cost of the in-view trace data on a 1,000,000-sample split: a white-line move (every
// readout at the lines with the min/max/mean statistics between them) and a zoom step (x mapping,
// strips and automatic scales of the new window). Both must stay well inside one frame (~16 ms).
#include <benchmark/benchmark.h>

#include <cmath>

#include "colours2d/colour_scheme.h"
#include "store/channel_store.h"
#include "vis/trace_data.h"

namespace {

using namespace vekt;

constexpr std::int64_t split_samples = 1'000'000;

struct Split {
    ChannelStore st;
    ColourScheme2d scheme;
    TraceDataState s;
    std::vector<std::uint8_t> turning_points;
    ReadoutInputs in;

    Split() : turning_points(split_samples, 0) {
        st.allocate(split_samples);
        st.target_events = static_cast<std::int32_t>(split_samples);
        for (int c = 0; c < number_of_channels; ++c) {
            std::int32_t* p = st.channel(c);
            for (std::int64_t i = 0; i < split_samples; ++i)
                p[i] = static_cast<std::int32_t>(std::lround(4096 * std::sin(static_cast<double>(i) * 0.001 * (c + 1))));
        }
        std::int32_t* me = st.channel(87);
        std::int32_t* fix = st.channel(18);
        for (std::int64_t i = 0; i < split_samples; ++i) {
            me[i] = (i / 3000) % 5 == 1 ? 3 : 0;  // a marked stretch every 15,000 samples
            fix[i] = (i % 25 == 0) ? 2000 : 0;    // a GPS fix a second at 25 Hz
            if (i % 997 == 0) turning_points[static_cast<std::size_t>(i)] = 1;
        }
        create_2d_colourscheme_array(scheme);
        initialise_3d_2d_amp_offs_sliders(s.table, 0);
        create_2d_in_3d_channel_labels(s.overlay, false, {});
        s.window = {0, split_samples - 1, split_samples / 2, 1000, split_samples - 2000};
        recalc_3d_accel_trace(s, st, scheme, {turning_points, {}});  // builds the summaries once
        update_text_value_boxes_with_slider_and_time_position(s, st, in);
    }
};

Split& split() {
    static Split sp;
    return sp;
}

// Drags the right white line across the whole split, one step per iteration.
void BM_white_line_move(benchmark::State& state) {
    Split& sp = split();
    sp.s.window = {0, split_samples - 1, split_samples / 2, 10, 0};
    std::int64_t step = 0;
    for (auto _ : state) {
        step = (step + 7919) % split_samples;
        sp.s.window.values2_slider_value = step;
        benchmark::DoNotOptimize(update_text_value_boxes_with_slider_and_time_position(sp.s, sp.st, sp.in));
    }
}
BENCHMARK(BM_white_line_move)->Unit(benchmark::kMicrosecond);

// Zooms in and out between the whole split and a 1,000-sample window, one step per iteration.
void BM_zoom_step(benchmark::State& state) {
    Split& sp = split();
    double width = split_samples;
    double factor = 0.8;
    for (auto _ : state) {
        width *= factor;
        if (width < 1000) factor = 1.25;
        if (width > split_samples) {
            width = split_samples;
            factor = 0.8;
        }
        const auto w = static_cast<std::int64_t>(width);
        sp.s.window.Left_extreme_value = (split_samples - w) / 2;
        sp.s.window.Right_extreme_value = sp.s.window.Left_extreme_value + w - 1;
        recalc_3d_accel_trace(sp.s, sp.st, sp.scheme, {sp.turning_points, {}});
        benchmark::DoNotOptimize(sp.s.marked_events_strip.data());
    }
}
BENCHMARK(BM_zoom_step)->Unit(benchmark::kMicrosecond);

}  // namespace
