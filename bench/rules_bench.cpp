// The behaviour builder's rule over one split of 1,000,000 samples: a 10-term rule (five
// channels, ABS, AND and |) evaluated and its runs found; the baseline reads the same five
// channels once and writes one byte per sample.
//
// rules/whole_file_search_4x250k: "Search" with "whole file" over a logger file of four splits
// of 250,000 samples chosen and loaded as a user does, through the batch run to its end; beside
// it rules/whole_file_load_4x250k loads the same four splits one after the other with the
// navigator, the floor the search is held to.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "annotate/rules/rule_language.h"
#include "app/common/workbench.h"
#include "store/channel_table.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "fixtures/logger_writer.h"
#include "support/test_support.h"

namespace {

// Times the rule language at two levels. The first pair works on five generated channels in
// memory, which data() builds once and view() hands to the evaluator through callbacks. The second
// pair drives a workbench through its controls and requests, as set up by FourSplits: a logger
// file is written, chosen and converted before the timed loop starts. Each of those two benchmarks
// builds its own FourSplits, so neither inherits the other's loaded split or bookmarks.
constexpr std::int64_t samples = 1'000'000;
constexpr int channels = 5;

const std::vector<std::vector<std::int32_t>>& data() {
    static const std::vector<std::vector<std::int32_t>> d = [] {
        std::mt19937 rng(7);
        std::uniform_int_distribution<std::int32_t> v(-4096, 4096);
        std::vector<std::vector<std::int32_t>> out(channels, std::vector<std::int32_t>(samples));
        for (auto& c : out)
            for (auto& x : c) x = v(rng);
        return out;
    }();
    return d;
}

vekt::rules::RuleData view() {
    vekt::rules::RuleData d;
    d.count = samples;
    // The pointers stay valid after view() returns because data() is static. An index past the
    // five channels gives null; a negative one is not checked for.
    d.channel = [](int c) -> const std::int32_t* { return c < channels ? data()[static_cast<std::size_t>(c)].data() : nullptr; };
    // The generated values span -4096 to 4096, so a value over this scale lies in -1 to 1, the
    // range the thresholds below are written for: 2048 / 4096 = 0.5.
    d.scale = [](int) { return 4096.0; };
    d.differential = [](int) -> const float* { return nullptr; };
    return d;
}

// The three groups hold 5 + 2 + 3 = 10 comparisons; Duration and Blindspot add none to that count.
constexpr const char* ten_terms =
    "( Ch ( 0 ) > -0.9 AND Ch ( 1 ) < 0.9 AND ABS (Ch ( 2 ) ) < 0.95 AND Ch ( 3 ) >= -0.95 AND Ch ( 4 ) != 0 ) | "
    "( Ch ( 0 ) > 0.5 AND Ch ( 1 ) > 0.5 ) | ( ABS (Ch ( 2 ) ) > 0.99 AND Ch ( 3 ) < 0 AND Ch ( 4 ) <= 0.1 ) "
    "Duration ( 5 ) Blindspot ( 2 )";

void rule_10_terms(benchmark::State& state) {
    const auto parsed = vekt::rules::parse_rule(ten_terms, {});
    // Checking the term count as well keeps an edit of the text from quietly timing a rule of
    // another size.
    if (!parsed.ok() || parsed.rule->terms != 10) {
        state.SkipWithError("the rule did not parse");
        return;
    }
    const auto d = view();
    std::vector<std::uint8_t> mask(samples);
    std::size_t runs = 0;
    for (auto _ : state) {
        vekt::rules::evaluate_rule(*parsed.rule, d, 0, samples - 1, mask);
        // A new finder for each pass keeps runs of the previous pass out of the count.
        vekt::rules::RunFinder f(parsed.rule->min_duration, parsed.rule->blindspot);
        f.feed(mask, 0);
        f.finish();
        runs = f.take().size();
        benchmark::DoNotOptimize(runs);
    }
    state.SetItemsProcessed(state.iterations() * samples);
    state.counters["runs"] = static_cast<double>(runs);
}
BENCHMARK(rule_10_terms)->Name("rules/10_terms_1M_samples")->Unit(benchmark::kMillisecond);

void read_baseline(benchmark::State& state) {
    std::vector<std::uint8_t> mask(samples);
    const auto& dd = data();
    for (auto _ : state) {
        for (std::int64_t i = 0; i < samples; ++i) {
            // OR-ing makes the result depend on all five channels. The byte is 1 only when no
            // value is negative and at least one is not zero: 3 | 4 = 7 gives 1, while -1 | 4 = -1
            // gives 0.
            std::int32_t s = 0;
            for (int c = 0; c < channels; ++c) s |= dd[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
            mask[static_cast<std::size_t>(i)] = s > 0;
        }
        benchmark::DoNotOptimize(mask.data());
    }
    state.SetItemsProcessed(state.iterations() * samples);
}
BENCHMARK(read_baseline)->Name("rules/baseline_read_5_channels_1M")->Unit(benchmark::kMillisecond);

constexpr int split_samples = 250'000;
// At 54 samples a sector, 1,000,000 / 54 rounds down to 18,518 sectors, or 999,972 samples, too
// few for four full splits; one more sector makes 1,000,026.
constexpr int file_sectors = 4 * split_samples / 54 + 1;

// Members are destroyed in reverse order, so the bench goes before the folder that holds its file.
struct FourSplits {
    vekt::testing::TempDir dir;
    vekt::testing::TestBench b;
    bool ok = false;
    FourSplits() {
        vekt::fixtures::FixtureOptions o;
        o.layout = vekt::fixtures::FixtureLayout::SWA;
        o.data_units = file_sectors;
        o.keep_truth = false;
        const vekt::fixtures::LoggerFixture fx = vekt::fixtures::make_logger_fixture(o);
        const std::string path = dir.file("four_splits" + fx.extension);
        fx.write(path);
        vekt::Workbench& wb = b.wb;
        // The fake chooser's answer must be queued before the select button is clicked, and the
        // split size set before the convert button is.
        b.fakes.files.choices.push_back({true, path, 1});
        wb.controls.table().at("select_file_to_convert_button").on_click(wb);
        wb.controls.set_text("eventsperfile", std::to_string(split_samples));
        wb.controls.table().at("convertnow").on_click(wb);
        vekt::run_pipeline(wb);
        ok = wb.loop.phase == vekt::LoopPhase::Running && wb.split.number_of_files >= 4;
    }
};

void whole_file_load(benchmark::State& state) {
    FourSplits f;
    if (!f.ok) {
        state.SkipWithError("the file did not load in four splits");
        return;
    }
    // Odd split numbers cover the file once, so one iteration loads 4 x 250,000 samples, the count
    // reported as items below.
    for (auto _ : state)
        for (int s : {1, 3, 5, 7}) {
            f.b.wb.requests.selecting_data_split_value = s;
            f.b.wb.requests.load_new_data = true;
            vekt::run_pipeline(f.b.wb);
        }
    state.SetItemsProcessed(state.iterations() * 4 * split_samples);
}
BENCHMARK(whole_file_load)->Name("rules/whole_file_load_4x250k")->Unit(benchmark::kMillisecond)->Iterations(3);

void whole_file_search(benchmark::State& state) {
    FourSplits f;
    if (!f.ok) {
        state.SkipWithError("the file did not load in four splits");
        return;
    }
    vekt::Workbench& wb = f.b.wb;
    wb.controls.set_text("expression_build_expression_tb",
                         "ABS ( Ch ( 0 ) ) > 0.2 AND Ch ( \"VeDBA\" ) > 0.05 Duration ( 5 ) Blindspot ( 2 )");
    wb.controls.set_checked("expression_build_whole_file_cb", true);
    std::size_t found = 0;
    for (auto _ : state) {
        // Each iteration clicks Search again, so each queues its own Yes beforehand.
        f.b.fakes.prompts.answers.push_back(vekt::Answer::Yes);
        wb.controls.table().at("expression_build_search_button").on_click(wb);
        // The batch clears its request flag when it ends; the cap of 100 calls keeps a batch that
        // never does so from hanging the benchmark.
        for (int pass = 0; pass < 100 && wb.requests.load_and_save_all_data; ++pass) vekt::run_pipeline(wb, 5);
        state.PauseTiming();
        // The size is read before the table is emptied, so the counter shows the last iteration's
        // matches alone, and the clearing stays out of the measured time.
        found = wb.bookmarks.table.size();
        wb.bookmarks.table.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 4 * split_samples);
    state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(whole_file_search)->Name("rules/whole_file_search_4x250k")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
