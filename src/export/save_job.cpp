#include "export/save_job.h"

#include <filesystem>
#include <system_error>

#include "export/table_writer.h"
#include "export/text_table.h"
#include "store/channel_store.h"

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
    std::int64_t thin = 0;
    for (std::int64_t i = lo; i < hi; ++i) {
        if ((i - lo) % 10000 == 0 && i != lo) {
            report(job, i - lo, hi - lo);
            if (job.cancel) {
                job.cancelled = true;
                break;
            }
        }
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
        saved[i] = 255;
        table.write_row(w, i);
        ++job.rows;
    }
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
