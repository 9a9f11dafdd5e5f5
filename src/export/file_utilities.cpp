// Split, cut, merge and separator conversion of whole files, streamed through large buffers with
// 64-bit offsets; outputs go through temporary names renamed into place at the end.
#include "export/file_utilities.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <utility>

#include "export/utility_outputs.h"
#include "input/raw_file.h"
#include "input/sector_geometry.h"
#include "platform/file_errors.h"

namespace vekt {

namespace {

// Also the size of the chunks copy_range works in, so it sets how often a long copy reports
// progress and can be stopped: 8 << 20 is 8388608 bytes. A smaller value means more system calls,
// a larger one a slower answer to a stop.
constexpr std::size_t kBuffer = std::size_t{8} << 20;  // bytes per read and write

// A file opened for reading; closed on scope exit.
class Source {
public:
    // A constructor cannot return a failure, so the outcome is left in fd_ and error_: callers
    // must test ok() before anything else and take open_message() when it is false. O_CLOEXEC
    // keeps the descriptor from passing to a program started with exec.
    explicit Source(const std::string& path) : path_(path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        struct stat st {};
        // Only regular files are accepted, because size_ comes from st_size and the callers derive
        // sector counts, offsets and percentages from it.
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            error_ = S_ISDIR(st.st_mode) ? EISDIR : (errno ? errno : EINVAL);
            ::close(fd_);
            // Marks the object as not open after the close, so ok() is false and the destructor
            // does not close the same descriptor number a second time.
            fd_ = -1;
            return;
        }
        size_ = static_cast<std::int64_t>(st.st_size);
    }
    ~Source() {
        if (fd_ >= 0) ::close(fd_);
    }
    // The object owns its descriptor; a copy would close it twice. write_merged keeps its sources
    // behind unique_ptr for this reason.
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    std::int64_t size() const { return size_; }
    std::string open_message() const { return read_failure_message(path_, error_); }
    // Describes the last error kept by read_at or read_some, so it is meant to be called right
    // after one of them has failed.
    std::string read_message() const { return "Unable to read file " + path_ + " (" + system_reason(error_) + ")."; }

    // Reads exactly `n` bytes at `offset` (64-bit). False on a read error or an early end.
    bool read_at(char* to, std::size_t n, std::int64_t offset) {
        // pread may return fewer bytes than asked, so the loop goes on from `done` until the
        // request is filled. It also leaves the file position alone, so read_at does not disturb a
        // sequence of read_some calls on the same Source.
        std::size_t done = 0;
        while (done < n) {
            const ssize_t r = ::pread(fd_, to + done, n - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                // An early end of the file returns 0 and sets no errno; EIO stands in so that
                // read_message() still has a reason to give, for example when the file was
                // shortened after its size was taken.
                error_ = r < 0 ? errno : EIO;
                return false;
            }
            done += static_cast<std::size_t>(r);
        }
        return true;
    }
    // Reads up to `n` bytes from the current position; the count read, -1 on error.
    ssize_t read_some(char* to, std::size_t n) {
        // Loops only to repeat a read interrupted by a signal. A short count is a normal result,
        // and 0 means the end of the file.
        for (;;) {
            const ssize_t r = ::read(fd_, to, n);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) error_ = errno;
            return r;
        }
    }

private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
    // Taken once when the file is opened; it does not follow later growth or shortening.
    std::int64_t size_ = 0;
};

using Outputs = UtilityOutputs;

int percent_of(std::int64_t done, std::int64_t total) {
    // An empty job counts as finished, which also avoids a division by zero. Otherwise the share
    // is rounded down: 1 of 3 gives 33, and 100 is reached only when done is at least total.
    if (total <= 0) return 100;
    return static_cast<int>(std::clamp<std::int64_t>(done * 100 / total, 0, 100));
}

// Calls `progress` (when set) and tells whether to go on.
bool go_on(const UtilityProgress& progress, int piece, int whole) { return !progress || progress(piece, whole); }

// Callers return this from the middle of a run, before commit() has been called, and `stopped` is
// not touched, so an error can be told from a stop by the user.
UtilityResult failed(std::string message) {
    UtilityResult r;
    r.message = std::move(message);
    return r;
}

// Used when the progress callback answers false. It must be returned before commit(), or its
// message would not hold.
UtilityResult stopped_result() {
    UtilityResult r;
    r.stopped = true;
    r.message = "Stopped: no file was written.";
    return r;
}

