// The behaviour builder's rule text: parsed, and when it parses, evaluated over a few samples of
// made-up channels and its runs found. Every run lies inside the samples and is at least as long
// as the rule asks.
#include <cstdint>
#include <string>
#include <vector>

#include "annotate/rules/rule_language.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt::rules;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ParseResult r = parse_rule(text, [](const std::string& n) { return n == "VeDBA" ? 9 : -1; });
    if (!r.ok()) {
        if (r.error.position < 1 || r.error.position > text.size() + 1 || r.error.expected.empty()) __builtin_trap();
        return 0;
    }
    constexpr std::int64_t n = 64;
    std::vector<std::int32_t> channel(n);
    std::vector<float> diff(n);
    for (std::int64_t i = 0; i < n; ++i) {
        channel[static_cast<std::size_t>(i)] = static_cast<std::int32_t>((i * 37) % 19) - 9;
        diff[static_cast<std::size_t>(i)] = static_cast<float>((i * 11) % 7) - 3.0f;
    }
    RuleData d;
    d.count = n;
    d.channel = [&](int c) -> const std::int32_t* { return c < 200 ? channel.data() : nullptr; };
    d.scale = [](int) { return 2.0; };
    d.differential = [&](int k) -> const float* { return k < 4 ? diff.data() : nullptr; };
    std::vector<std::uint8_t> mask(n);
    if (!evaluate_rule(*r.rule, d, 0, n - 1, mask)) return 0;
    RunFinder f(r.rule->min_duration, r.rule->blindspot);
    f.feed(std::span<const std::uint8_t>(mask.data(), 20), 0);
    f.feed(std::span<const std::uint8_t>(mask.data() + 20, n - 20), 20);
    f.finish();
    for (const Run& run : f.take())
        if (run.first < 0 || run.last >= n || run.last - run.first + 1 < r.rule->min_duration) __builtin_trap();
    return 0;
}
