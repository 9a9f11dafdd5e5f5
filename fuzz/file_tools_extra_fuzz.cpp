// The readers of the further file tools, each on the input as the chosen file: the
// record-alignment diagnostic (the first byte gives the record length), the ethogram merge, the
// text-to-CAP converter and the merge of a pair of converted files. The first byte chooses.
#include <cstddef>
#include <cstdint>
#include <string>

#include "export/file_tools_extra.h"
#include "export/file_utilities.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    if (size < 1) return 0;
    const std::uint8_t pick = data[0];
    const std::string in = fuzz::write_input("input.txt", data + 1, size - 1);
    const std::string out1 = fuzz::folder().file("out1.txt"), out2 = fuzz::folder().file("out2.txt");
    switch (pick % 4) {
        case 0:
            record_alignment(in, pick / 4 + 6);
            break;
        case 1:
            merge_ethograms({in, in}, out1);
            break;
        case 2:
            convert_text_to_cap(in, out1, out2);
            break;
        default:
            merge_raw_pair(in, in, out1);
            break;
    }
    return 0;
}
