#include "export/table_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/fresh_file.h"

namespace vekt {

namespace {
// Largest text of one real number: fixed notation of 1e308 with up to 60 decimals.
constexpr std::size_t max_real_chars = 400;
}  // namespace

namespace {

// Powers of ten up to 10^19 (all below 2^64).
constexpr std::uint64_t pow10_table[20] = {1ull,
                                           10ull,
                                           100ull,
                                           1000ull,
                                           10000ull,
                                           100000ull,
                                           1000000ull,
                                           10000000ull,
                                           100000000ull,
                                           1000000000ull,
                                           10000000000ull,
                                           100000000000ull,
                                           1000000000000ull,
                                           10000000000000ull,
                                           100000000000000ull,
                                           1000000000000000ull,
                                           10000000000000000ull,
                                           100000000000000000ull,
                                           1000000000000000000ull,
                                           10000000000000000000ull};

int decimal_digits(std::uint64_t v) {
    int d = 1;
    while (d < 20 && v >= pow10_table[d]) ++d;
    return d;
}

// v / 10^drop rounded to nearest, ties to even: the rounding of the exact decimal value that a
// stream (printf) applies in the default rounding mode.
std::uint64_t round_off(std::uint64_t v, int drop) {
    if (drop <= 0) return v;
    if (drop > 19) return 0;
    const std::uint64_t p = pow10_table[drop];
    std::uint64_t q = v / p;
    const std::uint64_t r = v % p;
    const std::uint64_t half = p / 2;  // p is even for drop >= 1
    if (r > half || (r == half && (q & 1u) != 0)) ++q;
    return q;
}

char* put_digits(char* out, std::uint64_t v, int width) {
    // `width` digits of v, zero-padded on the left.
    for (int k = width - 1; k >= 0; --k) {
        out[k] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    return out + width;
}

// Most cells are a count divided by a power of two (4096 counts per g) or whole numbers: such a
// value is exactly n / 10^12 with n = v x 2^12 x 5^12 an integer. Its text is then written from n
// with integer arithmetic, digit for digit what to_chars gives (which prints the exact decimal
// value correctly rounded, ties to even). Returns nullptr for any other value.
constexpr int frac_digits = 12;
constexpr double frac_scale = 4096.0;          // 2^12
constexpr std::uint64_t five_12 = 244140625ull;  // 5^12

char* format_dyadic(char* first, double v, bool fixed, int precision) {
    const double scaled = v * frac_scale;  // exact: a power of two
    // |k| < 2^35 keeps k x 5^12 below 2^63.
    if (!(std::fabs(scaled) < 34359738368.0) || scaled != std::trunc(scaled)) return nullptr;
    const auto k = static_cast<std::int64_t>(scaled);
    const std::uint64_t n = static_cast<std::uint64_t>(k < 0 ? -k : k) * five_12;
    char* out = first;
    if (std::signbit(v)) *out++ = '-';
    if (fixed) {
        std::uint64_t q = 0;
        if (precision >= frac_digits) {
            q = n;
        } else {
            q = round_off(n, frac_digits - precision);
        }
        const int decimals = std::min(precision, frac_digits);
        const std::uint64_t unit = pow10_table[decimals];
        const std::uint64_t whole = q / unit, part = q % unit;
        out = put_digits(out, whole, decimal_digits(whole));
        if (precision > 0) {
            *out++ = '.';
            out = put_digits(out, part, decimals);
            for (int z = decimals; z < precision; ++z) *out++ = '0';
        }
        return out;
    }
    const int P = precision == 0 ? 1 : precision;
    if (n == 0) {
        *out++ = '0';
        return out;
    }
    const int D = decimal_digits(n);
    int X = D - 1 - frac_digits;  // exponent of the leading digit
    std::uint64_t sig = n;
    int s = D;
    if (D > P) {
        sig = round_off(n, D - P);
        s = P;
        if (sig == pow10_table[P]) {  // rounded up to the next power of ten
            sig = pow10_table[P - 1];
            ++X;
        }
    }
    while (s > 1 && sig % 10 == 0) {  // the trailing zeros go
        sig /= 10;
        --s;
    }
    char digits[24];
    put_digits(digits, sig, s);
    if (P > X && X >= -4) {
        if (X >= 0) {
            for (int d = 0; d <= X; ++d) *out++ = d < s ? digits[d] : '0';
            if (s > X + 1) {
                *out++ = '.';
                for (int d = X + 1; d < s; ++d) *out++ = digits[d];
            }
        } else {
            *out++ = '0';
            *out++ = '.';
            for (int z = 0; z < -X - 1; ++z) *out++ = '0';
            for (int d = 0; d < s; ++d) *out++ = digits[d];
        }
        return out;
    }
    *out++ = digits[0];
    if (s > 1) {
        *out++ = '.';
        for (int d = 1; d < s; ++d) *out++ = digits[d];
    }
    *out++ = 'e';
    *out++ = X < 0 ? '-' : '+';
    const int e = X < 0 ? -X : X;
    return put_digits(out, static_cast<std::uint64_t>(e), e >= 100 ? 3 : 2);
}

// Two decimal digits per entry: "00", "01", ... "99".
constexpr auto digit_pairs = [] {
    std::array<char, 200> t{};
    for (int k = 0; k < 100; ++k) {
        t[static_cast<std::size_t>(2 * k)] = static_cast<char>('0' + k / 10);
        t[static_cast<std::size_t>(2 * k + 1)] = static_cast<char>('0' + k % 10);
    }
    return t;
}();

// Number of decimal digits of v (1 for 0).
int digit_count(std::uint64_t v) {
    const int bits = 64 - std::countl_zero(v | 1);
    const int d = (bits * 1233) >> 12;  // 1233 / 4096 ~ log10(2)
    return d + (v >= pow10_table[d] ? 1 : 0);
}

// Eight digits of v < 10^8 at out[0..8), zero-padded: four independent pairs.
inline void put_eight_digits(char* out, std::uint32_t v) {
    const std::uint32_t hi = v / 10000, lo = v % 10000;
    std::memcpy(out, &digit_pairs[static_cast<std::size_t>(hi / 100) * 2], 2);
    std::memcpy(out + 2, &digit_pairs[static_cast<std::size_t>(hi % 100) * 2], 2);
    std::memcpy(out + 4, &digit_pairs[static_cast<std::size_t>(lo / 100) * 2], 2);
    std::memcpy(out + 6, &digit_pairs[static_cast<std::size_t>(lo % 100) * 2], 2);
}

// Fixed notation of any finite double with up to 19 decimals, by exact integer arithmetic: the
// value is m x 2^e with a 53-bit m, so v x 10^p is (m x 10^p) / 2^-e, a 128-bit product shifted
// right. Rounded to nearest with ties to even on that exact product: the correctly rounded
// decimal that to_chars (and a stream) prints. Returns nullptr when the value is not finite, is
// 2^52 or more, or its rounded digits would not fit 64 bits; to_chars writes those. Writes up to
// 42 bytes at `first` whatever the text's length: the digits are copied in blocks of 20 and the
// bytes past the text are left for the next cell to overwrite.
char* format_fixed_exact(char* first, double v, int precision) {
    if (precision > 19) return nullptr;
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
    if (biased == 0x7ff) return nullptr;  // inf, nan
    std::uint64_t m = bits & ((1ull << 52) - 1);
    int e = -1074;  // zero and subnormals
    if (biased != 0) {
        m |= 1ull << 52;
        e = biased - 1075;
    }
    if (e >= 0) return nullptr;  // 2^52 and more: whole numbers too long for this path's digits
    const auto shift = static_cast<unsigned>(-e);
    std::uint64_t q = 0;
    // shift >= 128: m x 10^p < 2^117 is below half a unit, the value rounds to zero.
    if (m != 0 && shift < 128) {
        const unsigned __int128 prod = static_cast<unsigned __int128>(m) * pow10_table[precision];
        unsigned __int128 qq = prod >> shift;
        // The bits shifted out, moved to the top: above 2^127 is more than half a unit.
        const unsigned __int128 rest = prod << (128 - shift);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << 127;
        if (rest > half || (rest == half && (qq & 1u) != 0)) ++qq;
        if (qq >= pow10_table[19]) return nullptr;
        q = static_cast<std::uint64_t>(qq);
    }
    char* out = first;
    if ((bits >> 63) != 0) *out++ = '-';  // negative values, also those that round to zero
    // All 20 digits of q (zero-padded) side by side, then the whole part and the decimals copied
    // out of them in fixed-size pieces.
    char digits[40] = {};
    const std::uint64_t low16 = q % 10000000000000000ull;
    const auto top = static_cast<std::uint32_t>(q / 10000000000000000ull);  // below 1000
    std::memcpy(digits, &digit_pairs[static_cast<std::size_t>(top / 100) * 2], 2);
    std::memcpy(digits + 2, &digit_pairs[static_cast<std::size_t>(top % 100) * 2], 2);
    put_eight_digits(digits + 4, static_cast<std::uint32_t>(low16 / 100000000));
    put_eight_digits(digits + 12, static_cast<std::uint32_t>(low16 % 100000000));
    const int whole = std::max(digit_count(q) - precision, 1);
    const char* whole_digits = digits + 20 - precision - whole;
    if (precision == 0) {
        std::memcpy(out, whole_digits, 20);
        return out + whole;
    }
    std::memcpy(out, whole_digits, 20);
    out[whole] = '.';
    std::memcpy(out + whole + 1, digits + 20 - precision, 20);
    return out + whole + 1 + precision;
}

}  // namespace

char* format_real_to(char* first, char* last, double v, bool fixed, int precision) {
    // A stream prints non-finite values as "inf", "-inf" and "nan"; to_chars does the same.
    if (precision < 0) precision = 6;
    if (precision > 60) precision = 60;
    if (last - first >= 64 + precision) {
        if (fixed) {
            if (char* end = format_fixed_exact(first, v, precision)) return end;
        } else if (char* end = format_dyadic(first, v, fixed, precision)) {
            return end;
        }
    }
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

// The same through to_chars alone (tests compare the two).
char* format_real_plain_to(char* first, char* last, double v, bool fixed, int precision) {
    if (precision < 0) precision = 6;
    if (precision > 60) precision = 60;
    std::to_chars_result r{};
    if (fixed) {
        r = std::to_chars(first, last, v, std::chars_format::fixed, precision);
    } else {
        r = std::to_chars(first, last, v, std::chars_format::general, precision == 0 ? 1 : precision);
    }
    if (r.ec != std::errc()) r = std::to_chars(first, last, v, std::chars_format::scientific, 16);
    return r.ptr;
}

TableWriter::TableWriter() = default;

namespace {

// Bytes a streamed table writes between two hand-overs to the disk.
constexpr std::uint64_t stream_stretch = 4u << 20;

// The streamed tables closed lately, each held by a descriptor of its own: their pages still in
// the cache once on the disk are given back when the next tables close, and the oldest are let go.
class ClosedTables {
public:
    void add(int fd) {
        const std::lock_guard<std::mutex> lock(m_);
        for (int f : fds_) ::posix_fadvise(f, 0, 0, POSIX_FADV_DONTNEED);
        fds_.push_back(fd);
        while (fds_.size() > kept) {
            ::close(fds_.front());
            fds_.pop_front();
        }
    }
    void release() {
        const std::lock_guard<std::mutex> lock(m_);
        for (int f : fds_) {
            ::posix_fadvise(f, 0, 0, POSIX_FADV_DONTNEED);
            ::close(f);
        }
        fds_.clear();
    }
    ~ClosedTables() { release(); }

private:
    // A table is looked at again as long as this many tables close after it: on a disk that
    // keeps up, its last bytes are written by then.
    static constexpr std::size_t kept = 3;
    std::mutex m_;
    std::deque<int> fds_;
};

ClosedTables& closed_tables() {
    static ClosedTables c;
    return c;
}

}  // namespace

void release_streamed_tables() { closed_tables().release(); }

TableWriter::~TableWriter() { close(); }

void TableWriter::stream_out(bool closing) {
    if (!streamed_ || file_ == nullptr || failed_) return;
    if (!closing && total_ - sent_ < stream_stretch) return;
    // What stdio still holds goes to the system first. Nothing here waits for the disk: a page
    // not yet written stays in the cache, as it would without streaming.
    if (std::fflush(file_) != 0) {
        file_failed();
        return;
    }
    const int fd = ::fileno(file_);
    ::sync_file_range(fd, static_cast<off_t>(sent_), static_cast<off_t>(total_ - sent_), SYNC_FILE_RANGE_WRITE);
    if (sent_before_ > 0) ::posix_fadvise(fd, 0, static_cast<off_t>(sent_before_), POSIX_FADV_DONTNEED);
    sent_before_ = sent_;
    sent_ = total_;
    if (closing) {
        const int kept = ::dup(fd);
        if (kept >= 0) closed_tables().add(kept);
    }
}

void TableWriter::start(bool fixed, int precision) {
    close();
    failed_ = false;
    error_ = 0;
    used_ = 0;
    total_ = 0;
    streamed_ = false;
    sent_ = sent_before_ = 0;
    fixed_ = fixed;
    precision_ = precision;
}

bool TableWriter::open(const std::string& path, bool streamed) {
    start(false, 6);
    streamed_ = streamed;
    if (buf_.size() != buffer_size) buf_.resize(buffer_size);
    errno = 0;
    file_ = fopen_fresh_file(path);
    if (file_ == nullptr) error_ = errno;
    return file_ != nullptr;
}

void TableWriter::open_sink(Sink sink, bool fixed, int precision) {
    start(fixed, precision);
    if (buf_.size() != buffer_size) buf_.resize(buffer_size);
    sink_ = std::move(sink);
}

void TableWriter::open_memory(Memory& storage, bool fixed, int precision) {
    start(fixed, precision);
    buf_.swap(storage);
    if (buf_.size() < buffer_size) buf_.resize(buffer_size);
    in_memory_ = true;
}

std::size_t TableWriter::take_memory(Memory& storage) {
    const std::size_t n = in_memory_ ? used_ : 0;
    if (in_memory_) buf_.swap(storage);
    in_memory_ = false;
    used_ = 0;
    total_ = 0;
    return n;
}

void TableWriter::make_room(std::size_t n) {
    if (!in_memory_) flush();
    if (buf_.size() - used_ < n) buf_.resize(std::max({buffer_size, buf_.size() * 2, used_ + n}));
}

void TableWriter::file_failed() {
    if (!failed_) error_ = errno;
    failed_ = true;
}

void TableWriter::flush() {
    if (used_ == 0 || in_memory_) return;
    if (file_ != nullptr && !failed_) {
        if (std::fwrite(buf_.data(), 1, used_, file_) != used_) file_failed();
    }
    if (sink_ && !failed_ && !sink_(buf_.data(), used_)) failed_ = true;
    total_ += used_;
    used_ = 0;
    stream_out(false);
}

bool TableWriter::close() {
    in_memory_ = false;
    if (sink_) {
        flush();
        sink_ = nullptr;
        return !failed_;
    }
    if (file_ == nullptr) return !failed_;
    flush();
    stream_out(true);
    if (std::fclose(file_) != 0) file_failed();
    file_ = nullptr;
    return !failed_;
}

void TableWriter::put(std::string_view s) {
    if (s.size() > buffer_size && !in_memory_) {
        flush();
        if (file_ != nullptr && !failed_ && std::fwrite(s.data(), 1, s.size(), file_) != s.size()) file_failed();
        if (sink_ && !failed_ && !sink_(s.data(), s.size())) failed_ = true;
        total_ += s.size();
        stream_out(false);
        return;
    }
    ensure(s.size());
    std::memcpy(buf_.data() + used_, s.data(), s.size());
    used_ += s.size();
}

void TableWriter::put_block(const char* data, std::size_t n) {
    if (in_memory_ || n < buffer_size - used_) {
        put(std::string_view(data, n));
        return;
    }
    flush();
    if (file_ != nullptr) {
        // Pieces of 256 KiB: a single write of megabytes has the kernel take large page-cache
        // folios, which on a busy machine runs at a fraction of the speed of moderate writes.
        constexpr std::size_t piece = 256 * 1024;
        for (std::size_t at = 0; at < n && !failed_; at += piece) {
            const std::size_t len = std::min(piece, n - at);
            if (std::fwrite(data + at, 1, len, file_) != len) file_failed();
        }
    }
    if (sink_ && !failed_ && !sink_(data, n)) failed_ = true;
    total_ += n;
    stream_out(false);
}

void TableWriter::put_char(char c) {
    ensure(1);
    buf_[used_++] = c;
}

void TableWriter::put_int(std::int64_t v) {
    ensure(24);
    auto r = std::to_chars(buf_.data() + used_, buf_.data() + buf_.size(), v);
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

void TableWriter::cell_real(double v) { cell_real_as(v, fixed_, precision_); }

void TableWriter::cell_real_as(double v, bool fixed, int precision) {
    ensure(max_real_chars + 1);
    char* p = format_real_to(buf_.data() + used_, buf_.data() + used_ + max_real_chars, v, fixed, precision);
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
