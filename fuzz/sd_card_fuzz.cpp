// The card tools on a card image held in memory: the search for the header past the file system,
// the search for every recording with its length, and the guided extraction of what was found.
#include <cstddef>
#include <cstdint>

#include "export/sd_card.h"
#include "fuzz_support.h"
#include "platform/raw_volume.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    MemoryVolume card(data, size);
    const CardHeader guided = find_card_header(card, true, true);
    find_card_header(card, false, false);
    search_card_recordings(card);
    if (guided.ok) extract_card_recording(card, guided, fuzz::folder().path().string(), "card", 3);
    return 0;
}