// Copies `n` bytes of `in` from `offset` to the end of the output `fd`, reporting every buffer.
// The bytes pass unchanged, so the kernel copies them between the files where it can
// (copy_file_range); otherwise they go through `buf` by positioned reads and plain writes.
bool copy_range(Source& in, std::int64_t offset, std::int64_t n, Outputs& out, int fd, std::vector<char>& buf,
                const std::function<bool(std::int64_t)>& step, std::string& message) {
    // Stays true across chunks while the kernel copies them whole, and turns false for the rest of
    // this call at the first chunk that comes back short, so a refusing file system is asked only
    // once per range.
    bool kernel_copy = true;
    while (n > 0) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::int64_t>(n, static_cast<std::int64_t>(buf.size())));
        std::size_t moved = 0;
        if (kernel_copy) {
            // copy_file_range advances `from` itself, while the null output offset makes it write
            // at the output's own position and move that on. A plain write that follows therefore
            // lands directly behind the bytes the kernel has copied.
            loff_t from = static_cast<loff_t>(offset);
            while (moved < chunk) {
                const ssize_t c = ::copy_file_range(in.fd(), &from, fd, nullptr, chunk - moved, 0);
                if (c < 0 && errno == EINTR) continue;
                if (c <= 0) break;
                moved += static_cast<std::size_t>(c);
            }
            // A file system that cannot copy in the kernel (or a short source) takes the plain way
            // from here on; what was copied stays.
            if (moved < chunk) kernel_copy = false;
        }
        if (moved < chunk) {
            const std::size_t rest = chunk - moved;
            // Only the remainder is read. If the kernel moved 3 MiB of an 8 MiB chunk, 5 MiB are
            // read from offset + 3 MiB, so nothing is doubled or left out.
            if (!in.read_at(buf.data(), rest, offset + static_cast<std::int64_t>(moved))) {
                message = in.read_message();
                return false;
            }
            if (!out.write(fd, buf.data(), rest)) {
                message = out.message;
                return false;
            }
        }
        offset += static_cast<std::int64_t>(chunk);
        n -= static_cast<std::int64_t>(chunk);
        // A stop returns false with `message` left as it was. The callers pass an empty message
        // and take false with an empty message as a stop, so an error path here must set the text.
        if (!step(static_cast<std::int64_t>(chunk))) return false;
    }
    return true;
}

}  // namespace

// ---- Logger sector files ----------------------------------------------------------------------

int splittable_samples_per_sector(const std::string& code) {
    // The samples per sector the decoders read from each of these layouts.
    if (code == "SWL" || code == "SWA") return sector_geometry(SectorKind::Quilmar40).samples;
    if (code == "SQA") return sector_geometry(SectorKind::SQA).samples;
    if (code == "SPA") return sector_geometry(SectorKind::SPA).samples;
    // Zero marks a code that cannot be split; count_sector_file tests for it before it goes on to
    // the data sectors.
    return 0;
}

// Walks the data sectors in order and counts those that carry the same marker bytes as the first
// one, noting a day change wherever the hour byte falls. `ok` is set only at the very end, so a
// failed, empty or stopped count leaves it unset and explains itself in `message`.
SectorFileCount count_sector_file(const std::string& path, const UtilityProgress& progress) {
    SectorFileCount c;
    Source in(path);
    if (!in.ok()) {
        c.message = in.open_message();
        return c;
    }
    char header[utility_header_bytes];
    if (in.size() < utility_header_bytes || !in.read_at(header, sizeof header, 0)) {
        c.message = "Unable to open file " + path + " (it is shorter than the two header sectors of a logger file).";
        return c;
    }
    // The layout code is three characters at byte 1006 of the header, that is 494 bytes into its
    // second block of 512.
    c.code.assign(header + 512 + 494, 3);
    c.samples_per_sector = splittable_samples_per_sector(c.code);
    if (c.samples_per_sector == 0) {
        c.message = "This file cannot currently be split; only the 40:13:4:4 ratio type of files can be broken down for now";
        return c;
    }
    // Integer division drops an incomplete sector at the end of the file. This is only the upper
    // limit; the count may end sooner at a marker change.
    const std::int64_t sectors = (in.size() - utility_header_bytes) / utility_sector_bytes;
    std::vector<char> buf(kBuffer);
    // Whole sectors per read, so that a sector never straddles two buffers and can be examined in
    // place.
    const std::int64_t per_buffer = static_cast<std::int64_t>(kBuffer) / utility_sector_bytes;
    unsigned char m10 = 0, m11 = 0;
    // -1 means no hour has been seen yet, so the first sector cannot count as a day change.
    int previous_hour = -1;
    std::int64_t day = 0, last_change = 0;
    std::int64_t s = 0;
    bool ended = false;
    while (s < sectors && !ended) {
        const std::int64_t n = std::min(per_buffer, sectors - s);
        if (!in.read_at(buf.data(), static_cast<std::size_t>(n * utility_sector_bytes),
                        utility_header_bytes + s * utility_sector_bytes)) {
            c.message = in.read_message();
            return c;
        }
        for (std::int64_t k = 0; k < n; ++k) {
            const auto* sec = reinterpret_cast<const unsigned char*>(buf.data() + k * utility_sector_bytes);
            // The first data sector supplies the reference pair, bytes 10 and 11. If both are zero
            // there is no recording to count, and the loop ends with s still 0.
            if (s == 0) {
                m10 = sec[10];
                m11 = sec[11];
                if (m10 == 0 && m11 == 0) {
                    c.empty = true;
                    ended = true;
                    break;
                }
            } else if (sec[10] != m10 || sec[11] != m11) {
                // The first sector with another pair ends the recording. It is not counted itself,
                // because s is advanced only at the foot of the loop.
                ended = true;
                break;
            }
            const int hour = sec[2];
            // A falling hour byte means midnight has passed, as in 23 followed by 0. The line
            // gives the 1-based sector number, the sectors since the last change and the day
            // number: changes at s = 99 and s = 299 give "[100 100] : 1" and "[300 200] : 2".
            if (previous_hour >= 0 && hour < previous_hour) {
                ++day;
                c.day_lines.push_back("Day counter [" + std::to_string(s + 1) + " " + std::to_string(s + 1 - last_change) +
                                      "] : " + std::to_string(day));
                last_change = s + 1;
            }
            previous_hour = hour;
            ++s;
        }
        // Asked once per buffer, not per sector. The first argument stays 0 because a count has no
        // separate pieces. A stop discards the result even if the end of the recording was found
        // in this same buffer.
        if (!go_on(progress, 0, percent_of(s, sectors))) {
            c.stopped = true;
            c.message = "Stopped: the count of " + path + " did not end.";
            return c;
        }
    }
    if (c.empty) {
        c.message = "The file " + path + " holds no data (its first data sector has no recording markers).";
        return c;
    }
    // s is the index of the first sector not counted, which equals the number of sectors before
    // it.
    c.data_sectors = s;
    c.events = sector_file_samples(s, c.samples_per_sector);
    c.ok = true;
    return c;
}

