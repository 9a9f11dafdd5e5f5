#include "export/save_job.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "export/table_writer.h"
#include "export/text_table.h"
#include "platform/fresh_file.h"
#include "store/channel_store.h"
#include "store/parallel.h"

namespace vekt {

namespace {

void report(SaveJob& job, std::int64_t done, std::int64_t total) {
    const int percent = total > 0 ? static_cast<int>(100 * done / total) : 100;
    job.percent = percent;
    if (job.progress) job.progress(percent, total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0);
}

// The samples that become rows, in order: a list, or, when every sample of a range is a row,
// the range itself (a day's export would otherwise take a list as long as the day first).
class RowList {
public:
    void set_range(std::int64_t lo, std::int64_t hi) {
        lo_ = lo;
        count_ = static_cast<std::size_t>(std::max<std::int64_t>(hi - lo, 0));
        ranged_ = true;
    }
    std::vector<std::int64_t>& list() {
        ranged_ = false;
        return list_;
    }
    std::int64_t operator[](std::size_t k) const { return ranged_ ? lo_ + static_cast<std::int64_t>(k) : list_[k]; }
    std::size_t size() const { return ranged_ ? count_ : list_.size(); }
    bool empty() const { return size() == 0; }

private:
    std::vector<std::int64_t> list_;
    std::int64_t lo_ = 0;
    std::size_t count_ = 0;
    bool ranged_ = false;
};

// A block of consecutive rows formatted on its own: the number state it started from (a guess
// until the block before it is written) and the one it ended with.
struct RowBlock {
    std::size_t first = 0, last = 0;  // indexes into the row list
    TableWriter::Memory text;         // the rows' text in its first `used` bytes; kept for later blocks
    std::size_t used = 0;
    bool start_fixed = false, end_fixed = false;
    int start_precision = 6, end_precision = 6;
};

// The rows are written straight into the block's own memory, which grows to the largest block
// once and is reused by every later block of the same slot.
void format_block(const TextTable& proto, const RowList& rows, RowBlock& b, bool fixed, int precision) {
    TextTable table = proto;
    table.continue_after(rows[b.first - 1]);
    TableWriter w;
    w.open_memory(b.text, fixed, precision);
    for (std::size_t k = b.first; k < b.last; ++k) table.write_row(w, rows[k]);
    b.start_fixed = fixed;
    b.start_precision = precision;
    b.end_fixed = w.fixed();
    b.end_precision = w.precision();
    b.used = w.take_memory(b.text);
}

// The number state packed in one integer, so the formatting threads can read the latest one.
int pack_state(bool fixed, int precision) { return precision * 2 + (fixed ? 1 : 0); }

// Blocks of rows formatted on all cores into a ring of slots while the calling thread writes
// them out in order, as soon as each is ready. Should a row's text depend on the number state
// earlier rows left (the text table's rows set their own formats, so today none does), each block
// starts from the last state the writer has seen, and a block whose guess turns out wrong is
// formatted again by the writer from the right state, so the file holds the same bytes as a
// row-by-row export. The writer also
// formats blocks itself whenever it would otherwise wait for one nobody has taken yet, so the
// export finishes even when no other thread is free.
class BlockPipeline {
public:
    BlockPipeline(SaveJob& job, const TextTable& table, TableWriter& w, const RowList& rows,
                  std::int32_t* saved, std::size_t per_block, std::size_t block_bytes, std::size_t slots)
        : job_(job), table_(table), w_(w), rows_(rows), saved_(saved), per_block_(per_block), block_bytes_(block_bytes),
          blocks_((rows.size() - 1 + per_block - 1) / per_block), slots_(slots), slot_blocks_(slots), ready_(slots) {
        for (auto& r : ready_) r = -1;
        state_ = pack_state(w.fixed(), w.precision());
    }

    // False when a block could not be formatted (out of memory): the file is incomplete.
    bool run(int formatters) {
        std::vector<std::function<void()>> tasks;
        tasks.push_back([this] { write_all(); });
        for (int k = 0; k < formatters; ++k) tasks.push_back([this] { format_while_there_is_work(); });
        parallel_invoke(std::move(tasks));
        return !broken_;
    }

private:
    // Takes the next block for formatting, waiting while the ring is full; -1 when none is left.
    std::int64_t claim() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            if (stop_ || next_ >= blocks_) return -1;
            if (next_ < written_ + static_cast<std::int64_t>(slots_)) return next_++;
            room_.wait(lock);
        }
    }

    // Takes block k when it is the next one nobody has taken; -1 otherwise.
    std::int64_t claim_if_next(std::int64_t k) {
        std::lock_guard<std::mutex> lock(m_);
        if (stop_ || next_ != k) return -1;
        return next_++;
    }

