// The typed split list of "Export splits list": the first two bytes set the number of splits
// and the loaded split, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "export/split_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    if (size < 2) return 0;
    SplitListContext ctx;
    ctx.splits_in_file = data[0] % 64;
    ctx.current_split = ctx.splits_in_file == 0 ? 0 : 1 + data[1] % ctx.splits_in_file;
    ctx.total_samples = 1000 * ctx.splits_in_file;
    ctx.initial_events_per_file = 2000;
    ctx.event_range_export = (data[1] & 0x80) != 0;
    parse_split_list(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2), ctx);
    return 0;
}
