#pragma once
// Shares of the marked-event values 0..9 in the visible window, the split and the whole file.
#include <array>
#include <cstdint>
#include <vector>

namespace vekt {

struct ChannelStore;

inline constexpr int marked_event_values = 10;

struct MarkedEventShares {
    std::array<std::int64_t, marked_event_values> pie{}, piet{}, piet_ad{};   // counts
    std::array<double, marked_event_values> pie_f{}, piet_f{}, piet_f_ad{};   // shares
    std::array<std::int32_t, marked_event_values> pie_i{}, piet_i{}, piet_i_ad{};  // shares x 10,000
    std::vector<std::uint8_t> marked_events_global;  // one byte per sample of the whole file
    bool first_run = true;
    bool pie_full_data_processed = false;
};

// Copies the split's marked events (channel 87) into the whole-file bytes from `split_start`,
// the whole-file index of the split's first sample as the split rule gives it. Samples beyond
// the whole file are not copied.
void copy_split_marks_to_global(MarkedEventShares& m, const ChannelStore& st, std::int64_t split_start,
                                std::int64_t total_events);

// Window (L..R - 1) and split shares; copies the split into the whole-file marks.
void create_marked_events_new_vis(MarkedEventShares& m, const ChannelStore& st, std::int64_t L, std::int64_t R,
                                  std::int64_t split_start, std::int64_t total_events);
// Whole-file shares.
void update_full_data_marked_events_pie(MarkedEventShares& m, const ChannelStore& st, std::int64_t split_start,
                                        std::int64_t total_events);

}  // namespace vekt
