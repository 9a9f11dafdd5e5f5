// Writes the seed folders of the fuzz targets from the test fixtures: one folder per target under
// the folder named on the command line, each file one input in the target's own framing.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fixtures/file_kind_writers.h"

namespace fs = std::filesystem;

namespace {

std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& dir, const std::string& name, const std::string& bytes) {
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vekt::testing;
    if (argc != 2) return 2;
    const fs::path root = argv[1];
    TempDir dir;
    for (const char letter : {'S', 'V', 'U', 'W', 'G'}) {
        const std::string raw = bytes_of(write_raw(dir, std::string("s") + letter + ".raw", letter, 40));
        put(root / "raw", std::string(1, letter), raw);
        put(root / "whole_load", std::string("raw_") + letter, std::string{0, 7} + raw);
    }
    const std::string vekt_file = bytes_of(write_vekt(dir, "a.vekt", 30));
    put(root / "vekt", "v10", vekt_file);
    put(root / "whole_load", "vekt", std::string{1, 7} + vekt_file);
    const std::string old_file = bytes_of(write_old(dir, 20));
    const std::string hex = bytes_of(write_hex(dir, 20));
    const std::string comma = bytes_of(write_comma(dir, 25));
    put(root / "text", "old", std::string{0} + old_file);
    put(root / "text", "hex", std::string{1} + hex);
    put(root / "text", "comma", std::string{2} + comma);
    put(root / "whole_load", "old", std::string{2, 7} + old_file);
    put(root / "whole_load", "hex", std::string{3, 7} + hex);
    put(root / "whole_load", "comma", std::string{4, 7} + comma);
    const char* lists[] = {"1-3,E", "c+2", "O", "ca-5", "a2-4", "e-c", "c+-4611686018427387905", "1,3,5-7"};
    int k = 0;
    for (const char* l : lists) put(root / "split_list", "l" + std::to_string(k++), std::string{9, 4} + l);
    return 0;
}
