// Messages a peer sends or a listener reads: the first byte chooses the kind (window samples,
// limits, or the replies a peer makes to the two ends of the handshake, fed in pieces of the
// sizes the next bytes give); the samples message is read as its header, then as many records as
// it announces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "export/link_exchange.h"
#include "export/link_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    if (size < 1) return 0;
    const std::span<const std::uint8_t> body(data + 1, size - 1);
    if ((data[0] & 2) != 0) {
        // Whatever a peer replies, each end answers with bounded bytes and never waits.
        LinkSender sender;
        LimitsReceiver receiver(1024);
        sender.start(std::vector<std::uint8_t>(16, 1), 3, std::vector<std::uint8_t>(240, 2));
        std::size_t at = 0;
        while (at < body.size()) {
            const std::size_t piece = std::min<std::size_t>(body.size() - at, 1 + body[at] % 9);
            const auto bytes = body.subspan(at, piece);
            if (sender.feed(bytes).size() > 4 + 16 + 4 + 240) __builtin_trap();
            if (receiver.feed(bytes).size() > 4 * piece + 4) __builtin_trap();
            if (const auto limits = receiver.take(); limits && limits->size() > 1024) __builtin_trap();
            at += piece;
        }
        return 0;
    }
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
