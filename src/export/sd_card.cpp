// The card tools on a SectorReader. Sectors are read in blocks of 2048 (1 MB) and written through
// a 1 MB buffer; every position is a 64-bit sector number.
#include "export/sd_card.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "export/utility_outputs.h"

namespace vekt {

// Given when the scan finds no header and every sector it asked for could be read. The extract
// functions return it too when handed a header search that did not succeed.
const char* const card_no_header_message =
    "No data found. Please check the file size of the text file. If it is larger than 1kB, then just click the Select "
    "data file button and load it that way. Otherwise, please preserve the card and pass back for analysis. This "
    "extract data button is for the newer version of the firmware whereby the text file remains small and the QM "
    "writes the data directly into the card";
// Chosen when bytes 10 and 11 of the first data sector are both zero, which the extract functions
// take as a recording that was never begun.
const char* const card_no_data_message =
    "There is no data present on this card. Please check that there is a green light indicating data collection in "
    "progress. The device may have been in sleep mode at startup";
const char* const card_done_message = "Data extracted; file created in your chosen folder";

namespace {

constexpr std::int64_t kSector = volume_sector_bytes;
constexpr std::int64_t kBlock = 2048;  // sectors per read
// The loops test their count modulo this, so a cancel takes effect at the next multiple of 2048
// sectors, not at once.
constexpr std::int64_t kReport = 2048;  // sectors between progress reports

using Sector = const unsigned char*;

// Unreadable sectors a run passes over before it gives the card up (1 MB of them).
constexpr std::size_t kMostUnreadable = 2048;

// The card read forward from a sector, a block at a time. A block that cannot be read whole is
// read again one sector at a time, as far as it is asked for: the sectors that read are given as
// usual and those that do not are passed over and listed, so one damaged sector costs only itself.
class SectorStream {
public:
    // Holds a reference, so the card must outlive the stream. Nothing is read until the first
    // `next`, and `position` is -1 until then.
    SectorStream(SectorReader& card, std::int64_t first) : card_(card), next_(first), buf_(kBlock * kSector) {}

    // The next readable sector, or null at the end of the card (or, after more than
    // kMostUnreadable unreadable sectors, `failed`).
    Sector next() {
        // Each turn either hands out a buffered sector or refills the buffer. If the block at 6000
        // fails, `next_` stays at 6000 and `singles_` becomes 2048, so sectors 6000 to 8047 are
        // read one by one on demand and block reads resume at 8048.
        for (;;) {
            if (at_ < have_) {
                // The position is recorded before `at_` moves on, so it belongs to the sector
                // being returned. The pointer leads into `buf_` and a later `next` may refill
                // that, so a caller must use or copy the sector before asking for another.
                position_ = base_ + at_;
                return reinterpret_cast<Sector>(buf_.data() + (at_++) * kSector);
            }
            // Tested after the buffer, and a refill that trips the limit leaves `have_` at 0, so
            // the stream ends here instead of trying further sectors.
            if (failed_) return nullptr;
            at_ = have_ = 0;
            if (singles_ > 0) {
                --singles_;
                base_ = next_++;
                const std::int64_t got = card_.read(base_, 1, buf_.data());
                if (got == 0) return nullptr;
                // On a failed read `have_` stays 0, so the loop goes round again and tries the
                // following sector without returning anything for this one.
                if (got == 1) have_ = 1;
                else unreadable(base_);
                continue;
            }
            const std::int64_t got = card_.read(next_, kBlock, buf_.data());
            // `next_` is deliberately left alone: the whole block is gone through again, because
            // the failed read does not tell which of its sectors is damaged.
            if (got < 0) {
                singles_ = kBlock;
                continue;
            }
            if (got == 0) return nullptr;
            base_ = next_;
            // A read may give fewer sectors than asked, as near the end of the card. Moving on by
            // `got` and not by `kBlock` keeps the next read joined to this one.
            have_ = got;
            next_ += got;
        }
    }
    // Sector number of the sector `next` gave last.
    std::int64_t position() const { return position_; }
    // `next` returns null both at the end of the card and when the stream gives up. Callers must
    // look here after a null before they report that the card has ended.
    bool failed() const { return failed_; }
    // The sectors passed over so far, in order, and the system's words for the last failure.
    const std::vector<std::int64_t>& unreadable() const { return bad_; }
    const std::string& error() const { return reason_; }

private:
    void unreadable(std::int64_t s) {
        bad_.push_back(s);
        reason_ = card_.read_error();
        // The comparison is strict: 2048 unreadable sectors are tolerated and the 2049th ends the
        // stream.
        if (bad_.size() > kMostUnreadable) failed_ = true;
    }

