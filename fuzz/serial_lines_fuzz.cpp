// The serial logger's byte stream: the first byte chooses the "Velostrum" layout and the read
// size, the rest arrives in reads of that size; every line is decoded.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "input/serial_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    if (size < 1) return 0;
    const bool velostrum = (data[0] & 1) != 0;
    const std::size_t piece = 1 + (data[0] >> 1);
    SerialLineSplitter sp;
    std::int64_t decoded = 0;
    const auto sink = [&](std::string_view line) {
        if (const auto s = decode_serial_line(line, velostrum)) decoded += s->temperature >= 0;
    };
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    for (std::size_t at = 0; at < size - 1; at += piece) {
        const std::size_t n = size - 1 - at < piece ? size - 1 - at : piece;
        sp.feed(bytes + at, n, sink);
    }
    sp.finish(sink);
    return decoded < 0;
}