// Rounds the share up to whole sectors, since a sector cannot be divided between files. 1080
// events in 3 pieces at 54 per sector: the share is 360, (360 + 53) / 54 is 7 sectors, so 378
// events. Values below 1 are replaced first, which keeps both divisions valid.
std::int64_t split_events_per_piece(std::int64_t events, std::int64_t pieces, int samples_per_sector) {
    if (pieces < 1) pieces = 1;
    if (samples_per_sector < 1) samples_per_sector = 54;
    const std::int64_t share = events / pieces;
    return (share + samples_per_sector - 1) / samples_per_sector * samples_per_sector;
}

// Returns the sectors of the pieces in file order; their sum is c.data_sectors. Because the share
// is rounded up, the last piece is usually the smaller one: 20 sectors of 54 events in 3 pieces
// give 7, 7 and 6.
std::vector<std::int64_t> split_plan_by_count(const SectorFileCount& c, std::int64_t pieces) {
    std::vector<std::int64_t> plan;
    if (pieces < 1) pieces = 1;
    const std::int64_t per = split_events_per_piece(c.events, pieces, c.samples_per_sector) / std::max(1, c.samples_per_sector);
    std::int64_t left = c.data_sectors;
    // The plan can be shorter than asked for. 4 sectors holding 216 events in 3 pieces give 2
    // sectors per piece, and the file is used up after two of them.
    for (std::int64_t i = 0; i < pieces && left > 0; ++i) {
        // The last piece takes whatever is left, so no counted sector is lost.
        const std::int64_t n = i + 1 == pieces ? left : std::min(per, left);
        if (n <= 0) break;
        plan.push_back(n);
        left -= n;
    }
    return plan;
}

std::vector<std::int64_t> split_plan_by_events(const SectorFileCount& c, std::int64_t events_per_piece) {
    std::vector<std::int64_t> plan;
    // Rounds down to whole sectors, unlike the split by count, so a piece does not exceed the
    // events asked for unless that is less than one sector. 400 events at 54 per sector give 7
    // sectors, or 378 events; 20 events still give 1 sector, without which the loop below would
    // never end.
    const std::int64_t per = std::max<std::int64_t>(1, events_per_piece / std::max(1, c.samples_per_sector));
    for (std::int64_t left = c.data_sectors; left > 0; left -= std::min(per, left)) plan.push_back(std::min(per, left));
    return plan;
}

// The pieces are consecutive stretches that start at the first data sector, so their order in the
// list is their order in the file. Each piece written gets a copy of the input's header followed
// by its sectors. They may cover less than the whole file, and what follows the last one is
// ignored.
UtilityResult split_sector_file(const std::string& input, const std::vector<SplitPiece>& pieces, bool mark,
                                const UtilityProgress& progress) {
    Source in(input);
    if (!in.ok()) return failed(in.open_message());
    char header[utility_header_bytes];
    if (in.size() < utility_header_bytes || !in.read_at(header, sizeof header, 0))
        return failed("Unable to open file " + input + " (it is shorter than the two header sectors of a logger file).");
    // Changes only the header held in memory, which then goes into every piece written; the input
    // is open for reading only.
    if (mark) header[utility_cut_mark_offset] = 'C';
    std::int64_t total = 0;
    for (const SplitPiece& p : pieces) total += p.sectors;
    // The plan was made from an earlier count, so the size is checked again before any output is
    // created.
    if (utility_header_bytes + total * utility_sector_bytes > in.size())
        return failed("The file " + input + " is shorter than its count: it changed since it was analysed.");
    // The overall percentage is measured against the pieces that are written, so skipped ones do
    // not hold it back.
    std::int64_t to_write = 0;
    for (const SplitPiece& p : pieces) to_write += p.write ? p.sectors : 0;
    Outputs out;
    std::vector<char> buf(kBuffer);
    std::int64_t offset = utility_header_bytes;
    std::int64_t written = 0;
    std::string message;
    for (const SplitPiece& p : pieces) {
        const std::int64_t bytes = p.sectors * utility_sector_bytes;
        // A skipped piece must still move the offset on, or the next one would begin with its
        // sectors.
        if (!p.write) {
            offset += bytes;
            continue;
        }
        const int fd = out.create(p.path);
        if (fd < 0) return failed(out.message);
        if (!out.write(fd, header, sizeof header)) return failed(out.message);
        std::int64_t piece_done = 0;
        const auto step = [&](std::int64_t n) {
            piece_done += n;
            written += n;
            return go_on(progress, percent_of(piece_done, bytes), percent_of(written, to_write * utility_sector_bytes));
        };
        if (!copy_range(in, offset, bytes, out, fd, buf, step, message)) {
            if (message.empty()) return stopped_result();
            return failed(message);
        }
        offset += bytes;
        // A piece of zero sectors never calls `step`, so this call is what reports it as complete.
        // It also gives a chance to stop between two pieces.
        if (!go_on(progress, 100, percent_of(written, to_write * utility_sector_bytes))) return stopped_result();
    }
    UtilityResult r;
    // Reached only when all the wanted pieces are complete, so a failure or stop in a late piece
    // does not leave the earlier ones under their final names.
    if (!out.commit(r.written)) return failed(out.message);
    r.ok = true;
    return r;
}