    // `base_` is the sector number of the first sector in `buf_`, `have_` the number of sectors
    // held there and `at_` the index of the one to give next. `singles_` counts the one-sector
    // reads still due after a failed block.
    SectorReader& card_;
    std::int64_t next_, base_ = 0, position_ = -1;
    std::int64_t have_ = 0, at_ = 0, singles_ = 0;
    bool failed_ = false;
    std::vector<std::int64_t> bad_;
    std::string reason_;
    std::vector<char> buf_;
};

// "7012, 7020-7023": sector numbers in order, runs joined.
std::string sector_list(const std::vector<std::int64_t>& v) {
    std::string s;
    for (std::size_t i = 0; i < v.size();) {
        // `j` runs to the last sector of an unbroken run starting at `i`. For 7012, 7020, 7021,
        // 7022, 7023 the second turn has `i` at 1 and `j` reaching 4, which gives "7020-7023". The
        // list must be ascending, as the stream and the dump build it.
        std::size_t j = i;
        while (j + 1 < v.size() && v[j + 1] == v[j] + 1) ++j;
        s += (s.empty() ? "" : ", ") + std::to_string(v[i]) + (j > i ? "-" + std::to_string(v[j]) : std::string());
        i = j + 1;
    }
    return s;
}

// The words a run ends with about the sectors it could not read (empty when there were none).
std::string unreadable_note(const std::vector<std::int64_t>& bad, const std::string& reason, const char* what,
                            const char* of = "the card") {
    // An empty list gives empty text, which `add_note` ignores, so callers can pass the result on
    // without testing it. Singular or plural goes by the number of sectors, not of runs.
    if (bad.empty()) return {};
    return std::string(bad.size() == 1 ? "Sector " : "Sectors ") + sector_list(bad) + " of " + of + " could not be read (" +
           reason + "): " + what;
}

void add_note(std::string& note, const std::string& more) {
    if (!more.empty()) note += (note.empty() ? "" : " ") + more;
}

// An output written through a 1 MB buffer. Sectors of an image file that pass unchanged may be
// handed over by their position instead (`put_sector`): runs of them are copied by the kernel
// from the image into the output, with plain reads and writes where the file systems cannot.
class Writer {
public:
    // The descriptor belongs to `out`, not to the writer. There is no flush on destruction, so
    // `flush` must be called before the writer goes out of scope or the outputs are committed, or
    // the tail of the file is lost.
    Writer(UtilityOutputs& out, int fd) : out_(out), fd_(fd), buf_(kBlock * kSector) {}
    // False once any write has failed (the output's message says why).
    bool put(const void* p, std::size_t n) {
        // Bytes and a pending run of image sectors are never held at the same time. The run goes
        // out first here, because it came before these bytes in the file.
        if (run_count_ > 0 && !flush_run()) return false;
        if (used_ + n > buf_.size() && !flush()) return false;
        // Data larger than the whole buffer bypasses it. The line above has already emptied the
        // buffer in that case, so the order in the file holds.
        if (n > buf_.size()) return ok_ = out_.write(fd_, static_cast<const char*>(p), n);
        std::memcpy(buf_.data() + used_, p, n);
        used_ += n;
        // A failure sticks in `ok_`: later puts and flushes return false too. That is why callers
        // can leave the result of the first header writes unchecked.
        return ok_;
    }
    // Sector `s`, read from sector `at` of `card`, written unchanged.
    bool put_sector(SectorReader& card, std::int64_t at, Sector s) {
        const int image = card.image_descriptor();
        // A negative descriptor means the card offers no image to copy from, and `kernel_copy_` is
        // off once the kernel has refused. Both cases take the buffered path with the bytes
        // already read.
        if (image < 0 || !kernel_copy_) return put(s, kSector);
        // A run can grow only with the next sector of the same image. With sectors 100 to 102
        // pending, 103 joins them, but 104 after an unreadable 103 first sends the run out and
        // then starts another. The limit of 32768 sectors bounds the work of a single flush.
        if (run_count_ > 0 && (run_image_ != image || run_first_ + run_count_ != at || run_count_ >= kRunLimit) &&
            !flush_run())
            return false;
        if (run_count_ == 0) {
            // Bytes put earlier, such as the header sectors, must reach the file before the run
            // does. This also leaves `buf_` free for the plain copy in `flush_run`.
            if (!flush()) return false;
            run_image_ = image;
            run_first_ = at;
        }
        // Nothing is copied yet. An error in writing this sector shows in a later `put`,
        // `put_sector` or `flush`, so a true result here does not mean the sector is in the file.
        ++run_count_;
        return ok_;
    }
    bool flush() {
        // After an earlier failure the buffered bytes are dropped, not written, so nothing is
        // appended behind a gap.
        if (ok_ && used_ > 0) ok_ = out_.write(fd_, buf_.data(), used_);
        used_ = 0;
        return flush_run();
    }

private:
    static constexpr std::int64_t kRunLimit = 16 * kBlock;  // sectors copied at once (16 MB)

    bool flush_run() {
        if (!ok_ || run_count_ == 0) {
            run_count_ = 0;
            return ok_;
        }
        // The offset and the remainder are in bytes from here on, while the run was kept in
        // sectors.
        loff_t from = static_cast<loff_t>(run_first_ * kSector);
        std::int64_t left = run_count_ * kSector;
        run_count_ = 0;
        while (kernel_copy_ && left > 0) {
            // The kernel advances `from` by what it copied and, with a null output offset, writes
            // at the descriptor's own position and moves that on. It may copy less than asked,
            // hence the loop.
            const ssize_t c = ::copy_file_range(run_image_, &from, fd_, nullptr, static_cast<std::size_t>(left), 0);
            if (c < 0 && errno == EINTR) continue;
            // An error or a copy of nothing turns kernel copying off for the rest of this writer's
            // life. `from` and `left` already reflect what was copied, so the plain loop carries
            // on at exactly that byte.
            if (c <= 0) {
                kernel_copy_ = false;
                break;
            }
            left -= c;
        }
        // What the kernel did not copy goes the plain way.
        while (left > 0) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buf_.size())));
            std::size_t got = 0;
            while (got < n) {
                // `pread` leaves the image's own file position alone and may return less than
                // asked, so the chunk is filled piece by piece before it is written.
                const ssize_t r = ::pread(run_image_, buf_.data() + got, n - got, static_cast<off_t>(from) + static_cast<off_t>(got));
                if (r < 0 && errno == EINTR) continue;
                // An end of file counts as a failure here as well, since these sectors were read
                // once before. The message goes into `out_`, where callers look after any failed
                // write.
                if (r <= 0) {
                    out_.message = "Unable to read the card again at byte " + std::to_string(from + static_cast<loff_t>(got)) + ".";
                    return ok_ = false;
                }
                got += static_cast<std::size_t>(r);
            }
            if (!(ok_ = out_.write(fd_, buf_.data(), n))) return false;
            from += static_cast<loff_t>(n);
            left -= static_cast<std::int64_t>(n);
        }
        return ok_;
    }

    UtilityOutputs& out_;
    int fd_;
    std::vector<char> buf_;
    std::size_t used_ = 0;
    bool ok_ = true;
    bool kernel_copy_ = true;
    int run_image_ = -1;
    std::int64_t run_first_ = 0, run_count_ = 0;
};