    void format(std::int64_t k) {
        RowBlock& b = slot(k);
        if (b.text.size() < block_bytes_) b.text.resize(block_bytes_);
        b.first = 1 + static_cast<std::size_t>(k) * per_block_;
        b.last = std::min(rows_.size(), b.first + per_block_);
        // The samples are marked as saved before their rows are formatted (a column of channel
        // 46 shows the mark on its own row, as the row-by-row export does).
        for (std::size_t r = b.first; r < b.last; ++r) saved_[rows_[r]] = 255;
        const int guess = state_.load();
        format_block(table_, rows_, b, (guess & 1) != 0, guess / 2);
        {
            std::lock_guard<std::mutex> lock(m_);
            ready_[static_cast<std::size_t>(k) % slots_] = k;
        }
        formatted_.notify_all();
    }

    void format_while_there_is_work() {
        try {
            for (std::int64_t k = claim(); k >= 0; k = claim()) format(k);
        } catch (...) {
            // The writer must not wait for a block that will never come.
            {
                std::lock_guard<std::mutex> lock(m_);
                broken_ = stop_ = true;
            }
            formatted_.notify_all();
            room_.notify_all();
        }
    }

    RowBlock& slot(std::int64_t k) { return slot_blocks_[static_cast<std::size_t>(k) % slots_]; }

    bool is_ready(std::int64_t k) {
        std::lock_guard<std::mutex> lock(m_);
        return ready_[static_cast<std::size_t>(k) % slots_] == k;
    }

    void write_all() {
        bool fixed = w_.fixed();
        int precision = w_.precision();
        int last_percent = -1;
        for (std::int64_t k = 0; k < blocks_; ++k) {
            if (job_.cancel) {
                job_.cancelled = true;
                stop();
                return;
            }
            while (!is_ready(k)) {
                // The block nobody has taken yet is formatted here rather than waited for (the
                // other threads may all be busy elsewhere); a block taken is being formatted.
                if (const std::int64_t mine = claim_if_next(k); mine >= 0) {
                    format(mine);
                    continue;
                }
                std::unique_lock<std::mutex> lock(m_);
                formatted_.wait(lock, [&] { return ready_[static_cast<std::size_t>(k) % slots_] == k || broken_; });
                if (broken_) return;
            }
            RowBlock& b = slot(k);
            if (b.start_fixed != fixed || b.start_precision != precision) format_block(table_, rows_, b, fixed, precision);
            fixed = b.end_fixed;
            precision = b.end_precision;
            state_ = pack_state(fixed, precision);
            w_.put_block(b.text.data(), b.used);
            job_.rows += static_cast<std::int64_t>(b.last - b.first);
            bool wake = false;
            {
                std::lock_guard<std::mutex> lock(m_);
                ++written_;
                // The threads waiting for room are woken a quarter of the ring at a time: waking
                // them for every block would have them take the writer's core as often.
                wake = written_ % static_cast<std::int64_t>(std::max<std::size_t>(slots_ / 4, 1)) == 0;
            }
            if (wake) room_.notify_all();
            const auto total = static_cast<std::int64_t>(rows_.size());
            if (const int percent = static_cast<int>(100 * job_.rows / total); percent != last_percent) {
                last_percent = percent;
                report(job_, job_.rows, total);
            }
        }
        stop();
        // The writer carries on from the state the last row left.
        if (fixed) w_.set_fixed();
        w_.set_precision(precision);
    }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        room_.notify_all();
    }

    SaveJob& job_;
    const TextTable& table_;
    TableWriter& w_;
    const RowList& rows_;
    std::int32_t* saved_;
    const std::size_t per_block_;
    const std::size_t block_bytes_;  // first size of a slot's memory: a guess that rarely needs to grow
    const std::int64_t blocks_;
    const std::size_t slots_;
    std::vector<RowBlock> slot_blocks_;
    std::atomic<int> state_{0};  // the number state after the last block written
    std::mutex m_;
    std::condition_variable room_, formatted_;
    std::vector<std::int64_t> ready_;  // per slot: the block formatted into it, -1 for none
    std::int64_t next_ = 0;            // next block to format
    std::int64_t written_ = 0;         // blocks written
    bool stop_ = false;
    bool broken_ = false;  // a formatting thread failed
};

