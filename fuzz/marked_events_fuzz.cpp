// Whole-file marked-events files (".gme"): the reader of the file and the parser of its bytes.
#include <span>

#include "annotate/global_marked_events.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    const std::string path = fuzz::write_input("f.gme", data, size);
    const GlobalMarkedEventsFile f = read_global_marked_events(path);
    const GlobalMarkedEventsFile g = decode_global_marked_events(std::span<const std::uint8_t>(data, size));
    // The file and its bytes read the same; a refused file says why.
    if (f.ok != g.ok || f.values != g.values || f.labels != g.labels) __builtin_trap();
    if (!f.ok && f.error.empty()) __builtin_trap();
    return 0;
}
