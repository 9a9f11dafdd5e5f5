#include "export/save_job.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "export/table_writer.h"
#include "export/text_table.h"
#include "store/channel_store.h"
#include "store/parallel.h"

namespace vekt {

namespace {

void report(SaveJob& job, std::int64_t done, std::int64_t total) {
    const int percent = total > 0 ? static_cast<int>(100 * done / total) : 100;
    job.percent = percent;
    if (job.progress) job.progress(percent, total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0);
}

void remove_quietly(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}


// A block of consecutive rows formatted on its own: the number state it started from (a guess
// until the block before it is finished) and the one it ended with.
struct RowBlock {
    std::size_t first = 0, last = 0;  // indexes into the row list
    std::string text;
    bool start_fixed = false, end_fixed = false;
    int start_precision = 6, end_precision = 6;
};

void format_block(const TextTable& proto, const std::vector<std::int64_t>& rows, RowBlock& b, bool fixed, int precision) {
    TextTable table = proto;
    table.continue_after(rows[b.first - 1]);
    b.text.clear();
    TableWriter w;
    w.open_sink([&b](const char* p, std::size_t n) {
        b.text.append(p, n);
        return true;
    }, fixed, precision);
    for (std::size_t k = b.first; k < b.last; ++k) table.write_row(w, rows[k]);
    b.start_fixed = fixed;
    b.start_precision = precision;
    b.end_fixed = w.fixed();
    b.end_precision = w.precision();
    w.close();
}

// Writes the rows through `w` in order. The first row is written directly; the rest are formatted
// in blocks on all cores, a wave of blocks at a time, while the wave before is written out by one
// writer. A row's text depends on the number state earlier rows left (notation and precision
// carry over); each block starts from the state the previous wave ended with, and a block whose
// guess turns out wrong is formatted again from the right state before it is written, so the file
// holds the same bytes as a row-by-row export. Cancel and progress are looked at between waves.
void write_rows(SaveJob& job, TextTable& table, TableWriter& w, const std::vector<std::int64_t>& rows, std::int32_t* saved) {
    if (rows.empty()) return;
    saved[rows[0]] = 255;
    const std::uint64_t before = w.bytes_written();
    table.write_row(w, rows[0]);
    job.rows = 1;
    const std::size_t row_bytes = std::max<std::size_t>(static_cast<std::size_t>(w.bytes_written() - before), 1);
    // Blocks of about 2 MB, two per thread in a wave.
    const std::size_t per_block = std::clamp<std::size_t>((2u << 20) / row_bytes, 64, 1u << 16);
    const std::size_t per_wave = per_block * 2 * static_cast<std::size_t>(std::max(worker_threads(), 1));

    bool fixed = w.fixed();  // the number state after the rows written so far
    int precision = w.precision();
    // Two sets of blocks take turns (one being written while the other is formatted) and keep
    // their memory from wave to wave: fresh memory for every wave would cost page faults.
    std::vector<RowBlock> ready, wave;  // formatted and checked, not yet written; being formatted
    std::size_t ready_count = 0;
    std::size_t next = 1;
    while (next < rows.size() || ready_count > 0) {
        if (job.cancel) {
            job.cancelled = true;
            return;
        }
        // The next wave: its samples are marked as saved before they are formatted (a column of
        // channel 46 shows the mark on its own row, as the row-by-row export does).
        const std::size_t end = std::min(rows.size(), next + per_wave);
        for (std::size_t k = next; k < end; ++k) saved[rows[k]] = 255;
        std::size_t wave_count = 0;
        for (std::size_t a = next; a < end; a += per_block) {
            if (wave.size() <= wave_count) wave.emplace_back();
            RowBlock& b = wave[wave_count++];
            b.first = a;
            b.last = std::min(end, a + per_block);
            if (b.text.capacity() == 0) b.text.reserve(per_block * row_bytes + per_block * row_bytes / 4);
        }
        next = end;
        std::vector<std::function<void()>> tasks;
        tasks.push_back([&w, &ready, ready_count] {
            for (std::size_t k = 0; k < ready_count; ++k) w.put_block(ready[k].text.data(), ready[k].text.size());
        });
        for (std::size_t k = 0; k < wave_count; ++k)
            tasks.push_back([&table, &rows, &wave, k, fixed, precision] { format_block(table, rows, wave[k], fixed, precision); });
        parallel_invoke(std::move(tasks));
        for (std::size_t k = 0; k < ready_count; ++k) job.rows += static_cast<std::int64_t>(ready[k].last - ready[k].first);
        // Check the wave's guesses in order; the state after it is the next wave's guess.
        for (std::size_t k = 0; k < wave_count; ++k) {
            RowBlock& b = wave[k];
            if (b.start_fixed != fixed || b.start_precision != precision) format_block(table, rows, b, fixed, precision);
            fixed = b.end_fixed;
            precision = b.end_precision;
        }
        std::swap(ready, wave);
        ready_count = wave_count;
        report(job, job.rows, static_cast<std::int64_t>(rows.size()));
    }
    // The writer carries on from the state the last row left.
    if (fixed) w.set_fixed();
    w.set_precision(precision);
}

}  // namespace

bool run_save_job(SaveJob& job) {
    if (job.converted) return run_converted_job(job);
    job.rows = 0;
    job.failed = job.cancelled = false;
    const std::string part = job.path + ".part";
    TableWriter w;
    if (!w.open(part)) {
        job.failed = true;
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

    // The samples that become rows, in order.
    std::vector<std::int64_t> rows;
    rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(hi - lo, 0)));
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
        rows.push_back(i);
    }
    write_rows(job, table, w, rows, saved);
    const bool closed = w.close();
    if (job.cancelled || !closed) {
        job.failed = !job.cancelled;
        remove_quietly(part);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(part, job.path, ec);
    if (ec) {
        remove_quietly(part);
        job.failed = true;
        return false;
    }
    report(job, 1, 1);
    return true;
}

}  // namespace vekt
