// Text kinds: the first byte picks ".old", hexadecimal ".dat" or comma text (the same text in
// the accx, accy and accz files); the rest is the file.
#include "fuzz_support.h"
#include "input/text_loaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    if (size == 0) return 0;
    const int kind = data[0] % 3;
    ++data, --size;
    vekt::testing::TestBench b;
    ChannelStore store;
    if (kind == 0) {
        const std::string path = fuzz::write_input("f.old", data, size);
        load_old_data_into_array(path, old_file_samples(static_cast<std::int64_t>(size)), store, b.fakes.prompts);
    } else if (kind == 1) {
        const std::string path = fuzz::write_input("f.dat", data, size);
        load_finger_data_into_array(path, 4096, store, b.fakes.prompts);
    } else {
        const std::string path = fuzz::write_input("accx_f.csv", data, size);
        fuzz::write_input("accy_f.csv", data, size);
        fuzz::write_input("accz_f.csv", data, size);
        load_accel_text_comma(path, 64, 1.0, 0, store, b.fakes.prompts);
        load_accel_text_comma(path, 64, 1.0, 32, store, b.fakes.prompts);
    }
    return 0;
}
