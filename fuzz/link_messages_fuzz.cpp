// Messages a peer sends or a listener reads: the first byte chooses the kind (window samples or
// limits); the samples message is read as its header, then as many records as it announces.
#include <cstddef>
#include <cstdint>
#include <span>

#include "export/link_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    if (size < 1) return 0;
    const std::span<const std::uint8_t> body(data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        const auto h = parse_link_header(body);
        if (!h) return 0;
        const std::int64_t n = h->white_line_only != 0 ? 1 : h->count;
        const auto records = parse_link_records(body.subspan(link_header_bytes), n);
        if (records) {
            std::vector<std::uint8_t> again = pack_link_header(*h);
            pack_link_records(again, *records);
            if (again.size() != link_header_bytes + records->size() * link_record_bytes) __builtin_trap();
        }
    } else if (const auto limits = parse_link_limits(body)) {
        if (pack_link_limits(*limits).size() != 4 + 4 * limits->size()) __builtin_trap();
    }
    return 0;
}
