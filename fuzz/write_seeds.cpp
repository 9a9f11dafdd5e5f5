// Writes the seed folders of the fuzz targets from the test fixtures: one folder per target under
// the folder named on the command line, each file one input in the target's own framing.
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "annotate/global_marked_events.h"
#include "colours2d/colour_scheme.h"
#include "fixtures/colour_map_files.h"
#include "fixtures/file_kind_writers.h"
#include "fixtures/logger_writer.h"
#include "fuzz_entries.h"
#include "app/resolution_template.h"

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

// Index of a chooser entry in the fuzz targets' table.
std::size_t entry_index(int entry) {
    for (std::size_t k = 0; k < vekt::fuzz::kChooserEntries.size(); ++k)
        if (vekt::fuzz::kChooserEntries[k].entry == entry) return k;
    return 0;
}

// A seed of the header-pass and whole-load targets: the chooser byte, for the whole load also the
// split size byte, then the file.
void put_chosen(const fs::path& root, const std::string& name, int entry, bool yes, const std::string& file) {
    const auto b = static_cast<char>(vekt::fuzz::chooser_byte(entry_index(entry), yes));
    put(root / "header_pass", name, std::string{b} + file);
    put(root / "whole_load", name, std::string{b, 7} + file);
}

int logger_entry(const std::string& extension) {
    using namespace vekt::testing;
    if (extension == ".cap") return entry_cap;
    if (extension == ".cat") return entry_cat;
    if (extension == ".orv") return entry_orv;
    if (extension == ".ksa") return entry_ksa;
    return entry_txt;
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
        put_chosen(root, std::string("raw_") + letter, entry_raw, false, raw);
    }
    const std::string vekt_file = bytes_of(write_vekt(dir, "a.vekt", 30));
    VektOptions all;
    all.date_time = all.flags = all.heading = true;
    all.combined_analogue = 2;
    const std::string vekt_timed = bytes_of(write_vekt(dir, "b.vekt", 30, all));
    put(root / "vekt", "v10", vekt_file);
    put(root / "vekt", "v10_timed", vekt_timed);
    put_chosen(root, "vekt", entry_vekt, false, vekt_file);
    put_chosen(root, "vekt_timed", entry_vekt, false, vekt_timed);
    const std::string old_file = bytes_of(write_old(dir, 20));
    const std::string hex = bytes_of(write_hex(dir, 20));
    const std::string comma = bytes_of(write_comma(dir, 25));
    const std::string columns = bytes_of(write_columns(dir, 25));
    put(root / "text", "old", std::string{0} + old_file);
    put(root / "text", "hex", std::string{1} + hex);
    put(root / "text", "comma", std::string{2} + comma);
    put_chosen(root, "old", entry_old, false, old_file);
    put_chosen(root, "hex", entry_dat, false, hex);
    put_chosen(root, "comma", entry_csv, false, comma);
    put_chosen(root, "columns", entry_col, false, columns);
    // Every logger layout, small (two data units and the end unit).
    int k = 0;
    for (vekt::fixtures::FixtureOptions options : vekt::fixtures::all_fixture_options()) {
        options.data_units = 2;
        options.keep_truth = false;
        const vekt::fixtures::LoggerFixture fx = vekt::fixtures::make_logger_fixture(options);
        const std::string file(fx.bytes.begin(), fx.bytes.end());
        put_chosen(root, "logger" + std::to_string(k++), logger_entry(fx.extension), options.answer_yes, file);
    }
    const char* lists[] = {"1-3,E", "c+2", "O", "ca-5", "a2-4", "e-c", "c+-4611686018427387905", "1,3,5-7"};
    k = 0;
    for (const char* l : lists) put(root / "split_list", "l" + std::to_string(k++), std::string{9, 4} + l);

    const std::vector<std::uint8_t> marks{0, 1, 2, 0, 9, 3};
    const std::array<std::string, 2> labels{"walk", "dive"};
    const auto gme = vekt::encode_global_marked_events(marks, labels);
    put(root / "marked_events", "labels", std::string(gme.begin(), gme.end()));
    put(root / "marked_events", "old", std::string{0, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3});

    vekt::ColourScheme2d scheme;
    vekt::create_2d_colourscheme_array(scheme);
    put(root / "colour_scheme", "defaults", vekt::colourscheme_to_csv(scheme));
    put(root / "colour_scheme", "short", "1,2,300,x,\r\n");

    const auto maps = sample_colour_maps();
    put(root / "colour_maps", "exported", colour_map_file(maps));
    put(root / "colour_maps", "semicolons", colour_map_file({maps[2]}, ';', "\n"));
    const std::string whole = colour_map_file(maps);
    put(root / "colour_maps", "cut", whole.substr(0, whole.size() / 2));
    put(root / "colour_maps", "bad_value", colour_map_file({{"Odd", {300, -4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5000, 0, 0, 0, 0}}}));

    put(root / "resolution_template", "full", vekt::format_resolution_template({1200, 800, 1600, 1000, 1}));
    put(root / "resolution_template", "short", "640\n-5\n");

    // Buttons byte, then the offset boxes and the by-days boxes, one per line.
    put(root / "time_boxes", "offset", std::string{1} + "2024\n3\n14\n7\n22\n0\n");
    put(root / "time_boxes", "all", std::string{15} + "2016\n1\n1\n23\n59\n59\n2024\n2\n29\n0\n0\n0\n0\n");
    put(root / "time_boxes", "big", std::string{3} + "2147483647\n-2147483648\n99999999999\n2147483647\n2147483647\n-1\n");
    return 0;
}
