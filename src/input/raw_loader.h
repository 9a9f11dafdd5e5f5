#pragma once
// Loading converted data files (".raw") into the channel store: the whole file as one split, or
// one split of a merged ("W") file at a time. Everything a load sets up besides the channels
// (source names, per-sample source index, bookmarks, time planes) comes back in ConvertedLoad
// for the load pipeline to take over.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "input/raw_file.h"
#include "input/whole_file_load.h"
#include "store/channel_store.h"

namespace vekt {

class Prompts;

namespace header {
struct Context;
// The header reader of converted files: checks the variant and counts the samples.
void analyse_raw(Context& cx);
}  // namespace header

// Per-sample clock of the whole file as a loader finds it: day, hour, minute, second, month,
// year - 2000 and milliseconds (the same planes as the whole-file `day_counter_info`, which the
// load pipeline takes them over into).
struct ClockPlanes {
    std::vector<std::uint16_t> day;
    std::vector<std::uint8_t> hour, minute, second, month, year;
    std::vector<std::uint16_t> milliseconds;
    void resize(std::size_t n) {
        day.assign(n, 0);
        for (auto* p : {&hour, &minute, &second, &month, &year}) p->assign(n, 0);
        milliseconds.assign(n, 0);
    }
    std::size_t size() const { return second.size(); }
};

struct LoadedBookmark {
    std::int64_t start = 0;  // first sample, whole-file number
    std::int64_t end = 0;    // last sample (inclusive)
    std::int32_t enabled = 1;
    std::int32_t category = 0;
    std::int32_t order = 0;
    std::array<double, 4> colour{};
};

struct ConvertedLoad {
    int raw_type = -1;  // 0 S, 1 M, 2 F, 3 G, 4 U, 5 V, 6 W
    bool fly_wire_loaded = false;
    bool undersampled_raw = false;  // "U" file and the user declined smoothed magnetometer channels
    bool show_raw_ident = false;    // "V" and "W": show and tick the source-ident trace
    std::int64_t total_events = 0;  // samples in the file
    std::int64_t first_sample = 0;  // whole-file number of the loaded split's first sample
    std::vector<std::string> merged_raw_file_filename_strings;
    std::vector<std::int32_t> merged_raw_file_sizes;
    std::vector<std::int32_t> raw_ident_array;  // source index of every whole-file sample
    std::array<std::string, 14> category_names{};
    std::array<std::uint8_t, 42> category_colours{};
    std::vector<LoadedBookmark> bookmarks;
    ClockPlanes planes;
    std::vector<std::uint8_t> marked_events_global;
};

// The whole file becomes one split. On a damaged or foreign file shows a message naming the
// problem, leaves the store empty and returns false.
bool load_raw_data_into_array(const std::string& path, ChannelStore& store, Prompts& prompts, ConvertedLoad& out);

// One split (0-based) of a merged file of `events_per_file` samples per split (1000000 when 0
// or less). The white lines are limited to the loaded split.
bool load_raw_data_into_array_partial_initial(const std::string& path, int split, std::int64_t events_per_file,
                                              ChannelStore& store, Prompts& prompts, ConvertedLoad& out,
                                              std::int64_t& values_slider_value, std::int64_t& values2_slider_value);

// Clock channels derived after any converted load: 49-51 = 0-2, 134-136 = 3-5 and
// 13 = hour * 3600 + minute * 60 + second, for the split's samples.
void finish_converted_channels(ChannelStore& store);

// The converted family's split loaders: a plain file is one split; a merged ("W") file is loaded
// split by split. The clock planes and marked events of the file replace the header pass's.
bool load_converted_whole(WholeFileLoad& cx);
bool load_converted_split(WholeFileLoad& cx);

}  // namespace vekt