// Builds a plan of two pieces and hands it to split_sector_file. The cut is counted in data
// sectors after the header, and the first piece holds the sectors before it.
UtilityResult cut_sector_file(const std::string& input, std::int64_t sector, const UtilityProgress& progress) {
    Source in(input);
    if (!in.ok()) return failed(in.open_message());
    if (in.size() < utility_header_bytes)
        return failed("Unable to open file " + input + " (it is shorter than the two header sectors of a logger file).");
    const std::int64_t sectors = (in.size() - utility_header_bytes) / utility_sector_bytes;
    // A position outside the file is moved to its nearest end, which leaves one of the two files
    // with the header alone. With 100 sectors, a cut at 250 gives pieces of 100 and 0.
    const std::int64_t first = std::clamp<std::int64_t>(sector, 0, sectors);
    std::vector<SplitPiece> pieces = {{input + "_0.txt", first, true}, {input + "_1.txt", sectors - first, true}};
    return split_sector_file(input, pieces, false, progress);
}

// ---- Text tables -------------------------------------------------------------------------------

namespace {

// Reads a text file line by line (each line with its own end) through a large buffer.
class LineReader {
public:
    // Keeps a reference, so the Source must outlive the reader. Nothing else should call read_some
    // on it meanwhile, because the reader depends on the file position.
    explicit LineReader(Source& in) : in_(in), buf_(kBuffer) {}
    // The next line with its line end (the last line may have none). False at the end or on a
    // read error (`failed` then set).
    bool next(std::string& line) {
        line.clear();
        for (;;) {
            // Refills only when the buffer is used up. `line` is not cleared here, so a line that
            // crosses the end of the buffer, or is longer than it, is put together from several
            // reads.
            if (pos_ == len_) {
                const ssize_t r = in_.read_some(buf_.data(), buf_.size());
                if (r < 0) {
                    failed = true;
                    return false;
                }
                // At the end of the file, text already gathered is a last line without a line end
                // and is still handed out; the next call then finds nothing and returns false.
                if (r == 0) return !line.empty();
                pos_ = 0;
                len_ = static_cast<std::size_t>(r);
                read_ += r;
            }
            const char* start = buf_.data() + pos_;
            const void* nl = std::memchr(start, '\n', len_ - pos_);
            if (nl) {
                // The 1 added takes the newline along, so a line written out again is identical
                // byte for byte, including a carriage return before the newline.
                const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(nl) - start) + 1;
                line.append(start, n);
                pos_ += n;
                return true;
            }
            line.append(start, len_ - pos_);
            pos_ = len_;
        }
    }
    // Counts what has been read into the buffer, not what has been handed out, so a percentage
    // made from it runs ahead by up to one buffer.
    std::int64_t bytes_read() const { return read_; }
    // False from next() has two meanings; callers look at this flag after their loop to tell a
    // read error from the end of the file.
    bool failed = false;

private:
    Source& in_;
    std::vector<char> buf_;
    std::size_t pos_ = 0, len_ = 0;
    std::int64_t read_ = 0;
};

bool has_line_end(const std::string& line) { return !line.empty() && line.back() == '\n'; }

}  // namespace

// Writes the title line to both outputs, then the next `lines` lines to the first and the rest to
// the second. The title is not counted: with lines = 10, the first output has 11 lines if the
// input is long enough.
UtilityResult cut_text_table(const std::string& input, std::int64_t lines, const std::string& first_output,
                             const std::string& second_output, const UtilityProgress& progress) {
    Source in(input);
    if (!in.ok()) return failed(in.open_message());
    if (lines < 0) lines = 0;
    Outputs out;
    const int a = out.create(first_output);
    if (a < 0) return failed(out.message);
    const int b = out.create(second_output);
    if (b < 0) return failed(out.message);
    LineReader reader(in);
    std::string title, line;
    // A title without a line end is the whole file; one is added so that both outputs hold a
    // complete line. For an empty input next() returns false, the title stays empty and both
    // outputs are empty.
    if (reader.next(title) && !has_line_end(title)) title += "\n";
    if (reader.failed) return failed(in.read_message());
    if (!out.write(a, title) || !out.write(b, title)) return failed(out.message);
    std::int64_t n = 0;
    while (reader.next(line)) {
        if (!out.write(n < lines ? a : b, line)) return failed(out.message);
        ++n;
        // The mask lets the callback through once in 16384 lines, so short lines do not each pay
        // for a call.
        if ((n & 0x3fff) == 0 && !go_on(progress, 0, percent_of(reader.bytes_read(), in.size()))) return stopped_result();
    }
    if (reader.failed) return failed(in.read_message());
    // The last chance to stop, placed before commit() because after it the outputs have their
    // final names.
    if (!go_on(progress, 100, 100)) return stopped_result();
    UtilityResult r;
    if (!out.commit(r.written)) return failed(out.message);
    r.ok = true;
    return r;
}

