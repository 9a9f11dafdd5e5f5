// Whole-file bitwise flags files (".gbw"): the file and its bytes read the same, and what was read
// is written back as the same leading bytes.
#include <algorithm>
#include <span>

#include "annotate/bitwise_flags_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    const std::string path = fuzz::write_input("f.gbw", data, size);
    const GlobalBitwiseFile f = read_global_bitwise(path);
    const GlobalBitwiseFile g = decode_global_bitwise(std::span<const std::uint8_t>(data, size));
    if (f.ok != g.ok || f.flags != g.flags || f.high_layers != g.high_layers) __builtin_trap();
    if (!g.ok) {
        if (g.error.empty()) __builtin_trap();
        return 0;
    }
    if (!g.high_layers) {
        for (const std::uint16_t v : g.flags)
            if (v > 0xff) __builtin_trap();
        return 0;
    }
    const std::vector<std::uint8_t> again = encode_global_bitwise(g.flags);
    if (again.size() > size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
    return 0;
}