// False covers both a read error and the end of the card. Callers that need to tell them apart ask
// the card afterwards.
bool read_one(SectorReader& card, std::int64_t s, unsigned char* to) {
    return card.read(s, 1, reinterpret_cast<char*>(to)) == 1;
}

// Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not run
// into a sign bit. The bytes 00 08 00 00 give 2048.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}
unsigned le16(const unsigned char* p) { return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8; }

// Changes ASCII letters only and does not depend on the locale, so raw sector bytes above 0x7F
// pass through unchanged.
char upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c); }

// Bytes 10 and 11 act as a recording's marker: the functions below compare each sector with the
// marker of the first data sector to decide whether it still belongs.
bool carries(Sector s, unsigned char m10, unsigned char m11) { return s[10] == m10 && s[11] == m11; }

// A total of zero or less counts as finished, which also avoids the division. The clamp matters
// because positions can lie outside the range a caller measures against.
int percent(std::int64_t done, std::int64_t total) {
    if (total <= 0) return 100;
    return static_cast<int>(std::clamp<std::int64_t>(done * 100 / total, 0, 100));
}

// An empty callback means carry on. Otherwise false from the callback asks the run to stop.
bool go_on(const CardProgress& p, std::int64_t sectors, int pc) { return !p || p(sectors, pc); }

// Builds a fresh result, so counts and console lines gathered before the failure are not passed on
// unless the caller adds them again.
template <typename R>
R failed(std::string message) {
    R r;
    r.message = std::move(message);
    return r;
}

template <typename R>
R stopped() {
    R r;
    r.stopped = true;
    r.message = "Stopped: no file was written.";
    return r;
}

// A card given up on: too many of its sectors could not be read.
std::string read_failure(const SectorStream& in) {
    // Takes the last entry of the unreadable list, so it may be called only once `failed` is true,
    // when the list cannot be empty.
    return "Unable to read the SD card: " + std::to_string(in.unreadable().size()) + " sectors could not be read (" +
           in.error() + "), the last at sector " + std::to_string(in.unreadable().back()) + ": no file was written.";
}

std::string ended_note(std::int64_t last, std::int64_t read) {
    return "The card ends at sector " + std::to_string(last) + ", before the end of the recording: " + std::to_string(read) +
           " sectors were read.";
}

}  // namespace

// Case does not matter. `find_card_header` calls this a second time with `orv_too` false to learn
// which of the two signatures matched.
bool card_header_signature(const unsigned char* s, bool orv_too) {
    if (upper(s[0]) == 'K' && upper(s[1]) == 'R' && upper(s[2]) == 'U' && upper(s[3]) == 'V') return true;
    return orv_too && card_orv_signature(s);
}

bool card_orv_signature(const unsigned char* s) { return upper(s[0]) == 'O' && upper(s[1]) == 'R' && upper(s[2]) == 'V'; }

CardDataArea locate_card_data_area(SectorReader& card) {
    CardDataArea a;
    unsigned char s0[kSector];
    // This is the one failure that leaves `ok` unset. A card without sectors gets its own words,
    // because there is no read error to quote.
    if (!read_one(card, 0, s0)) {
        a.message = card.sector_count() == 0 ? "The card holds no sectors: nothing can be read from it."
                                             : "Unable to read the first sector of the card (" + card.read_error() + ").";
        return a;
    }
    // Room for two hex digits and the terminator.
    char hex[4];
    for (int i = 0; i < 30; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", s0[i]);
        a.first_bytes_hex += (i ? " " : "") + std::string(hex);
    }
    // A first byte of 0xEB means sector 0 is itself the boot sector and the area starts at 0.
    // Otherwise the start is the little-endian 32-bit number at byte 454.
    a.partitioned = s0[0] != 0xEB;
    a.partition_start = a.partitioned ? le32(s0 + 454) : 0;
    a.scan_start = a.partition_start;
    unsigned char boot[kSector];
    // The scan starts past the areas the boot sector describes: with a partition start of 8192, 6
    // at byte 14, 2 at byte 16 and 245 at byte 22 it is 8192 + 6 + 2 * 245 = 8688. If the boot
    // sector cannot be read, the scan starts at the partition itself, which costs time but misses
    // nothing.
    if (read_one(card, a.partition_start, boot))
        a.scan_start = a.partition_start + le16(boot + 14) + static_cast<std::int64_t>(boot[16]) * le16(boot + 22);
    a.ok = true;
    return a;
}