// Joins the files in the order given, by byte ranges and not line by line. Only the title and the
// last byte of a file are looked at, to know where copying starts and whether a line end must be
// added.
UtilityResult merge_text_tables(const std::vector<std::string>& inputs, bool omit_titles, const std::string& output,
                                const UtilityProgress& progress) {
    if (inputs.size() < 2) return failed("Please select 2 or more files to merge, and try again");
    std::int64_t total = 0;
    // A first pass opens all the inputs and closes them again. It finds an unreadable file before
    // an output is created and gives the total for the percentages.
    for (const std::string& p : inputs) {
        Source s(p);
        if (!s.ok()) return failed(s.open_message());
        total += s.size();
    }
    Outputs out;
    const int fd = out.create(output);
    if (fd < 0) return failed(out.message);
    std::vector<char> buf(kBuffer);
    std::int64_t before = 0;
    std::string message;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        Source in(inputs[i]);
        if (!in.ok()) return failed(in.open_message());
        // The title line: its line end is the file's own, and it is the part left out of every
        // file but the first when titles are omitted.
        std::int64_t title_end = 0;
        // Used unless a newline preceded by a carriage return is found at the end of the title.
        std::string end = "\n";
        // Searches in blocks of 64 KiB, which the larger buffer can hold. A file with no newline
        // at all is one long title: title_end reaches its size, and with titles omitted it adds
        // nothing to the output.
        while (title_end < in.size()) {
            const std::size_t chunk = static_cast<std::size_t>(std::min<std::int64_t>(in.size() - title_end, 1 << 16));
            if (!in.read_at(buf.data(), chunk, title_end)) return failed(in.read_message());
            const void* nl = std::memchr(buf.data(), '\n', chunk);
            if (nl == nullptr) {
                title_end += static_cast<std::int64_t>(chunk);
                continue;
            }
            const auto at = static_cast<std::size_t>(static_cast<const char*>(nl) - buf.data());
            // For "a,b\r\n" the newline is at 4 and the carriage return before it at 3, so the
            // file counts as CRLF. If the newline is the first byte of a block, the byte before it
            // is in the previous block and is read again; this overwrites buf[0], which is no
            // longer needed.
            if ((at > 0 && buf[at - 1] == '\r') ||
                (at == 0 && title_end > 0 && in.read_at(buf.data(), 1, title_end - 1) && buf[0] == '\r'))
                end = "\r\n";
            title_end += static_cast<std::int64_t>(at) + 1;
            break;
        }
        const std::int64_t from = omit_titles && i > 0 ? title_end : 0;
        const std::int64_t n = in.size() - from;
        std::int64_t done = 0;
        const auto step = [&](std::int64_t k) {
            done += k;
            return go_on(progress, percent_of(done, n), percent_of(before + from + done, total));
        };
        // Every line passes unchanged with its own line end.
        if (!copy_range(in, from, n, out, fd, buf, step, message)) {
            if (message.empty()) return stopped_result();
            return failed(message);
        }
        if (n > 0) {
            char last = 0;
            if (!in.read_at(&last, 1, in.size() - 1)) return failed(in.read_message());
            // Without this the first line of the next file would run on from the last line of this
            // one. The end added matches the file's own style, and the last file gets one too.
            if (last != '\n' && !out.write(fd, end)) return failed(out.message);
        }
        // Adds the whole size, including a title left out, so the overall figure still reaches 100
        // after the last file.
        before += in.size();
        if (!go_on(progress, 100, percent_of(before, total))) return stopped_result();
    }
    UtilityResult r;
    if (!out.commit(r.written)) return failed(out.message);
    r.ok = true;
    return r;
}

std::string converted_table_path(const std::string& input, SeparatorChange change) {
    // Replaces the last three characters whatever they are and keeps the dot: "data.csv" becomes
    // "data.txt" for CommaToTab. A name of fewer than three characters gives only the new
    // extension.
    const std::string stem = input.size() >= 3 ? input.substr(0, input.size() - 3) : std::string();
    return stem + (change == SeparatorChange::CommaToTab ? "txt" : "csv");
}

UtilityResult convert_separators(const std::string& input, const std::string& output, SeparatorChange change,
                                 const UtilityProgress& progress) {
    Source in(input);
    if (!in.ok()) return failed(in.open_message());
    // Tab to comma is the default; the two tests below replace the pair for the other changes.
    char from = '\t', to = ',';
    if (change == SeparatorChange::CommaToTab) from = ',', to = '\t';
    if (change == SeparatorChange::SemicolonToComma) from = ';', to = ',';
    Outputs out;
    const int fd = out.create(output);
    if (fd < 0) return failed(out.message);
    std::vector<char> buf(kBuffer);
    std::int64_t done = 0;
    for (;;) {
        const ssize_t r = in.read_some(buf.data(), buf.size());
        if (r < 0) return failed(in.read_message());
        if (r == 0) break;
        // Limited to the r bytes just read, since the rest of the buffer may hold data of an
        // earlier read. One byte replaces one byte, so the size is unchanged and a buffer boundary
        // cannot split a match.
        std::replace(buf.begin(), buf.begin() + r, from, to);
        if (!out.write(fd, buf.data(), static_cast<std::size_t>(r))) return failed(out.message);
        done += r;
        if (!go_on(progress, percent_of(done, in.size()), percent_of(done, in.size()))) return stopped_result();
    }
    UtilityResult r;
    if (!out.commit(r.written)) return failed(out.message);
    r.ok = true;
    return r;
}

// ---- Converted data files ----------------------------------------------------------------------

