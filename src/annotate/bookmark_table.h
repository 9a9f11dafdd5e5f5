#pragma once
// The bookmark table: categorised ranges of whole-file samples (start and stop both inclusive),
// each with its own colour and an enabled flag, plus the 14 categories with their names and
// colours. Storage grows with the bookmarks; `capacity` is the logical limit the user meets
// ("Bookmarks create limit reached"), never memory reserved up front.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vekt {

inline constexpr int bookmark_category_total = 14;
inline constexpr std::int64_t bookmark_capacity_default = 25'000'000;

struct Bookmark {
    std::int64_t start = 0;  // whole-file sample, inclusive
    std::int64_t stop = 0;   // whole-file sample, inclusive
    std::int32_t category = 0;  // 0..13
    std::int32_t enabled = 1;   // 1 enabled, 0 disabled
    std::int32_t order = 0;     // creation order; every sort renumbers it to the row number
    std::array<double, 4> colour{1, 1, 1, 0.5};  // red, green, blue 0..1, fourth value 0.5
    bool mag_correction = false;  // chosen for the magnetometer correction
    bool exported = false;        // already written by the running bookmark export
};

struct BookmarkCategory {
    std::string name;
    std::array<int, 3> rgb{};  // 0..255
    bool enabled_2d = true;    // "2D?": drawn in the traces and put into the channels
    bool enabled_3d = true;    // "3D?"
};

// "Category A" .. "Category N" with the default colours.
std::array<BookmarkCategory, bookmark_category_total> default_bookmark_categories();

class BookmarkTable {
public:
    std::int64_t capacity = bookmark_capacity_default;
    std::array<BookmarkCategory, bookmark_category_total> categories = default_bookmark_categories();

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    bool full() const { return static_cast<std::int64_t>(rows_.size()) >= capacity; }
    const Bookmark& operator[](std::size_t k) const { return rows_[k]; }
    // A row handed out for writing counts as a change.
    Bookmark& operator[](std::size_t k) {
        touch();
        return rows_[k];
    }
    std::span<const Bookmark> rows() const { return rows_; }
    auto begin() const { return rows_.begin(); }
    auto end() const { return rows_.end(); }

    // Appends with order = its row number. False (table unchanged) when the table is full.
    bool add(Bookmark b);
    // Stable sort by start sample (ties keep their order); order becomes the row number.
    void sort_by_start();
    bool is_sorted_by_start() const;
    // Removes row k (0-based); later rows move down by one.
    void erase(std::size_t k);
    // Removes rows a..b (0-based, inclusive, clipped to the table). Returns the rows removed.
    std::size_t erase_range(std::size_t a, std::size_t b);
    // Removes every row for which `drop` holds. Returns the rows removed.
    std::size_t erase_if(const std::function<bool(std::size_t, const Bookmark&)>& drop);
    void clear() {
        touch();
        rows_.clear();
    }
    // Sorts, then joins each bookmark with the next (in start order) when both have the same
    // category and the next starts at most `proximity` samples after this one stops. The joined
    // bookmark keeps the larger stop, so a bookmark nested inside another never shrinks it.
    // Returns the number of bookmarks removed by joining.
    std::size_t merge_neighbours(std::int64_t proximity);
    void clear_mag_correction_flags();
    void clear_exported_flags();

    // Changes with every change of the rows and is never reused by another table, so an index
    // built over the rows can tell whether it is still current. A copy keeps it (same rows).
    std::uint64_t generation() const { return generation_; }

private:
    void touch();

    std::vector<Bookmark> rows_;
    std::uint64_t generation_ = 0;
};

// The rows of a table ordered by start, with the running maximum of their stops, so the rows
// holding a sample are found without a pass over the whole table (the pointer asks on every move).
class BookmarkStartIndex {
public:
    // First row in table order that holds `sample` (start <= sample <= stop) and passes `accept`.
    // Rebuilds itself when the table changed since the last call.
    std::optional<std::size_t> first_holding(const BookmarkTable& t, std::int64_t sample,
                                             const std::function<bool(const Bookmark&)>& accept);

private:
    void rebuild(const BookmarkTable& t);

    std::vector<std::uint32_t> by_start_;      // row numbers ordered by start
    std::vector<std::int64_t> starts_;         // their starts
    std::vector<std::int64_t> max_stop_;       // largest stop among by_start_[0..i]
    std::uint64_t generation_ = ~std::uint64_t{0};
    const BookmarkTable* table_ = nullptr;
};

// Whole-file window of a split numbered from 1 with split size `split_size` (S): it starts at
// ((split - 1) div 2) * S, plus S / 2 for even numbers, and holds S samples (fewer at the file end).
struct SampleWindow {
    std::int64_t first = 0;
    std::int64_t last = -1;  // inclusive; last < first for an empty window
    bool contains(std::int64_t a, std::int64_t b) const { return first <= a && b <= last && a <= b; }
};
SampleWindow bookmark_split_window(std::int64_t split, std::int64_t split_size, std::int64_t total_events);

// The split number (from 1) a bookmark is listed in and loaded with by "Go to Bookmark's split".
std::int64_t bookmark_split_number(const Bookmark& b, std::int64_t split_size);

// True when some split window of the file holds the whole bookmark.
bool bookmark_fits_a_split(const Bookmark& b, std::int64_t split_size, std::int64_t total_events);

// Listing text: "Bookmark no. n: Split: q D'point start+1 to stop+1" (n from 1).
std::string bookmark_listing_item(std::size_t k, const Bookmark& b, std::int64_t split_size);

// Packed colour red + 256 * green + 65536 * blue, each component 0..1 scaled to 0..255 and
// rounded toward zero on its own (so the packed value always unpacks to the three components).
std::int32_t pack_bookmark_colour(const std::array<double, 4>& colour);
std::int32_t pack_category_colour(const std::array<int, 3>& rgb);

// Coverage of the split navigator: 400 bins over whole-file samples start..stop; each bookmark
// whose start lies in the range adds 1 to the bins it covers. The table must be sorted by start.
inline constexpr int bookmark_hist_bins = 400;
std::vector<std::int32_t> hist_of_bookmarks(const BookmarkTable& t, std::int64_t start, std::int64_t stop);

}  // namespace vekt