CardHeader find_card_header(SectorReader& card, bool orv_too, bool need_first_data, const CardProgress& progress) {
    CardHeader h;
    h.area = locate_card_data_area(card);
    if (!h.area.ok) {
        h.message = h.area.message;
        return h;
    }
    h.console.push_back(h.area.first_bytes_hex);
    SectorStream in(card, h.area.scan_start);
    // Sectors that cannot be read are passed over: a damaged sector in the free space before the
    // header must not hide the recording behind it.
    auto passed_over = [&h](const SectorStream& s) {
        const std::string words = unreadable_note(s.unreadable(), s.error(), "passed over.");
        if (!words.empty()) h.console.push_back(words);
    };
    // `k` counts the sectors received, while the position test inside also counts those passed
    // over. Unreadable sectors therefore do not stretch the scan beyond `card_header_scan`.
    for (std::int64_t k = 0; k < card_header_scan; ++k) {
        const Sector s = in.next();
        if (s == nullptr || in.position() - h.area.scan_start >= card_header_scan) break;
        if (card_header_signature(s, orv_too)) {
            h.header = in.position();
            h.orv = !card_header_signature(s, false);
            h.ksa = s[5] == 'K';
            h.console.push_back(std::string(h.orv ? "ORV" : "KRUV") + " at sector " + std::to_string(h.header * kSector));
            break;
        }
        // True for `k` of 0 as well, so the caller hears from the scan, and can stop it, right
        // after the first sector.
        if (k % kReport == 0 && !go_on(progress, k, percent(k, card_header_scan))) {
            h.stopped = true;
            h.message = "Stopped: no file was written.";
            return h;
        }
    }
    // Checked before the missing header, so a card given up on is reported as unreadable and not
    // as one without a recording.
    if (in.failed()) {
        h.message = read_failure(in);
        return h;
    }
    passed_over(in);
    if (h.header < 0) {
        // Where sectors could not be read, the header may be one of them: that is no proof that
        // the card holds no recording.
        h.message = in.unreadable().empty()
                        ? std::string(card_no_header_message)
                        : "No logger header was found in the sectors of the card that could be read. " +
                              unreadable_note(in.unreadable(), in.error(), "the header may be there.");
        return h;
    }
    if (need_first_data) {
        // A second stream starts at the header itself, so the position minus the header is
        // directly the distance. With the header at 9000 and the first "TT" sector at 9003 it is
        // 3.
        SectorStream tt(card, h.header);
        for (std::int64_t n = 0; n < card_tt_scan; ++n) {
            const Sector s = tt.next();
            if (s == nullptr || tt.position() - h.header >= card_tt_scan) break;
            if (s[10] == 'T' && s[11] == 'T') {
                h.first_data_distance = tt.position() - h.header;
                break;
            }
        }
        if (tt.failed()) {
            h.message = read_failure(tt);
            return h;
        }
        passed_over(tt);
        // Below 1 counts as not found, which also rejects a header sector that carries the two
        // letters itself.
        if (h.first_data_distance < 1) {
            h.message = tt.unreadable().empty()
                            ? std::string(card_no_header_message)
                            : "The first data sector after the logger header at sector " + std::to_string(h.header) +
                                  " was not found. " +
                                  unreadable_note(tt.unreadable(), tt.error(), "it may be there.");
            return h;
        }
        h.console.push_back("Tea at" + std::to_string(h.first_data_distance));
    }
    h.ok = true;
    return h;
}

// The first piece has no number, so "run" gives "run.txt", then "run_2.txt". The `.ksa` ending
// applies to the first piece alone.
std::string card_output_path(const std::string& folder, const std::string& name, bool ksa, int piece) {
    const std::string file = piece <= 1 ? name + (ksa ? ".ksa" : ".txt") : name + "_" + std::to_string(piece) + ".txt";
    return (std::filesystem::path(folder) / file).string();
}