RawMergeList list_raw_merge_files(const std::vector<std::string>& paths) {
    RawMergeList list;
    if (paths.size() > raw_merge_max_files) {
        list.message = "Please select at most " + std::to_string(raw_merge_max_files) + " files to merge (" +
                       std::to_string(paths.size()) + " were selected).";
        return list;
    }
    for (const std::string& p : paths) {
        RawFileHeader h;
        std::uint64_t body = 0;
        std::string error;
        // An unreadable file does not end the listing; it goes to `skipped` with its reason and
        // the others are still examined.
        if (!read_raw_header(p, h, body, error)) {
            list.skipped.push_back(error);
            continue;
        }
        const char l = h.letter;
        const bool known = l == 'S' || l == 'U' || l == 'M' || l == 'V';
        if (!known) {
            list.skipped.push_back(p + ": converted data files of kind \"" + std::string(1, l) + "\" cannot be merged");
            continue;
        }
        // The first usable file sets the kind, so the order matters. After "S", "U" or "M" only
        // the same letter is accepted; after "V" both "V" and "S" are. A "V" after an "S" is
        // therefore a clash, and the listing ends with the files accepted so far.
        if (list.kind == 0) {
            list.kind = l;
        } else if (!(list.kind == 'V' && (l == 'S' || l == 'V')) && !(list.kind == l && l != 'V')) {
            list.clash = true;
            break;
        }
        if (l == 'V' && h.source_name.size() > raw_merge_max_source_name) {
            list.message = "The source name held by " + p + " is longer than " + std::to_string(raw_merge_max_source_name) +
                           " characters: the files cannot be merged.";
            list.paths.clear();
            return list;
        }
        // The four lists run in parallel, one entry per accepted file, so they must be extended
        // together. Files other than "V" get an empty source name to keep the positions equal.
        list.paths.push_back(p);
        list.samples.push_back(h.count);
        list.bookmarks.push_back(static_cast<std::int32_t>(h.bookmarks.size()));
        list.source_names.push_back(l == 'V' ? h.source_name : std::string());
    }
    // This limit can only be tested after the loop, when the kind and the number of accepted files
    // are known. It counts the "S" files in a "V" list as well.
    if (list.kind == 'V' && list.paths.size() > raw_merge_max_named_files) {
        list.message = "Please select at most " + std::to_string(raw_merge_max_named_files) +
                       " named converted files to merge (" + std::to_string(list.paths.size()) + " were selected).";
        list.paths.clear();
        list.samples.clear();
        list.bookmarks.clear();
        list.source_names.clear();
    }
    return list;
}

// Entry k - 1 names the file that merges inputs 0 to k, which is how merge_raw_files looks it up.
// For "run1.raw" and two more files the names are "run1_merged_1.raw" and "full_merged.raw"; for
// just two files there is only "run1_merged_1.raw".
std::vector<std::string> raw_merge_outputs(const std::vector<std::string>& paths, const std::string& folder) {
    std::vector<std::string> names;
    if (paths.size() < 2) return names;
    std::string base = std::filesystem::path(paths[0]).filename().string();
    // Drops the last four characters, taken to be a dot and a three-letter extension, without
    // checking them.
    base = base.size() >= 4 ? base.substr(0, base.size() - 4) : std::string();
    const std::filesystem::path dir(folder);
    for (std::size_t k = 1; k < paths.size(); ++k) {
        const bool last = k + 1 == paths.size() && paths.size() > 2;
        names.push_back((dir / (last ? std::string("full_merged.raw") : base + "_merged_" + std::to_string(k) + ".raw")).string());
    }
    return names;
}

