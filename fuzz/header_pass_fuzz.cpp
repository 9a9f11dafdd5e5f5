// The header pass of every file family as a user meets it: the first byte picks the chooser entry
// (with the file's name) and the answer to the header's questions; "Select data file" probes the
// kind and analyses the header. The rest is the file.
#include <iterator>

#include "fixtures/file_kind_writers.h"
#include "fuzz_support.h"
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    if (size < 1) return 0;
    const fuzz::ChooserEntry& e = fuzz::chooser_entry(data[0]);
    vekt::testing::TestBench b;
    b.fakes.prompts.default_answer = (data[0] & 0x80) != 0 ? Answer::Yes : Answer::No;
    const std::string path = fuzz::write_chosen_file(e, data + 1, size - 1);
    vekt::testing::choose_file_kind(b, path, e.entry);
    return 0;
}