CardRun extract_card_recording(SectorReader& card, const CardHeader& found, const std::string& folder,
                               const std::string& name, std::int64_t limit, const CardProgress& progress) {
    if (!found.ok || found.header < 0) return failed<CardRun>(card_no_header_message);
    // A limit of zero would keep the inner loop of the piecewise copy from taking a sector, and
    // the outer loop would create files without end.
    limit = std::max<std::int64_t>(1, limit);
    const std::int64_t H = found.header, n = found.first_data_distance;
    const std::int64_t total = card.sector_count();
    unsigned char hdr[kSector];
    if (!read_one(card, H, hdr))
        return failed<CardRun>("Unable to read the header sector " + std::to_string(H) + " of the card again (" +
                               card.read_error() + "): no file was written.");
    // All files of the run belong to this object and are committed together at the end. Each early
    // return skips the commit, which is what the "no file was written" messages rest on.
    UtilityOutputs out;
    CardRun r;
    // Progress is measured from the header to the end of the card, since the length of the
    // recording is not known beforehand.
    auto report = [&](std::int64_t at) { return go_on(progress, r.sectors, percent(at - H, total - H)); };

    if (found.ksa) {
        const int fd = out.create(card_output_path(folder, name, true, 1));
        if (fd < 0) return failed<CardRun>(out.message);
        Writer w(out, fd);
        w.put(hdr, kSector);
        SectorStream in(card, H + n + 1);
        Sector last = nullptr;
        // The first two data sectors are copied without a test. The loop below then judges the
        // second of them, through `last`.
        for (int k = 0; k < 2; ++k) {
            last = in.next();
            if (last == nullptr) break;
            w.put(last, kSector);
            ++r.sectors;
        }
        // The test looks at a sector that is already in the file, so the first one that no longer
        // matches is still written and counted, and then ends the copy.
        while (last != nullptr && (last[0] == ':' || last[0] == ';') && last[7] == hdr[19]) {
            if (last[0] == ';') {
                char t[96];
                std::snprintf(t, sizeof t, "Transfer completed at --> %d/%d/%d %d:%d:%d", last[4], last[5], last[6], last[1],
                              last[2], last[3]);
                r.console.push_back(t);
            }
            // Tested before the next read, so the note appears only when the last sector written
            // still belonged to the recording. The header sector is not part of the count.
            if (r.sectors >= limit) {
                r.note = "The recording goes on past " + std::to_string(limit) + " sectors: only those were extracted.";
                break;
            }
            last = in.next();
            if (last == nullptr) break;
            if (!w.put(last, kSector)) return failed<CardRun>(out.message);
            ++r.sectors;
            if (r.sectors % kReport == 0 && !report(in.position())) return stopped<CardRun>();
        }
        if (in.failed()) return failed<CardRun>(read_failure(in));
        if (last == nullptr) r.note = ended_note(total - 1, r.sectors);
        add_note(r.note, unreadable_note(in.unreadable(), in.error(), "left out of the file."));
        if (!w.flush() || !out.commit(r.written)) return failed<CardRun>(out.message);
        r.ok = true;
        r.console.push_back("Sectors extracted " + std::to_string(r.sectors));
        return r;
    }

    // The recording's markers are those of its first data sector (of the first that can be read).
    const std::int64_t first = H + n + 2;
    SectorStream in(card, first);
    // Read before any file is created, because the markers decide whether there is anything to
    // extract. The sector is kept in `pending` so that the first piece starts with it.
    Sector pending = in.next();
    if (pending == nullptr) {
        if (in.failed()) return failed<CardRun>(read_failure(in));
        return failed<CardRun>("The card ends at sector " + std::to_string(total - 1) +
                               ", before the first data sector of the recording: no file was written.");
    }
    const unsigned char m10 = pending[10], m11 = pending[11];
    if (m10 == 0 && m11 == 0) {
        CardRun none = failed<CardRun>(card_no_data_message);
        none.console.push_back("No data no data");
        return none;
    }
    bool ended = false, end_of_card = false;
    // Pieces go on until a sector with other markers or the end of the card. With a limit of 1000,
    // a recording of 1000 matching sectors fills the first piece, and the sector that ends it goes
    // alone into a second.
    for (int piece = 1; !ended && !end_of_card; ++piece) {
        const int fd = out.create(card_output_path(folder, name, false, piece));
        if (fd < 0) return failed<CardRun>(out.message);
        Writer w(out, fd);
        // Every piece starts with the header twice and can be used by itself. These two sectors
        // are outside the limit, so a file holds up to `limit` + 2.
        w.put(hdr, kSector);
        w.put(hdr, kSector);
        for (std::int64_t in_file = 0; in_file < limit;) {
            // The held sector is handed over once and `pending` becomes null. No read happens in
            // between, so `in.position()` still names the sector in `s`, as `put_sector` requires.
            const Sector s = pending != nullptr ? std::exchange(pending, nullptr) : in.next();
            if (s == nullptr) {
                end_of_card = true;
                break;
            }
            if (!w.put_sector(card, in.position(), s)) return failed<CardRun>(out.message);
            ++in_file;
            ++r.sectors;
            // Tested after the write, so the sector that ends the recording is part of the file.
            if (!carries(s, m10, m11)) {
                ended = true;
                break;
            }
            if (r.sectors % kReport == 0 && !report(in.position())) return stopped<CardRun>();
        }
        // Needed for each piece, because the writer ends with this turn of the loop and may still
        // hold buffered bytes or a pending run.
        if (!w.flush()) return failed<CardRun>(out.message);
    }
    if (in.failed()) return failed<CardRun>(read_failure(in));
    if (end_of_card) r.note = ended_note(total - 1, r.sectors);
    add_note(r.note, unreadable_note(in.unreadable(), in.error(), "left out of the file."));
    // Reports 100 percent and is also the last chance to cancel before the files are committed.
    if (!report(total)) return stopped<CardRun>();
    if (!out.commit(r.written)) return failed<CardRun>(out.message);
    r.ok = true;
    r.console.push_back("Sectors extracted " + std::to_string(r.sectors));
    return r;
}