// Writes the rows through `w` in order. The first row is written directly and measures a row;
// on one core the rest follow row by row, otherwise through the block pipeline. False when the
// rows could not all be formatted.
bool write_rows(SaveJob& job, TextTable& table, TableWriter& w, const RowList& rows, std::int32_t* saved) {
    if (rows.empty()) return true;
    saved[rows[0]] = 255;
    const std::uint64_t before = w.bytes_written();
    table.write_row(w, rows[0]);
    job.rows = 1;
    const auto total = static_cast<std::int64_t>(rows.size());
    const int threads = worker_threads();
    if (threads <= 1) {
        constexpr std::size_t step = 4096;  // rows between looks at cancel and progress
        for (std::size_t k = 1; k < rows.size(); ++k) {
            if (k % step == 0) {
                if (job.cancel) {
                    job.cancelled = true;
                    return true;
                }
                report(job, static_cast<std::int64_t>(k), total);
            }
            saved[rows[k]] = 255;
            table.write_row(w, rows[k]);
            ++job.rows;
        }
        return true;
    }
    if (rows.size() == 1) return true;
    const std::size_t row_bytes = std::max<std::size_t>(static_cast<std::size_t>(w.bytes_written() - before), 1);
    // Blocks of about 1 MB, four slots per thread.
    const std::size_t per_block = std::clamp<std::size_t>((1u << 20) / row_bytes, 64, 1u << 16);
    const std::size_t slots = 4 * static_cast<std::size_t>(threads);
    // The first row may be shorter than the rest (its numbers may have fewer digits).
    BlockPipeline pipeline(job, table, w, rows, saved, per_block, 2 * per_block * row_bytes + TableWriter::buffer_size, slots);
    // The calling thread writes; the others format (the writer formats too when it has to wait).
    return pipeline.run(threads - 1);
}

}  // namespace

bool run_save_job(SaveJob& job) {
    if (job.converted) return run_converted_job(job);
    job.rows = 0;
    job.failed = job.cancelled = false;
    job.error = 0;
    TableWriter w;
    if (!w.open(part_path(job.path), job.streamed)) {
        job.failed = true;
        job.error = w.error();
        return false;
    }
    ChannelStore& store = *job.store;
    TextTableSetup setup;
    setup.store = &store;
    setup.mirrors = &job.mirrors;
    setup.in = &job.in;
    setup.extended = job.extended;
    setup.multisession = job.multisession;
    setup.o = job.o;
    setup.counter = job.counter;
    setup.file_name_cell = job.file_name_cell;
    TextTable table(setup);
    if (job.write_header) table.write_header(w);

    const std::int32_t* tag = store.channel(86);
    const std::int32_t* marked = store.channel(87);
    std::int32_t* saved = store.channel(46);
    const std::span<const double> dr = job.in.new_3d_dr_array_export;
    const std::span<const std::uint8_t> inside_bm = job.in.bookmark_mark_bookmarked_data;
    const std::int64_t lo = job.lo, hi = job.hi;

    // The samples that become rows, in order: every sample of the range unless a filter applies.
    RowList rows;
    if (!job.dr_run && !job.undersampled && !job.half && !job.marked_only && !job.in_between) {
        rows.set_range(lo, hi);
    } else {
        std::vector<std::int64_t>& list = rows.list();
        list.reserve(static_cast<std::size_t>(std::max<std::int64_t>(hi - lo, 0)));
        std::int64_t thin = 0;
        for (std::int64_t i = lo; i < hi; ++i) {
            if (job.dr_run) {
                const auto k = static_cast<std::size_t>(4 * i);
                if (k < dr.size() && dr[k] == 999.0) continue;
            }
            if (job.undersampled || job.half) {
                ++thin;
                if ((job.undersampled && thin >= job.undersampling_interval) || (job.half && thin == 2)) thin = 0;
                else continue;
            }
            if (job.marked_only || job.in_between) {
                // The in-between export takes the samples outside every bookmark; the marked-only
                // filters take marked or tagged samples.
                bool pass = true;
                if (job.marked_only) pass = tag[i] != 0 || marked[i] != 0;
                if (job.in_between) {
                    const auto k = static_cast<std::size_t>(i);
                    pass = pass && !(k < inside_bm.size() && inside_bm[k] != 0);
                }
                if (!pass) continue;
            }
            list.push_back(i);
        }
    }
    const bool formatted = write_rows(job, table, w, rows, saved);
    const bool closed = w.close();
    if (job.cancelled || !closed || !formatted) {
        job.failed = !job.cancelled;
        job.error = w.error();
        discard_part(job.path);
        return false;
    }
    if (const int error = commit_part(job.path); error != 0) {
        job.failed = true;
        job.error = error;
        return false;
    }
    report(job, 1, 1);
    return true;
}

}  // namespace vekt
