#pragma once
// Whole-file statistics: mean, median, minimum, maximum and standard deviation of a fixed set of
// channels (and of the differential channels) over every whole hour or minute of a recording,
// with the mean resultant length r of the two heading channels.
//
// The recording arrives split by split. Consecutive splits overlap, and a period may run across
// split edges, so the collector consumes whole-file samples strictly in order: each split gives the
// stretch it is handed (by default all of it), the part already seen in an earlier split is
// skipped, and the open period with its running sums is carried on into the next split. A split's
// derived channels are cut off near its edges (smoothing windows leave zeros there), so a batch run
// hands each split only the middle stretch that no other split holds further in; the stretches of
// consecutive splits meet end to end, and every sample is then the one the whole file loaded at
// once would give.
//
// A period starts at a boundary sample (milliseconds, seconds and, hourly, minutes all 0) and ends
// at the next boundary of another period; that sample belongs to both periods. Normally that is
// the next hour (minute); after a jump of the clock it is the first boundary past the jump, so the
// period open at the jump is closed there (labelled by its first sample) and no later period is
// lost. A boundary stamped with the open period's own time (a clock that repeats its stamp) does
// not close it. Sums are kept in double; angles get a circular mean and their spread is taken with
// the angular difference.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace vekt {

// One channel of the fixed table: store channel, divisor turning the stored integer into the
// value, whether its mean is circular (degrees), and its column title.
struct StatsChannel {
    int channel;
    float divisor;
    bool circular;
    const char* title;
};

inline constexpr int stats_fixed_channels = 36;
inline constexpr int stats_per_column = 6;  // mean, median, minimum, maximum, SD, r

const std::array<StatsChannel, stats_fixed_channels>& whole_file_stats_channels();

// How one column of the statistics is computed.
struct StatsColumn {
    bool circular = false;  // degrees: circular mean, SD of the angular differences
    bool r_value = false;   // the mean resultant length is reported
};

// The columns of the fixed table followed by `differentials` plain columns.
std::vector<StatsColumn> whole_file_stats_columns(int differentials);

// Where one column's values of a split come from: stored integers over a divisor, or floats.
struct StatsSource {
    const std::int32_t* ints = nullptr;
    float divisor = 1.0f;
    const float* floats = nullptr;
};

// The samples of one split.
struct StatsSplit {
    std::int64_t whole_start = 0;  // whole-file number of the split's sample 0
    std::int64_t samples = 0;
    // The stretch collected from this split: samples first .. end - 1 (end -1: to the last sample).
    std::int64_t first = 0;
    std::int64_t end = -1;
    // Clock of each sample: milliseconds, seconds, minutes, hours, day, month, full year.
    const std::int32_t* millis = nullptr;
    const std::int32_t* seconds = nullptr;
    const std::int32_t* minutes = nullptr;
    const std::int32_t* hours = nullptr;
    const std::int32_t* days = nullptr;
    const std::int32_t* months = nullptr;
    const std::int32_t* years = nullptr;
    std::vector<StatsSource> sources;  // one per column, in column order
};

// One period: its time (minute is -1 for an hourly period) and six numbers per column.
struct StatsRecord {
    int minute = -1, hour = 0, day = 0, month = 0, year = 0;
    std::vector<double> cells;
};

// The six numbers of one column over values[0..n), computed directly (no running state): used for
// single spans and by the tests of the routines.
struct ColumnStats {
    double mean = 0, median = 0, minimum = 0, maximum = 0, sd = 0, r = 0;
};
ColumnStats column_stats(const float* values, std::int64_t n, const StatsColumn& column, bool with_median);

// Circular mean in degrees, [0, 360), of angles with sums S = sum of sines, C = sum of cosines.
// Angles that cancel (resultant length 0) have no direction: 0 is returned.
double circular_mean_degrees(double sum_sin, double sum_cos, std::int64_t n);
// Sine and cosine of an angle in radians (|radians| up to about 10^6) as the collector sums them:
// within a few units in the last place of std::sin and std::cos.
void stats_sin_cos(double radians, double& sine, double& cosine);
// Angular difference a - b in degrees, in [-180, 180).
double angular_difference(double a, double b);