CardRun extract_card_emergency(SectorReader& card, const CardHeader& found, const std::string& folder,
                               const CardProgress& progress) {
    if (!found.ok || found.header < 0 || found.orv) return failed<CardRun>(card_no_header_message);
    const std::int64_t H = found.header, total = card.sector_count();
    // The two header sectors and the first data sector, whose markers the copy keeps.
    unsigned char two[3 * kSector];
    // Read in one go and without passing over damage: unlike in the normal extraction, one
    // unreadable sector among these three ends the run, since the copy cannot start without them.
    const std::int64_t got = card.read(H, 3, reinterpret_cast<char*>(two));
    if (got < 0)
        return failed<CardRun>("Unable to read the SD card at sectors " + std::to_string(H) + "-" + std::to_string(H + 2) +
                               " (" + card.read_error() + "), the header and the first data sector: no file was written.");
    if (got != 3)
        return failed<CardRun>("The card ends at sector " + std::to_string(total - 1) +
                               ", before the first data sector of the recording: no file was written.");
    const unsigned char m10 = two[2 * kSector + 10], m11 = two[2 * kSector + 11];
    if (m10 == 0 && m11 == 0) {
        CardRun none = failed<CardRun>(card_no_data_message);
        none.console.push_back("No data no data");
        return none;
    }
    UtilityOutputs out;
    CardRun r;
    // Starts at the first data sector again. It was read above for its markers only, and reaches
    // the file through the filter.
    SectorStream in(card, H + 2);
    bool end_of_card = false;
    const std::int64_t window_total = card_emergency_first + 2 + card_emergency_second;
    // Returns -1 for a failed write, 0 for a cancel and 1 otherwise, including at the end of the
    // card. The window counts sectors read, kept or not, and both windows share `in`, so the
    // second goes on where the first stopped.
    auto filtered = [&](Writer& w, std::int64_t window) -> int {
        std::int64_t skipped = 0;
        for (std::int64_t k = 0; k < window; ++k) {
            const Sector s = in.next();
            if (s == nullptr) {
                end_of_card = true;
                break;
            }
            ++r.sectors;
            if (carries(s, m10, m11)) {
                if (!w.put(s, kSector)) return -1;
            } else {
                ++skipped;
            }
            if (r.sectors % kReport == 0 && !go_on(progress, r.sectors, percent(r.sectors, std::min(window_total, total - H))))
                return 0;
        }
        if (skipped > 0) r.console.push_back("Skipped " + std::to_string(skipped));
        return 1;
    };
    const std::string base = (std::filesystem::path(folder) / "2GB_emergency_extract").string();
    int fd = out.create(base + ".txt");
    if (fd < 0) return failed<CardRun>(out.message);
    {
        Writer w(out, fd);
        w.put(two, 2 * kSector);
        const int ok = filtered(w, card_emergency_first);
        if (ok < 0) return failed<CardRun>(out.message);
        if (ok == 0) return stopped<CardRun>();
        if (!w.flush()) return failed<CardRun>(out.message);
    }
    // The second file is created only when at least one more sector can be read. Its first two
    // sectors are taken as they come, without the marker filter.
    if (!end_of_card && !in.failed()) {
        const Sector a = in.next();
        if (a == nullptr) {
            end_of_card = true;
        } else {
            fd = out.create(base + "_2.txt");
            if (fd < 0) return failed<CardRun>(out.message);
            Writer w(out, fd);
            // Must come before the next `in.next()`, which may refill the buffer that `a` points
            // into.
            w.put(a, kSector);
            ++r.sectors;
            if (const Sector b = in.next()) {
                w.put(b, kSector);
                ++r.sectors;
                const int ok = filtered(w, card_emergency_second);
                if (ok < 0) return failed<CardRun>(out.message);
                if (ok == 0) return stopped<CardRun>();
            } else {
                end_of_card = true;
            }
            if (!w.flush()) return failed<CardRun>(out.message);
        }
    }
    if (in.failed()) return failed<CardRun>(read_failure(in));
    if (end_of_card) r.note = ended_note(total - 1, r.sectors);
    add_note(r.note, unreadable_note(in.unreadable(), in.error(), "left out of the files."));
    if (!out.commit(r.written)) return failed<CardRun>(out.message);
    r.ok = true;
    r.console.push_back("Sectors extracted " + std::to_string(r.sectors));
    return r;
}

CardSearch search_card_recordings(SectorReader& card, const CardProgress& progress) {
    CardSearch c;
    std::vector<std::int64_t> found;
    {
        SectorStream in(card, 0);
        for (;;) {
            const Sector s = in.next();
            if (s == nullptr || in.position() >= card_search_scan) break;
            const std::int64_t k = in.position();
            if (k == 0) {
                char hex[4];
                std::string line;
                for (int i = 0; i < 30; ++i) {
                    std::snprintf(hex, sizeof hex, "%02X", s[i]);
                    line += (i ? " " : "") + std::string(hex);
                }
                c.console.push_back(line);
            }
            if (!card_header_signature(s, false)) continue;
            ++c.signatures;
            // Signatures beyond `card_search_max` are still counted and listed on the console, but
            // their positions are not kept and their sectors are not counted.
            if (found.size() < card_search_max) found.push_back(k);
            c.console.push_back("stored : " + std::to_string(found.size()) + ") KRUV at sector " + std::to_string(k));
        }
        if (in.failed()) {
            c.message = read_failure(in);
            return c;
        }
        const std::string words = unreadable_note(in.unreadable(), in.error(), "passed over.");
        if (!words.empty()) c.console.push_back(words);
    }
    std::int64_t counted = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        CardDataset d{found[i], 0};
        // The data is taken to start two sectors after the signature. The first sector read there
        // sets the markers, and the count runs up to the first sector that differs, which is not
        // included.
        SectorStream in(card, d.header + 2);
        unsigned char m10 = 0, m11 = 0;
        for (Sector s = in.next(); s != nullptr; s = in.next()) {
            if (d.sectors == 0) {
                m10 = s[10];
                m11 = s[11];
            } else if (!carries(s, m10, m11)) {
                break;
            }
            ++d.sectors;
            // `counted` runs on across all recordings, so reports stay evenly spaced. The
            // percentage goes by recordings done: during the third of four it is 2 * 100 / 4 = 50.
            if (++counted % kReport == 0 &&
                !go_on(progress, counted, percent(static_cast<std::int64_t>(i), static_cast<std::int64_t>(found.size())))) {
                c.stopped = true;
                c.message = "Stopped: the search did not end.";
                return c;
            }
        }
        if (in.failed()) {
            c.message = read_failure(in);
            return c;
        }
        const std::string words = unreadable_note(in.unreadable(), in.error(), "passed over in the count.");
        if (!words.empty()) c.console.push_back(words);
        c.console.push_back("Counts: " + std::to_string(d.sectors));
        c.datasets.push_back(d);
    }
    c.ok = true;
    return c;
}

