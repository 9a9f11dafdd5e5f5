// Rotation correction files (".grm"): the first byte says whether the loaded file is the one the
// file was written for (its own sample count) or another; the rest is the file.
#include <cmath>
#include <cstring>
#include <span>

#include "channels/grm_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    if (size < 1) return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    std::int64_t expected = 100;
    if ((data[0] & 1) != 0 && bytes.size() >= 4) {
        std::int32_t n = 0;
        std::memcpy(&n, bytes.data(), 4);
        expected = n;
    }
    const GrmContents g = read_grm(bytes, expected);
    if (!g.ok) {
        if (g.error.empty()) __builtin_trap();
        return 0;
    }
    if (g.has_assignments) {
        if (g.samples != expected || static_cast<std::int64_t>(g.assignment.size()) != expected ||
            g.marked_event_value.size() != g.assignment.size())
            __builtin_trap();
    }
    for (const RotationDefinition& d : g.definitions)
        if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) __builtin_trap();
    // What was read is written back and reads the same definitions.
    const std::vector<std::uint8_t> again = write_grm(g.definitions, g.assignment, g.marked_event_value);
    const GrmContents h = read_grm(again, g.has_assignments ? expected : -1);
    if (!h.ok || h.definitions.size() != g.definitions.size()) __builtin_trap();
    for (std::size_t k = 0; k < g.definitions.size(); ++k)
        if (h.definitions[k].name != g.definitions[k].name || h.definitions[k].x != g.definitions[k].x) __builtin_trap();
    return 0;
}
