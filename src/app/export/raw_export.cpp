/*
 * Exports the loaded split's range as a binary file: two letters, a row count, a source file name
 * for some files, then one block of int32 values per channel. The work has two halves joined by a
 * SaveJob. The first reads the controls and the store, fixes the list of sample numbers and asks
 * about overwriting; the second writes that list channel by channel and touches no control, so it
 * can run on a worker. Output goes to a part path and is committed only once it has closed without
 * error. Failure, cancellation and row count travel back in the job, where finish_save_job reads
 * them.
 */
#include "app/export/raw_export.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <memory>
#include <vector>

#include "app/common/workbench.h"
#include "input/raw_file.h"
#include "export/save_job.h"
#include "controls/control_names.h"
#include "platform/fresh_file.h"

namespace vekt {

namespace {

// Buffered little-endian int32 output with write-error tracking.
class BlockWriter {
public:
    explicit BlockWriter(std::FILE* f) : f_(f), buf_(kSize) {}
    ~BlockWriter() { flush(); }
    void bytes(const std::string& s) {
        for (char c : s) put(static_cast<unsigned char>(c));
    }
    void put(unsigned char c) {
        if (used_ == kSize) flush();
        buf_[used_++] = static_cast<char>(c);
    }
    // A value never straddles two flushes: with fewer than four bytes free the buffer goes out
    // first. The unsigned copy keeps the shifts independent of sign; 258 is stored as the bytes 2,
    // 1, 0, 0.
    void i32(std::int32_t v) {
        if (kSize - used_ < 4) flush();
        const auto u = static_cast<std::uint32_t>(v);
        char* p = buf_.data() + used_;
        p[0] = static_cast<char>(u & 0xff);
        p[1] = static_cast<char>((u >> 8) & 0xff);
        p[2] = static_cast<char>((u >> 16) & 0xff);
        p[3] = static_cast<char>((u >> 24) & 0xff);
        used_ += 4;
    }
    // The buffer is emptied even when the write fails, so callers may keep writing without
    // checking. The failure stays recorded, and later ones don't replace its errno.
    void flush() {
        if (used_ != 0 && std::fwrite(buf_.data(), 1, used_, f_) != used_) {
            if (!failed_) error_ = errno;
            failed_ = true;
        }
        used_ = 0;
    }
    bool failed() const { return failed_; }
    int error() const { return error_; }  // errno of the first failed write

private:
    static constexpr std::size_t kSize = 1 << 16;
    std::FILE* f_;
    std::vector<char> buf_;
    std::size_t used_ = 0;
    bool failed_ = false;
    int error_ = 0;
};

std::string base_name(const std::string& path) {
    // Accepts both separators; a path with neither comes back whole.
    const auto p = path.find_last_of("/\\");
    return p == std::string::npos ? path : path.substr(p + 1);
}

}  // namespace

SaveResult write_converted_export(Workbench& wb, const SaveInputs& in, const std::string& path,
                                  const std::string& file_name, bool undersampled, bool half_sample,
                                  std::unique_ptr<SaveJob>* deferred) {
    ExportState& ex = wb.exporting;
    ChannelStore& s = wb.store;
    if (!undersampled && half_sample) {
        wb.prompts().message("Half-sampled data cannot be saved as a raw data file; untick the half-sample option.");
        return SaveResult::NotAvailable;
    }
    auto job = std::make_unique<SaveJob>();
    job->converted = true;
    job->letter = undersampled ? 'U' : (in.fly_wire_loaded ? 'G' : 'V');

    // 1. The samples written, in range order.
    std::vector<std::int32_t>& rows = job->sample_rows;
    const std::int64_t lo = ex.min_value, hi = ex.max_value;
    if (job->letter == 'U') {
        // The first sample of every whole second, then every s-th of those.
        const std::int64_t step = ex.stepping_value > 0 ? ex.stepping_value : 1;
        std::int64_t k = 0;
        // k counts only samples where channel 40 is 0, and a row is taken when k reaches a
        // multiple of step: with step 3, the third, sixth and ninth such samples, not the first.
        for (std::int64_t i = lo; i < hi; ++i)
            if (s.at(40, i) == 0 && ++k % step == 0) rows.push_back(static_cast<std::int32_t>(i));
    } else {
        const ControlModel& c = wb.controls;
        const bool marked_only = c.checked(ctl::save_expression_builder_marked_events_cb) ||
                                 c.checked(ctl::save_tagged_only_cb);
        for (std::int64_t i = lo; i < hi; ++i) {
            bool pass = true;
            if (marked_only) pass = s.at(86, i) != 0 || s.at(87, i) != 0;
            if (ex.export_non_bm_data) {
                const auto k = static_cast<std::size_t>(i);
                // Samples past the end of the mark array count as unmarked and are kept.
                pass = pass && !(k < in.bookmark_mark_bookmarked_data.size() && in.bookmark_mark_bookmarked_data[k] != 0);
            }
            if (pass) rows.push_back(static_cast<std::int32_t>(i));
        }
    }

    // 2. Overwrite question; the body is written by the job, here or on a worker.
    if (!confirm_overwrite(wb, path, file_name)) return SaveResult::Declined;
    job->store = &s;
    job->in = in;
    job->path = path;
    job->file_name = file_name;
    job->source_name = base_name(in.loaded_file_path);
    job->mag_offsets[0] = in.magxoff;
    job->mag_offsets[1] = in.magyoff;
    job->mag_offsets[2] = in.magzoff;
    // Set only after the overwrite question, so declining leaves no save marked as running;
    // finish_save_job clears it.
    ex.save_running = true;
    if (deferred != nullptr) {
        *deferred = std::move(job);
        return SaveResult::Deferred;
    }
    // Holds references to the caller's wb and in, so it is set only when the job runs within this
    // call.
    job->progress = [&wb, &in](int percent, double fraction) {
        wb.exporting.export_progress = fraction;
        if (in.progress) in.progress(percent, fraction);
    };
    run_save_job(*job);
    return finish_save_job(wb, *job);
}

namespace {

// A magnetometer count minus an offset that may have a fraction, to the nearest whole count
// (the file holds whole counts), kept inside the int32 range.
std::int32_t offset_free_count(std::int32_t v, double off) {
    // Clamping comes before the cast because converting an out-of-range double to int32 is
    // undefined.
    const double d = std::nearbyint(static_cast<double>(v) - off);
    return static_cast<std::int32_t>(std::clamp(d, -2147483648.0, 2147483647.0));
}

}  // namespace

bool run_converted_job(SaveJob& job) {
    job.rows = 0;
    job.failed = job.cancelled = false;
    job.error = 0;
    // Cleared so that a failed open doesn't report a stale error.
    errno = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(fopen_fresh_file(part_path(job.path)), &std::fclose);
    if (!f) {
        job.failed = true;
        job.error = errno;
        return false;
    }
    const ChannelStore& s = *job.store;
    const std::vector<std::int32_t>& rows = job.sample_rows;
    bool failed = false;
    {
        BlockWriter w(f.get());
        // 3. Header.
        w.put('R');
        w.put(static_cast<unsigned char>(job.letter));
        w.i32(static_cast<std::int32_t>(rows.size()));
        if (job.letter == 'V') {
            w.i32(static_cast<std::int32_t>(job.source_name.size()));
            w.bytes(job.source_name);
        }
        // 4. Blocks. The magnetometer offsets are subtracted on the fly; the store is never changed.
        const std::int64_t total = static_cast<std::int64_t>(rows.size()) *
                                   static_cast<std::int64_t>(raw_body_channels(job.letter).size());
        std::int64_t done = 0;
        for (int ch : raw_body_channels(job.letter)) {
            // Channels 3 to 5 map to offsets 0 to 2; other channels are written unchanged.
            const double off = ch >= 3 && ch <= 5 ? job.mag_offsets[ch - 3] : 0.0;
            const std::int32_t* p = s.channel(ch);
            for (std::int32_t i : rows) {
                w.i32(off == 0.0 ? p[i] : offset_free_count(p[i], off));
                // Progress and cancellation are handled once per 10,000 values: with 40,000 in
                // total, the first stop reports 25 percent. A shorter export never sees the cancel
                // flag here; finish_save_job deals with that case.
                if (++done % 10000 == 0) {
                    const double fraction = static_cast<double>(done) / static_cast<double>(total);
                    job.percent = static_cast<int>(100 * done / total);
                    if (job.progress) job.progress(job.percent, fraction);
                    if (job.cancel) {
                        job.cancelled = true;
                        break;
                    }
                }
            }
            // The inner break leaves only the row loop.
            if (job.cancelled) break;
        }
        // Flushed explicitly because the destructor's flush would come too late for its result to
        // be read.
        w.flush();
        failed = w.failed();
        job.error = w.error();
    }
    // Closing can itself report a write error, so it is checked before the commit. release()
    // prevents a second close, and an earlier write error keeps its errno.
    if (std::fclose(f.release()) != 0 && !failed) {
        failed = true;
        job.error = errno;
    }
    if (failed || job.cancelled) {
        discard_part(job.path);
        // Cancellation takes precedence: a job that was cancelled is not also reported as failed.
        job.failed = !job.cancelled;
        return false;
    }
    if (const int error = commit_part(job.path); error != 0) {
        job.error = error;
        job.failed = true;
        return false;
    }
    job.rows = static_cast<std::int64_t>(rows.size());
    job.percent = 100;
    return true;
}

}  // namespace vekt