CardRun copy_card_recording(SectorReader& card, const CardDataset& dataset, const std::string& output,
                            const CardProgress& progress) {
    // Two sectors are added for those ahead of the data. A header at 5000 with 300 sectors means
    // 5000 to 5301 are copied.
    const std::int64_t want = dataset.sectors + 2;
    UtilityOutputs out;
    const int fd = out.create(output);
    if (fd < 0) return failed<CardRun>(out.message);
    Writer w(out, fd);
    CardRun r;
    SectorStream in(card, dataset.header);
    unsigned char last[kSector];
    bool any = false, end_of_card = false;
    for (;;) {
        const Sector s = in.next();
        if (s == nullptr) end_of_card = true;
        if (s == nullptr || in.position() >= dataset.header + want) break;
        if (!w.put(s, kSector)) return failed<CardRun>(out.message);
        // Kept as a copy because the stream's buffer is reused, and the last sector is needed
        // again after the loop.
        std::memcpy(last, s, kSector);
        any = true;
        ++r.sectors;
        if (r.sectors % kReport == 0 && !go_on(progress, r.sectors, percent(in.position() - dataset.header, want)))
            return stopped<CardRun>();
    }
    if (in.failed()) return failed<CardRun>(read_failure(in));
    if (!any) return failed<CardRun>("The card ends before sector " + std::to_string(dataset.header) + ": no file was written.");
    if (end_of_card) r.note = ended_note(card.sector_count() - 1, r.sectors);
    add_note(r.note, unreadable_note(in.unreadable(), in.error(), "left out of the file."));
    // The file is closed with a repeat of its last sector whose marker bytes are zero, so a marker
    // comparison finds the end of the recording there. This extra sector is not in `r.sectors`.
    last[10] = 0;
    last[11] = 0;
    if (!w.put(last, kSector) || !w.flush() || !out.commit(r.written)) return failed<CardRun>(out.message);
    r.ok = true;
    return r;
}

CardRun dump_card(SectorReader& card, const std::string& output, const CardProgress& progress) {
    const std::int64_t total = card.sector_count();
    if (total <= 0) return failed<CardRun>("The card holds no sectors: nothing can be read from it.");
    UtilityOutputs out;
    const int fd = out.create(output);
    if (fd < 0) return failed<CardRun>(out.message);
    CardRun r;
    std::vector<char> buf(kBlock * kSector);
    std::vector<std::int64_t> bad;
    std::string reason;
    // Declared outside the loop because the size of the last block is needed after it.
    std::int64_t got = 0;
    while (r.sectors < total) {
        got = card.read(r.sectors, kBlock, buf.data());
        if (got < 0) {
            // The block again one sector at a time; a sector that cannot be read keeps its place in
            // the dump as zeros, so every other sector stays at its offset.
            got = std::min(kBlock, total - r.sectors);
            for (std::int64_t k = 0; k < got; ++k) {
                char* to = buf.data() + k * kSector;
                if (card.read(r.sectors + k, 1, to) == 1) continue;
                std::memset(to, 0, kSector);
                bad.push_back(r.sectors + k);
                reason = card.read_error();
            }
            // Tested once per block, after all its sectors have been tried, so the count in the
            // message can be well above the limit.
            if (bad.size() > kMostUnreadable)
                return failed<CardRun>("Unable to read the SD card: " + std::to_string(bad.size()) +
                                       " sectors could not be read (" + reason + "), the last at sector " +
                                       std::to_string(bad.back()) + ": no file was written.");
        }
        if (got == 0) break;
        if (!out.write(fd, buf.data(), static_cast<std::size_t>(got * kSector))) return failed<CardRun>(out.message);
        r.sectors += got;
        if (!go_on(progress, r.sectors, percent(r.sectors, total))) return stopped<CardRun>();
    }
    if (r.sectors < total) r.note = ended_note(r.sectors - 1, r.sectors);
    // Writes the last sector a second time at the end. For 5000 sectors the blocks are 2048, 2048
    // and 904, so sector 903 of the last block is repeated and the file has 5001. After an early
    // end `got` is 0 and nothing is added.
    if (got > 0 && !out.write(fd, buf.data() + (got - 1) * kSector, kSector)) return failed<CardRun>(out.message);
    add_note(r.note, unreadable_note(bad, reason, "written as zeros in the file."));
    if (!out.commit(r.written)) return failed<CardRun>(out.message);
    r.ok = true;
    return r;
}

namespace {

// The input of a repair: a regular file read as a volume.
std::unique_ptr<RawVolume> open_input(const std::string& input, std::string& message) {
    // On failure the result is null and `message` is filled. Otherwise the caller owns the open
    // volume.
    auto v = std::make_unique<RawVolume>();
    if (!v->open(input)) {
        message = v->open_error();
        return nullptr;
    }
    if (v->sector_count() < 2) {
        message = "The file " + input + " is shorter than the two header sectors of a logger file: nothing was repaired.";
        return nullptr;
    }
    return v;
}

}  // namespace

