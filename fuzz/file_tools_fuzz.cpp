// The readers of the file tools, each on the input as the chosen file: the count of a sector file
// (and the split and cut it leads to), the cut of a text table at a line and its separator
// conversions, and the list of converted files for a merge. The first byte chooses the tool and
// its number.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "export/file_utilities.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    if (size < 1) return 0;
    const std::uint8_t pick = data[0];
    const std::string in = fuzz::write_input("input.txt", data + 1, size - 1);
    const std::string out1 = fuzz::folder().file("out1.txt"), out2 = fuzz::folder().file("out2.txt");
    switch (pick % 4) {
        case 0: {
            const SectorFileCount c = count_sector_file(in);
            if (c.ok) {
                const std::vector<std::int64_t> plan = split_plan_by_count(c, 1 + pick / 4 % 4);
                std::vector<SplitPiece> pieces;
                for (std::size_t k = 0; k < plan.size(); ++k) pieces.push_back({fuzz::folder().file("p" + std::to_string(k)), plan[k], true});
                split_sector_file(in, pieces, plan.size() > 1);
            }
            cut_sector_file(in, pick / 4);
            break;
        }
        case 1:
            cut_text_table(in, pick / 4, out1, out2);
            break;
        case 2:
            convert_separators(in, out1, static_cast<SeparatorChange>(pick / 4 % 3));
            break;
        default: {
            const std::string second = fuzz::folder().file("second.raw");
            list_raw_merge_files({in, in, second});
            break;
        }
    }
    return 0;
}
