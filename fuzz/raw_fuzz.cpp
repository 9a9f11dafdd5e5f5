// Converted ".raw" files: the file reader, the whole-file loader and the split loader (second
// split of 16 samples).
#include "input/raw_file.h"
#include "fuzz_support.h"
#include "input/raw_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    const std::string path = fuzz::write_input("f.raw", data, size);
    RawFileContent content;
    std::string error;
    read_raw_file(path, content, error);
    vekt::testing::TestBench b;
    ChannelStore store;
    ConvertedLoad out;
    load_raw_data_into_array(path, store, b.fakes.prompts, out);
    std::int64_t left = 3, right = 20;
    ChannelStore split;
    load_raw_data_into_array_partial_initial(path, 1, 16, split, b.fakes.prompts, out, left, right);
    return 0;
}
