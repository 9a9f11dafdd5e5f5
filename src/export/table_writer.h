#pragma once
// Buffered writer for the tab-separated text tables. Every cell is followed by one tab and every
// line ends with CR LF. Real numbers go through one number state per file that behaves like a
// C++ output stream in the C locale: general notation with `precision` significant digits until
// the file is switched to fixed notation, after which `precision` counts digits after the point.
// Both the notation and the precision carry over to every later cell and row of the file.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <functional>
#include <string_view>
#include <vector>

#include "store/channel_store.h"

namespace vekt {

// Gives back the cached pages of the streamed tables written lately that are on the disk by now,
// and lets go of the files (a run over the whole file ends).
void release_streamed_tables();

class TableWriter {
public:
    static constexpr std::size_t buffer_size = 1 << 16;
    // Memory a table is written into: growing it leaves the new bytes unset (they are written next).
    using Memory = PlaneVector<char>;

    TableWriter();
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    // Creates the file anew (whatever stood at `path`, a link included, is replaced, never written
    // through: `path` is a temporary name renamed into place later). False when it cannot be
    // created. A `streamed` table is one
    // of the many a run over the whole file writes and nothing reads back: its bytes are sent to
    // the disk as it grows, and its pages leave the system's cache once they are on the disk (see
    // `release_streamed_tables`), so that the run's gigabytes of output neither fill the cache
    // nor push the file being read out of it.
    bool open(const std::string& path, bool streamed = false);
    // Writes into `sink` instead of a file (tables kept open by someone else). The sink returns
    // false when its write failed. The number state starts as given, so a table that spans
    // several exports keeps its notation and precision.
    using Sink = std::function<bool(const char*, std::size_t)>;
    void open_sink(Sink sink, bool fixed, int precision);
    // Writes into memory instead: `storage` becomes the writer's buffer and grows as needed (its
    // memory is reused, its old contents are overwritten). `take_memory` hands it back.
    void open_memory(Memory& storage, bool fixed, int precision);
    // Ends writing into memory: `storage` gets the buffer back; returns the bytes written into it.
    std::size_t take_memory(Memory& storage);
    // Flushes and closes; false when any write failed (disk full, I/O error).
    bool close();
    bool is_open() const { return file_ != nullptr || sink_ != nullptr || in_memory_; }
    bool failed() const { return failed_; }
    // The system's error number of the first failed create or write of the file (0: none, or a
    // sink or memory table).
    int error() const { return error_; }

    // Number state.
    void set_fixed() { fixed_ = true; }
    void set_precision(int p) { precision_ = p; }
    bool fixed() const { return fixed_; }
    int precision() const { return precision_; }

    // Cells: the value followed by one tab.
    void cell_text(std::string_view s);
    void cell_int(std::int64_t v);
    void cell_real(double v);
    // A real number in the format given, whatever the writer's number state (which stays as it is).
    void cell_real_as(double v, bool fixed, int precision);
    // An integer with at least two digits, a leading zero below 10 (dates and times).
    void cell_2d(std::int64_t v);
    // Text formatted elsewhere (a block of whole rows), written after what is buffered.
    void put_block(const char* data, std::size_t n);
    // Raw pieces without the tab, for cells built of several parts.
    void put(std::string_view s);
    void put_char(char c);
    void put_int(std::int64_t v);
    void put_int_width(std::int64_t v, int width);  // zero-padded to `width` digits
    void tab() { put_char('\t'); }
    void end_line();

    // Bytes handed to the writer so far (for progress and benchmarks).
    std::uint64_t bytes_written() const { return total_ + static_cast<std::uint64_t>(used_); }

    // Formats `v` the way cell_real would, without writing it (tests use this).
    static std::string format_real(double v, bool fixed, int precision);

private:
    // A create, write or close of the file failed: the first failure's errno is kept.
    void file_failed();
    // Closes what was open and starts a new table with the given number format.
    void start(bool fixed, int precision);
    void ensure(std::size_t n) {
        if (buf_.size() - used_ < n) make_room(n);
    }
    void make_room(std::size_t n);
    void flush();
    // A streamed table: the bytes written since the last call are sent to the disk once they
    // make a stretch; the stretch before them leaves the cache if it is on the disk already.
    void stream_out(bool closing);

    std::FILE* file_ = nullptr;
    Sink sink_;
    Memory buf_;
    std::size_t used_ = 0;
    std::uint64_t total_ = 0;
    bool failed_ = false;
    int error_ = 0;
    bool in_memory_ = false;  // the buffer grows instead of being flushed
    bool streamed_ = false;
    std::uint64_t sent_ = 0, sent_before_ = 0;  // bytes sent to the disk: so far, and at the call before
    bool fixed_ = false;
    int precision_ = 6;
};

// Writes `v` into [first, last) in the writer's number state; returns the end of the text.
// Counts over a power of two up to 4096 and whole numbers take an integer path; every other
// value goes through std::to_chars. Both give the same text.
char* format_real_to(char* first, char* last, double v, bool fixed, int precision);
// The to_chars path alone, the reference of the integer path.
char* format_real_plain_to(char* first, char* last, double v, bool fixed, int precision);

}  // namespace vekt