CardRun repair_sector_file(const std::string& input, const std::string& output, const CardProgress& progress) {
    constexpr std::int64_t kFrom = 150, kMost = 4'194'153;
    std::string message;
    auto v = open_input(input, message);
    if (!v) return failed<CardRun>(message);
    const std::int64_t total = v->sector_count();
    unsigned char first[kSector];
    if (!read_one(*v, 0, first)) return failed<CardRun>("Unable to read file " + input + " (" + v->read_error() + ").");
    UtilityOutputs out;
    const int fd = out.create(output);
    if (fd < 0) return failed<CardRun>(out.message);
    Writer w(out, fd);
    w.put(first, kSector);
    w.put(first, kSector);
    CardRun r;
    // Sectors 1 to 149 of the input are not carried over; sector 0, written twice above, stands in
    // as the header.
    SectorStream in(*v, kFrom);
    for (; r.sectors < kMost; ++r.sectors) {
        const Sector s = in.next();
        if (s == nullptr) break;
        if (!w.put(s, kSector)) return failed<CardRun>(out.message);
        if ((r.sectors + 1) % kReport == 0 && !go_on(progress, r.sectors + 1, percent(kFrom + r.sectors, total)))
            return stopped<CardRun>();
    }
    if (in.failed()) return failed<CardRun>("Unable to read file " + input + " (" + in.error() + ").");
    if (r.sectors < kMost)
        r.note = "The file " + input + " ends after sector " + std::to_string(total - 1) + ": " + std::to_string(r.sectors) +
                 " sectors were copied.";
    add_note(r.note, unreadable_note(in.unreadable(), in.error(), "left out of the repaired file.", "the file"));
    // Filled with the character '0' (byte 0x30), not with null bytes as in `dump_card`.
    const std::string zeros(kSector, '0');
    if (!w.put(zeros.data(), kSector) || !w.flush() || !out.commit(r.written)) return failed<CardRun>(out.message);
    r.ok = true;
    return r;
}

CardRun filter_sector_file_markers(const std::string& input, const std::string& output, const CardProgress& progress) {
    constexpr std::int64_t kSkip = 262, kLeadIn = 50'000;
    constexpr std::size_t kMostLines = 1000;
    std::string message;
    auto v = open_input(input, message);
    if (!v) return failed<CardRun>(message);
    const std::int64_t total = v->sector_count();
    // Sector numbers in the console lines count from here, so index 0 is sector 264 of the file.
    const std::int64_t data = 2 + kSkip;
    CardRun r;
    std::int64_t bad = 0;
    auto bad_line = [&](std::int64_t index) {
        // Every bad sector is counted but only the first 1000 get a line. With 1250 of them, the
        // summary adds "... 250 more bad sectors".
        if (++bad <= static_cast<std::int64_t>(kMostLines)) r.console.push_back("Bad sector at " + std::to_string(index));
    };
    auto bad_summary = [&] {
        if (bad > static_cast<std::int64_t>(kMostLines))
            r.console.push_back("... " + std::to_string(bad - static_cast<std::int64_t>(kMostLines)) + " more bad sectors");
        // The second pass uses the same counter and needs it to start from zero.
        bad = 0;
    };
    r.console.push_back("Starting first pass");
    std::int64_t last_bad = -1;
    {
        SectorStream in(*v, data);
        std::int64_t i = 0;
        for (Sector s = in.next(); s != nullptr; s = in.next(), ++i) {
            if (!carries(s, 1, 106)) {
                bad_line(i);
                // Only the first 50,000 sectors can move the start. A bad sector further on is
                // simply filtered out by the second pass.
                if (i < kLeadIn) last_bad = i;
            }
            if (i % 10'000 == 0) r.console.push_back("Sectors: " + std::to_string(i));
            // Each pass takes half of the scale: this one reports `i` out of twice the data
            // sectors, and the second adds a full pass to its index.
            if ((i + 1) % kReport == 0 && !go_on(progress, i + 1, percent(i, 2 * (total - data)))) return stopped<CardRun>();
        }
        if (in.failed()) return failed<CardRun>("Unable to read file " + input + " (" + in.error() + ").");
    }
    bad_summary();
    // Starts three past the last bad sector of the lead-in, so the two after it are dropped as
    // well. A last bad index of 120 gives 123, which is sector 387 of the file; without any bad
    // sector the start is 0.
    const std::int64_t first_good = last_bad >= 0 ? last_bad + 3 : 0;
    r.console.push_back("Finished. First good sector at " + std::to_string(first_good));
    unsigned char head[2 * kSector];
    if (v->read(0, 2, reinterpret_cast<char*>(head)) != 2) return failed<CardRun>("Unable to read file " + input + ".");
    // Changes three bytes in the second header sector, in memory only; the input file is not
    // touched.
    std::memcpy(head + kSector + 494, "SPA", 3);
    UtilityOutputs out;
    // The output is created only after the first pass, so an input that cannot be read through
    // ends the run before any file exists.
    const int fd = out.create(output);
    if (fd < 0) return failed<CardRun>(out.message);
    Writer w(out, fd);
    w.put(head, 2 * kSector);
    r.console.push_back("Starting second pass");
    SectorStream in(*v, data + first_good);
    // Continues the numbering of the first pass, so the bad-sector lines of both passes are
    // counted from the same origin.
    std::int64_t i = first_good;
    for (Sector s = in.next(); s != nullptr; s = in.next(), ++i) {
        if (carries(s, 1, 106)) {
            if (!w.put(s, kSector)) return failed<CardRun>(out.message);
            ++r.sectors;
        } else {
            bad_line(i);
        }
        if ((i + 1) % kReport == 0 && !go_on(progress, r.sectors, percent(total - data + i, 2 * (total - data))))
            return stopped<CardRun>();
    }
    if (in.failed()) return failed<CardRun>("Unable to read file " + input + " (" + in.error() + ").");
    bad_summary();
    r.console.push_back("Finished.");
    add_note(r.note, unreadable_note(in.unreadable(), in.error(), "left out of the repaired file.", "the file"));
    if (!w.flush() || !out.commit(r.written)) return failed<CardRun>(out.message);
    r.ok = true;
    return r;
}

}  // namespace vekt