namespace {

bool named(char l) { return l == 'V' || l == 'W'; }

// The sources of a file as a merged "W" file lists them.
std::vector<RawSource> sources_of(const RawFileHeader& h) {
    // A "W" file already carries a list, so its entries are passed on one by one and repeated
    // merging gives a flat list. A "V" file becomes one entry with its own sample count; other
    // kinds have no names to give.
    if (h.letter == 'W') return h.sources;
    if (h.letter == 'V') return {RawSource{h.source_name, h.count}};
    return {};
}

// The header of A merged with B (in that order). False with `error` when they cannot be merged.
bool merge_headers(const RawFileHeader& a, const RawFileHeader& b, const std::string& b_path, RawFileHeader& merged,
                   std::string& error) {
    const char la = a.letter, lb = b.letter;
    const bool a_bm = la == 'M', b_bm = lb == 'M';
    if (a_bm != b_bm) {
        error = "only pure RAW files, OR pure bookmark-RAW files can be merged, not combinations of the two (" + b_path + ")";
        return false;
    }
    // Equal letters go together, and so do "V", "W" and "S" in any mix. "U" merges only with "U".
    const bool same_family = (la == lb) || (named(la) && named(lb)) || (named(la) && lb == 'S') || (la == 'S' && named(lb));
    if (!same_family) {
        error = b_path + ": a converted file of kind \"" + std::string(1, lb) + "\" cannot be merged with one of kind \"" +
                std::string(1, la) + "\"";
        return false;
    }
    // Added in 64 bits because the sum of two 32-bit counts can overflow: 2000000000 + 200000000
    // is refused here, not wrapped to a negative count.
    const std::int64_t sum = std::int64_t{a.count} + b.count;
    if (sum > std::numeric_limits<std::int32_t>::max()) {
        error = "the merged file would hold more samples than a converted data file can count (" + std::to_string(sum) + ")";
        return false;
    }
    // The result keeps only what both sides have. Two named files give "W", but a named file with
    // an "S" gives a plain "S", and the source names are dropped.
    char letter = 'S';
    if (a_bm) letter = 'M';
    else if (la == 'U' && lb == 'U') letter = 'U';
    else if (named(la) && named(lb)) letter = 'W';
    const auto a_channels = raw_body_channels(la), b_channels = raw_body_channels(lb);
    // channel_stretches looks these channels up in each input without testing that they are there,
    // so every channel of the result must be found on both sides.
    for (int ch : raw_body_channels(letter)) {
        if (std::find(a_channels.begin(), a_channels.end(), ch) == a_channels.end() ||
            std::find(b_channels.begin(), b_channels.end(), ch) == b_channels.end()) {
            error = b_path + ": the files do not hold the same channels";
            return false;
        }
    }
    RawFileHeader h;
    h.letter = letter;
    h.count = static_cast<std::int32_t>(sum);
    if (letter == 'W') {
        h.sources = sources_of(a);
        for (RawSource& s : sources_of(b)) h.sources.push_back(std::move(s));
        for (const RawSource& s : h.sources) {
            if (s.name.size() > raw_merge_max_source_name) {
                error = "the source name \"" + s.name + "\" is longer than " + std::to_string(raw_merge_max_source_name) +
                        " characters";
                return false;
            }
        }
    }
    if (letter == 'M') {
        // Category names and colours come from A alone. The bookmarks of B follow those of A, the
        // same order in which write_merged lays down their values.
        h.category_names = a.category_names;
        h.category_colours = a.category_colours;
        h.bookmarks = a.bookmarks;
        h.bookmarks.insert(h.bookmarks.end(), b.bookmarks.begin(), b.bookmarks.end());
    }
    // Built in a local header and moved out at the end, so `merged` is untouched when the merge is
    // refused.
    merged = std::move(h);
    return true;
}

// One input of a merge: its header (for "M" and "F" with every bookmark's n) and where its body
// begins. Its values are never read into memory: the body passes from file to file a block at a
// time (the values are stored the same way in and out, so their bytes are copied unchanged).
struct RawInput {
    std::string path;
    RawFileHeader header;
    std::uint64_t body = 0;
};

// Where channel `ch` of `in` lies in its file: one stretch of bytes for a plain body, one per
// bookmark for a bookmark body.
struct Stretch {
    std::int64_t offset = 0, bytes = 0;
};
// A plain body holds the channels one after another: with 1000 samples, the channel at index 2
// starts 8000 bytes into the body and takes 4000. The position comes from the input's own letter,
// since the merged file may have other channels.
std::vector<Stretch> channel_stretches(const RawInput& in, int ch) {
    const auto channels = raw_body_channels(in.header.letter);
    const std::int64_t index = std::find(channels.begin(), channels.end(), ch) - channels.begin();
    const std::int64_t per_value = 4, width = static_cast<std::int64_t>(channels.size());
    std::vector<Stretch> v;
    const auto body = static_cast<std::int64_t>(in.body);
    if (in.header.letter != 'M' && in.header.letter != 'F') {
        v.push_back({body + per_value * index * in.header.count, per_value * in.header.count});
        return v;
    }
    std::int64_t at = body;
    // Each bookmark is a 4-byte n followed by its channels in turn. With 2 channels and bookmarks
    // of 10 and 5 samples, the channel at index 1 lies at body + 44 for 40 bytes and at body + 108
    // for 20 bytes, because the first bookmark takes 4 + 80 bytes.
    for (const RawBookmark& bm : in.header.bookmarks) {
        v.push_back({at + 4 + per_value * index * bm.samples, per_value * bm.samples});
        at += 4 + per_value * width * bm.samples;
    }
    return v;
}

bool read_input(const std::string& path, RawInput& in, std::string& error) {
    in.path = path;
    return read_raw_header(path, in.header, in.body, error);
}

// The merged file of `inputs` (merged in order) with header `h` written to the output `fd`:
// the head, then for a bookmark file every input's bookmarks in order (n, then its channels'
// values), else for every channel every input's values of that channel. `step` receives the bytes
// copied and may stop the run (false with `message` empty).
bool write_merged(const std::vector<RawInput*>& inputs, const RawFileHeader& h, Outputs& out, int fd,
                  std::vector<char>& buf, const std::function<bool(std::int64_t)>& step, std::string& message) {
    const std::vector<char> head = raw_file_head(h);
    if (!out.write(fd, head.data(), head.size())) {
        message = out.message;
        return false;
    }
    const auto channels = raw_body_channels(h.letter);
    // The inputs are opened anew for this output and stay open until the function returns, since a
    // plain merge goes back to each of them for every channel.
    std::vector<std::unique_ptr<Source>> sources;
    for (const RawInput* in : inputs) {
        sources.push_back(std::make_unique<Source>(in->path));
        if (!sources.back()->ok()) {
            message = sources.back()->open_message();
            return false;
        }
    }
    auto copy = [&](std::size_t i, const Stretch& s) {
        return copy_range(*sources[i], s.offset, s.bytes, out, fd, buf, step, message);
    };
    if (h.letter == 'M' || h.letter == 'F') {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            // Indexed by channel, then by bookmark, so the loop below can pick the k-th stretch of
            // each channel without working out the offsets again.
            std::vector<std::vector<Stretch>> by_channel;
            for (int ch : channels) by_channel.push_back(channel_stretches(*inputs[i], ch));
            for (std::size_t k = 0; k < inputs[i]->header.bookmarks.size(); ++k) {
                const std::int32_t n = inputs[i]->header.bookmarks[k].samples;
                // The count is written low byte first whatever the byte order of the machine: 300
                // becomes 2C 01 00 00.
                const char le[4] = {static_cast<char>(n & 0xff), static_cast<char>((n >> 8) & 0xff),
                                    static_cast<char>((n >> 16) & 0xff), static_cast<char>((n >> 24) & 0xff)};
                if (!out.write(fd, le, 4)) {
                    message = out.message;
                    return false;
                }
                for (const std::vector<Stretch>& c : by_channel)
                    if (!copy(i, c[k])) return false;
            }
        }
        return true;
    }
    // The channel loop must be the outer one: channel_stretches expects a channel of the merged
    // file to be one unbroken run, made of all the inputs' values in order.
    for (int ch : channels)
        for (std::size_t i = 0; i < inputs.size(); ++i)
            for (const Stretch& s : channel_stretches(*inputs[i], ch))
                if (!copy(i, s)) return false;
    return true;
}

