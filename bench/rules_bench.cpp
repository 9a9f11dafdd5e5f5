// The behaviour builder's rule over one split of 1,000,000 samples: a 10-term rule (five
// channels, ABS, AND and |) evaluated and its runs found; the baseline reads the same five
// channels once and writes one byte per sample.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "annotate/rules/rule_language.h"

namespace {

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
    d.channel = [](int c) -> const std::int32_t* { return c < channels ? data()[static_cast<std::size_t>(c)].data() : nullptr; };
    d.scale = [](int) { return 4096.0; };
    d.differential = [](int) -> const float* { return nullptr; };
    return d;
}

constexpr const char* ten_terms =
    "( Ch ( 0 ) > -0.9 AND Ch ( 1 ) < 0.9 AND ABS (Ch ( 2 ) ) < 0.95 AND Ch ( 3 ) >= -0.95 AND Ch ( 4 ) != 0 ) | "
    "( Ch ( 0 ) > 0.5 AND Ch ( 1 ) > 0.5 ) | ( ABS (Ch ( 2 ) ) > 0.99 AND Ch ( 3 ) < 0 AND Ch ( 4 ) <= 0.1 ) "
    "Duration ( 5 ) Blindspot ( 2 )";

void rule_10_terms(benchmark::State& state) {
    const auto parsed = vekt::rules::parse_rule(ten_terms, {});
    if (!parsed.ok() || parsed.rule->terms != 10) {
        state.SkipWithError("the rule did not parse");
        return;
    }
    const auto d = view();
    std::vector<std::uint8_t> mask(samples);
    std::size_t runs = 0;
    for (auto _ : state) {
        vekt::rules::evaluate_rule(*parsed.rule, d, 0, samples - 1, mask);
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
            std::int32_t s = 0;
            for (int c = 0; c < channels; ++c) s |= dd[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
            mask[static_cast<std::size_t>(i)] = s > 0;
        }
        benchmark::DoNotOptimize(mask.data());
    }
    state.SetItemsProcessed(state.iterations() * samples);
}
BENCHMARK(read_baseline)->Name("rules/baseline_read_5_channels_1M")->Unit(benchmark::kMillisecond);

}  // namespace
