// vekt containers: the header with its timing, then the records of the first split.
#include <algorithm>

#include "fuzz_support.h"
#include "input/vekt_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    const std::string path = fuzz::write_input("f.vekt", data, size);
    vekt::testing::TestBench b;
    VektFileHeader h;
    if (!read_vekt_header(path, 40.0, h, b.fakes.prompts)) return 0;
    const std::int64_t n = std::min<std::int64_t>(h.count, 4096);
    ChannelStore store;
    store.allocate(n);
    VektDecoder d;
    if (decode_vekt_records(path, h, 0, n, d, store)) vekt_fill_clock_channels(h.planes, 0, store);
    return 0;
}
