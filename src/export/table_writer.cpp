#include "export/table_writer.h"

#include <cmath>
#include <cstring>

namespace vekt {

namespace {
// Largest text of one real number: fixed notation of 1e308 with up to 60 decimals.
constexpr std::size_t max_real_chars = 400;
}  // namespace

char* format_real_to(char* first, char* last, double v, bool fixed, int precision) {
    // A stream prints non-finite values as "inf", "-inf" and "nan"; to_chars does the same.
    if (precision < 0) precision = 6;
    if (precision > 60) precision = 60;
    std::to_chars_result r{};
    if (fixed) {
        r = std::to_chars(first, last, v, std::chars_format::fixed, precision);
    } else {
        // General notation with precision 0 behaves as precision 1, as printf's %g does.
        r = std::to_chars(first, last, v, std::chars_format::general, precision == 0 ? 1 : precision);
    }
    if (r.ec != std::errc()) {
        // Only a value too long for the buffer can end here; fall back to scientific notation.
        r = std::to_chars(first, last, v, std::chars_format::scientific, 16);
    }
    return r.ptr;
}

TableWriter::TableWriter() : buf_(buffer_size) {}

TableWriter::~TableWriter() { close(); }

bool TableWriter::open(const std::string& path) {
    close();
    failed_ = false;
    used_ = 0;
    total_ = 0;
    fixed_ = false;
    precision_ = 6;
    file_ = std::fopen(path.c_str(), "wb");
    return file_ != nullptr;
}

void TableWriter::open_sink(Sink sink, bool fixed, int precision) {
    close();
    failed_ = false;
    used_ = 0;
    total_ = 0;
    fixed_ = fixed;
    precision_ = precision;
    sink_ = std::move(sink);
}

void TableWriter::flush() {
    if (used_ == 0) return;
    if (file_ != nullptr && !failed_) {
        if (std::fwrite(buf_.data(), 1, used_, file_) != used_) failed_ = true;
    }
    if (sink_ && !failed_ && !sink_(buf_.data(), used_)) failed_ = true;
    total_ += used_;
    used_ = 0;
}

bool TableWriter::close() {
    if (sink_) {
        flush();
        sink_ = nullptr;
        return !failed_;
    }
    if (file_ == nullptr) return !failed_;
    flush();
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

void TableWriter::put(std::string_view s) {
    if (s.size() > buffer_size) {
        flush();
        if (file_ != nullptr && !failed_ && std::fwrite(s.data(), 1, s.size(), file_) != s.size()) failed_ = true;
        if (sink_ && !failed_ && !sink_(s.data(), s.size())) failed_ = true;
        total_ += s.size();
        return;
    }
    ensure(s.size());
    std::memcpy(buf_.data() + used_, s.data(), s.size());
    used_ += s.size();
}

void TableWriter::put_char(char c) {
    ensure(1);
    buf_[used_++] = c;
}

void TableWriter::put_int(std::int64_t v) {
    ensure(24);
    auto r = std::to_chars(buf_.data() + used_, buf_.data() + buffer_size, v);
    used_ = static_cast<std::size_t>(r.ptr - buf_.data());
}

void TableWriter::put_int_width(std::int64_t v, int width) {
    ensure(48);
    char tmp[24];
    bool neg = v < 0;
    auto r = std::to_chars(tmp, tmp + sizeof tmp, neg ? -v : v);
    int digits = static_cast<int>(r.ptr - tmp);
    if (neg) buf_[used_++] = '-';
    for (int k = digits; k < width && k < 20; ++k) buf_[used_++] = '0';
    std::memcpy(buf_.data() + used_, tmp, static_cast<std::size_t>(digits));
    used_ += static_cast<std::size_t>(digits);
}

void TableWriter::cell_text(std::string_view s) {
    put(s);
    put_char('\t');
}

void TableWriter::cell_int(std::int64_t v) {
    put_int(v);
    put_char('\t');
}

void TableWriter::cell_2d(std::int64_t v) {
    put_int_width(v, 2);
    put_char('\t');
}

void TableWriter::cell_real(double v) {
    ensure(max_real_chars + 1);
    char* p = format_real_to(buf_.data() + used_, buf_.data() + used_ + max_real_chars, v, fixed_, precision_);
    *p++ = '\t';
    used_ = static_cast<std::size_t>(p - buf_.data());
}

void TableWriter::end_line() {
    ensure(2);
    buf_[used_++] = '\r';
    buf_[used_++] = '\n';
}

std::string TableWriter::format_real(double v, bool fixed, int precision) {
    char tmp[max_real_chars];
    char* e = format_real_to(tmp, tmp + sizeof tmp, v, fixed, precision);
    return std::string(tmp, e);
}

}  // namespace vekt