// Bytes a merged file of `h` holds in its body.
std::int64_t body_bytes(const RawFileHeader& h) {
    const std::int64_t values = std::int64_t{h.count} * static_cast<std::int64_t>(raw_body_channels(h.letter).size());
    const bool bm = h.letter == 'M' || h.letter == 'F';
    return 4 * values + (bm ? 4 * static_cast<std::int64_t>(h.bookmarks.size()) : 0);
}

}  // namespace

// Makes the running merges 0..1, 0..2 and so on, of which `write` selects some; an empty `write`
// means all of them, otherwise it needs an entry for each name. Each output is copied from the
// original inputs, not from the output before it, so a step can be left out without affecting
// later ones.
UtilityResult merge_raw_files(const std::vector<std::string>& paths, const std::string& folder,
                              const std::vector<bool>& write, const UtilityProgress& progress) {
    if (paths.size() < 2) return failed("Please select 2 or more files to merge, and try again");
    const std::vector<std::string> names = raw_merge_outputs(paths, folder);
    // Every header first, so a file that cannot be merged is refused before anything is written.
    std::vector<RawInput> inputs(paths.size());
    std::vector<RawFileHeader> steps(paths.size());  // steps[k]: the header of inputs 0..k merged
    std::string error;
    for (std::size_t k = 0; k < paths.size(); ++k) {
        if (!read_input(paths[k], inputs[k], error)) return failed("Unable to open file " + error);
        if (k == 0) steps[0] = inputs[0].header;
        else if (!merge_headers(steps[k - 1], inputs[k].header, paths[k], steps[k], error))
            return failed("The files cannot be merged: " + error);
    }
    // Progress counts the bytes of every step that is written.
    std::int64_t total = 0, done = 0;
    for (std::size_t k = 1; k < paths.size(); ++k)
        if (write.empty() || write[k - 1]) total += body_bytes(steps[k]);
    std::vector<char> buf(kBuffer);
    Outputs out;
    std::vector<RawInput*> merged{&inputs[0]};
    for (std::size_t k = 1; k < paths.size(); ++k) {
        // Must come before the test below: an input belongs to all later outputs even when its own
        // step is not written.
        merged.push_back(&inputs[k]);
        if (!write.empty() && !write[k - 1]) continue;
        const std::string& name = names[k - 1];
        const int fd = out.create(name);
        if (fd < 0) return failed(out.message);
        const std::int64_t step_total = body_bytes(steps[k]);
        std::int64_t step_done = 0;
        const auto step = [&](std::int64_t n) {
            done += n;
            step_done += n;
            return go_on(progress, percent_of(step_done, step_total), percent_of(done, total));
        };
        std::string message;
        // An empty message tells a stop from an error, which is why `message` is a fresh string
        // for each output.
        if (!write_merged(merged, steps[k], out, fd, buf, step, message))
            return message.empty() ? stopped_result() : failed(message);
    }
    if (!go_on(progress, 100, 100)) return stopped_result();
    UtilityResult r;
    if (!out.commit(r.written)) return failed(out.message);
    r.ok = true;
    return r;
}

// The same checks and copying as one step of merge_raw_files, with the output path given by the
// caller. There is only one output, so both progress figures are the same.
UtilityResult merge_raw_pair(const std::string& a, const std::string& b, const std::string& output,
                             const UtilityProgress& progress) {
    RawInput ia, ib;
    RawFileHeader h;
    std::string error;
    // The || ends at the first file that fails, so `error` describes that file and is not
    // overwritten by the second.
    if (!read_input(a, ia, error) || !read_input(b, ib, error)) return failed("Unable to open file " + error);
    if (!merge_headers(ia.header, ib.header, b, h, error)) return failed("The files cannot be merged: " + error);
    Outputs out;
    const int fd = out.create(output);
    if (fd < 0) return failed(out.message);
    std::vector<char> buf(kBuffer);
    const std::int64_t total = body_bytes(h);
    std::int64_t done = 0;
    const auto step = [&](std::int64_t n) {
        done += n;
        const int pc = percent_of(done, total);
        return go_on(progress, pc, pc);
    };
    std::string message;
    if (!write_merged({&ia, &ib}, h, out, fd, buf, step, message))
        return message.empty() ? stopped_result() : failed(message);
    // Brings the figures to 100, and is the last point at which the caller can stop before the
    // output gets its final name.
    if (!go_on(progress, 100, 100)) return stopped_result();
    UtilityResult r;
    if (!out.commit(r.written)) return failed(out.message);
    r.ok = true;
    return r;
}

}  // namespace vekt