class WholeFileStatsCollector {
public:
    WholeFileStatsCollector(std::vector<StatsColumn> columns, bool per_minute, bool medians);

    enum class Feed { Done, Stopped, OutOfMemory };
    // Collects the periods of one split. `progress` (may be empty) hears the split's percent now
    // and then and returns false to stop; a stopped split leaves the collector unusable for more.
    Feed feed(const StatsSplit& split, const std::function<bool(int percent)>& progress = {});

    const std::vector<StatsRecord>& records() const { return records_; }
    // A split has been fed: later splits continue from where it ended.
    bool fed() const { return cursor_ >= 0; }
    std::size_t columns() const { return columns_.size(); }
    bool per_minute() const { return per_minute_; }

private:
    // Values of the open period, kept for medians and for the angular spread, in blocks that stay
    // from period to period: growing never copies, and a period no longer than an earlier one
    // allocates nothing.
    class Values {
    public:
        static constexpr std::size_t block_values = std::size_t{1} << 15;
        void clear() { size_ = 0; }
        std::size_t size() const { return size_; }
        void append(const float* v, std::size_t n);
        // f(first, count) over the values, block by block in order.
        template <class F>
        void for_each_block(F&& f) const {
            for (std::size_t b = 0, left = size_; left > 0; ++b) {
                const std::size_t n = left < block_values ? left : block_values;
                f(blocks_[b].get(), n);
                left -= n;
            }
        }

    private:
        std::vector<std::unique_ptr<float[]>> blocks_;
        std::size_t size_ = 0;
    };

    struct Acc {
        double shift = 0, sum = 0, sum_sq = 0, sum_sin = 0, sum_cos = 0;
        float minimum = 0, maximum = 0;
        Values values;
    };
    // One step of the work on a stretch of a split, the same for every column: a period opened,
    // samples [a, b) added to it, or the period closed into records_[record] (none: seen before).
    struct Step {
        enum class Kind : std::uint8_t { Open, Add, Close };
        Kind kind = Kind::Add;
        std::int64_t a = 0, b = 0;
        bool first = false;      // Add: the period's first samples
        std::int64_t count = 0;  // Close: samples in the period
        std::size_t record = 0;
        bool keep = false;  // Close: the record is new
    };

    bool is_boundary(const StatsSplit& s, std::int64_t i) const;
    bool closes(const StatsSplit& s, std::int64_t i) const;
    std::int64_t next_boundary(const StatsSplit& s, std::int64_t from, std::int64_t to) const;
    std::int64_t next_closing(const StatsSplit& s, std::int64_t from, std::int64_t to) const;
    void open_at(const StatsSplit& s, std::int64_t i, std::vector<Step>& steps);
    void add(std::int64_t a, std::int64_t b, std::vector<Step>& steps);
    void close_period(std::vector<Step>& steps);
    std::uint64_t key() const;
    // Carries the steps out column by column, the columns in parallel.
    void run_steps(const StatsSplit& s, const std::vector<Step>& steps, std::int64_t samples);
    void run_column(std::size_t c, const StatsSplit& s, const std::vector<Step>& steps);
    void close_column(std::size_t c, std::int64_t count, double* out);

    std::vector<StatsColumn> columns_;
    bool per_minute_ = false;
    bool medians_ = false;
    std::vector<Acc> acc_;
    std::int64_t count_ = 0;
    bool open_ = false;
    StatsRecord current_;  // time of the open period
    std::int64_t cursor_ = -1;  // whole-file number of the next sample not yet consumed
    std::unordered_set<std::uint64_t> seen_;
    std::vector<StatsRecord> records_;
};

}  // namespace vekt
