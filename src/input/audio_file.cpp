// Wave and RF64 files: the chunk walk on bytes and the sample reader through libsndfile.
#include "input/audio_file.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

namespace vekt {

namespace {

// A file of more samples than this is refused before anything is allocated (4 GiB of values).
constexpr std::uint64_t max_samples = std::uint64_t{1} << 30;

// A wave file holds a handful of chunks before its samples (format, ds64, fact, broadcast and
// list notes, padding); the walk refuses a file that holds more than this many, so that a file of
// millions of empty chunks is refused at once instead of stepped through.
constexpr int max_wave_chunks = 256;

// The value is assembled byte by byte, low byte first, so it does not depend on the host's byte
// order or on p being aligned. Each byte is widened to unsigned before its shift; otherwise a top
// byte of 0x80 or more would land in the sign bit of an int.
std::uint32_t u32_at(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t u16_at(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint64_t u64_at(const std::uint8_t* p) { return std::uint64_t{u32_at(p)} | std::uint64_t{u32_at(p + 4)} << 32; }

// Reads `n` bytes at `offset` into `buf`; the count actually read.
using ReadAt = std::function<std::size_t(std::uint64_t offset, std::size_t n, std::uint8_t* buf)>;

ReadAt reader_of(std::span<const std::uint8_t> bytes) {
    // The closure copies the span, not the bytes behind it, so that memory has to outlive the
    // reader.
    return [bytes](std::uint64_t offset, std::size_t n, std::uint8_t* buf) -> std::size_t {
        // Testing the offset first keeps the subtraction below from wrapping around to a huge
        // count.
        if (offset >= bytes.size()) return 0;
        const std::size_t k = std::min<std::uint64_t>(n, bytes.size() - offset);
        std::memcpy(buf, bytes.data() + offset, k);
        return k;
    };
}

// Returns an empty text on success, otherwise a reason that reads on from a file name. The result
// is built in w, so a refused file leaves `out` as it was.
std::string walk(const ReadAt& read_at, std::uint64_t file_size, WaveLayout& out) {
    WaveLayout w;
    w.file_size = file_size;
    // One buffer serves both chunk headers and chunk bodies, so a chunk's size has to be taken out
    // before its body is read over it.
    std::array<std::uint8_t, 40> b{};
    if (file_size < 12 || read_at(0, 12, b.data()) < 12) return "is too short to be a wave file";
    if (std::memcmp(b.data(), "RF64", 4) == 0) {
        w.rf64 = true;
    } else if (std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        return "is not a RIFF or RF64 wave file";
    }
    if (w.rf64 && std::memcmp(b.data() + 8, "WAVE", 4) != 0) return "is not a RIFF or RF64 wave file";
    bool have_fmt = false;
    std::uint64_t ds64_data_size = 0;
    bool have_ds64 = false;
    std::uint64_t pos = 12;
    // Each pass moves pos on by at least 8 bytes, even for a chunk of size 0, so the walk ends. A
    // tail of fewer than 8 bytes cannot hold a chunk header and is ignored.
    for (int chunks = 0; pos + 8 <= file_size; ++chunks) {
        if (chunks == max_wave_chunks)
            return "holds more than " + std::to_string(max_wave_chunks) +
                   " chunks before its samples: it is not a wave file a recorder writes";
        if (read_at(pos, 8, b.data()) < 8) break;
        const std::uint32_t size = u32_at(b.data() + 4);
        const std::uint64_t body = pos + 8;
        if (std::memcmp(b.data(), "ds64", 4) == 0) {
            // Only the first 24 bytes are needed. A longer chunk is accepted, and its rest is
            // stepped over by the declared size.
            if (size < 24 || body + 24 > file_size || read_at(body, 24, b.data()) < 24) return "has a damaged ds64 chunk";
            // The 64-bit data size follows the 64-bit RIFF size, hence offset 8. It is kept aside
            // until the data chunk shows whether it is needed.
            ds64_data_size = u64_at(b.data() + 8);
            have_ds64 = true;
        } else if (std::memcmp(b.data(), "fmt ", 4) == 0) {
            if (size < 16 || body + 16 > file_size || read_at(body, 16, b.data()) < 16) return "has a damaged fmt chunk";
            const std::uint16_t format = u16_at(b.data());
            w.channels = u16_at(b.data() + 2);
            w.sample_rate = u32_at(b.data() + 4);
            const std::uint16_t align = u16_at(b.data() + 12);
            w.bits_per_sample = u16_at(b.data() + 14);
            if (format != 1 && format != 0xFFFE) return "holds audio format " + std::to_string(format) + ", not PCM";
            if (w.channels == 0) return "declares no audio channel";
            if (w.sample_rate == 0) return "declares a sampling rate of 0";
            // The block must divide evenly among the channels for the division below to be exact.
            // Since align is not 0, bytes_per_sample is then at least 1, and later divisions by
            // the frame size rely on that.
            if (w.bits_per_sample < 8 || w.bits_per_sample > 32 || align == 0 || align % w.channels != 0)
                return "declares " + std::to_string(w.bits_per_sample) + "-bit samples in blocks of " +
                       std::to_string(align) + " bytes";
            w.bytes_per_sample = align / w.channels;
            // A sample's bytes must have room for its bits. Stereo 24-bit in blocks of 6 gives 3
            // bytes, or 24 bits, and passes; in blocks of 4 it gives 2 bytes, or 16 bits, and is
            // refused.
            if (w.bytes_per_sample * 8 < w.bits_per_sample) return "has a damaged fmt chunk";
            w.format_start = body;
            w.format_size = size;
            have_fmt = true;
        } else if (std::memcmp(b.data(), "data", 4) == 0) {
            // The walk returns at the data chunk and looks at nothing behind it, so the format has
            // to be known by now.
            if (!have_fmt) return "has its data before its fmt chunk";
            w.data_start = body;
            w.data_size = size;
            // Only an all-ones size in an RF64 file refers to the ds64 chunk; any other 32-bit
            // size is taken as it stands.
            if (w.rf64 && size == 0xFFFFFFFFu) {
                if (!have_ds64) return "is an RF64 file without its ds64 chunk";
                w.data_size = ds64_data_size;
            }
            // Comparing with the bytes left avoids adding data_start to a 64-bit size from the
            // file, which could overflow. The loop condition ensures data_start is not past
            // file_size. With 1000 bytes and data_start 44, up to 956 bytes of samples are
            // accepted.
            if (w.data_size > file_size - w.data_start)
                return "is truncated: its header declares " + std::to_string(w.data_size) +
                       " bytes of samples, the file holds " + std::to_string(file_size - w.data_start);
            out = w;
            return {};
        }
        // Every other chunk is stepped over whole; odd sizes carry a pad byte.
        pos = body + size + (size & 1u);
    }
    return have_fmt ? "has no data chunk" : "has no fmt chunk";
}

// What libsndfile is shown of a walked file: a header written here (the RIFF words, or for
// sample data past 4 GB the RF64 words and a ds64 chunk, the file's own format chunk and a data
// chunk of the walked size), then the file's sample bytes. libsndfile so parses none of the
// file's chunks but its format: it loops without end over some damaged ones (a list after the
// samples whose entry declares 4 GB, a ds64 chunk whose sizes disagree with the data chunk's),
// which the walk steps over by their sizes.
class ShownWave {
public:
    // Builds the whole replacement header once, in file order. The body has to read through
    // read_file_, because the parameter has already been moved from.
    ShownWave(const WaveLayout& w, ReadAt read_file) : read_file_(std::move(read_file)), data_start_(w.data_start), data_size_(w.data_size) {
        // The format chunk as the file has it, at most its extensible form (40 bytes).
        const std::uint32_t format_size = std::min<std::uint32_t>(w.format_size, 40);
        std::vector<std::uint8_t> format(format_size);
        if (read_file_(w.format_start, format_size, format.data()) < format_size) format.clear();
        // Chunks start at even offsets. The pad byte is written but not counted in the declared
        // size: a 17-byte format is announced as 17 and takes 18 bytes.
        if (format.size() % 2 != 0) format.push_back(0);
        // The margin of 128 leaves room for the header bytes that the RIFF size also counts, at
        // most 60 without ds64, so that size fits in 32 bits whenever the plain form is chosen.
        const bool rf64 = w.data_size > 0xFFFFFFFFull - 128;
        // Counts everything after the first 8 bytes: "WAVE", the ds64 chunk (8 + 28) if present,
        // then the format and data chunks with their 8-byte headers. A 16-byte format and 1000
        // bytes of samples give 4 + 8 + 16 + 8 + 1000 = 1036.
        const std::uint64_t riff = 4 + (rf64 ? 36 : 0) + 8 + format.size() + 8 + w.data_size;
        put(rf64 ? "RF64" : "RIFF", 4);
        put32(rf64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(riff));
        put("WAVE", 4);
        if (rf64) {
            put("ds64", 4);
            // The body is three 64-bit values and a 32-bit table length of 0: 3 x 8 + 4 = 28.
            put32(28);
            put64(riff);
            put64(w.data_size);
            put64(w.data_size / static_cast<std::uint64_t>(std::max(1, w.bytes_per_sample * w.channels)));
            put32(0);
        }
        put("fmt ", 4);
        put32(format_size);
        put(format.data(), format.size());
        put("data", 4);
        put32(rf64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(w.data_size));
    }

    static sf_count_t length(void* u) { return static_cast<ShownWave*>(u)->size(); }
    static sf_count_t seek(sf_count_t offset, int whence, void* u) {
        auto* f = static_cast<ShownWave*>(u);
        const sf_count_t base = whence == SEEK_CUR ? f->pos_ : whence == SEEK_END ? f->size() : 0;
        // Keeps pos_ between 0 and size(), which read() needs for its count of remaining bytes not
        // to go negative.
        f->pos_ = std::clamp<sf_count_t>(base + offset, 0, f->size());
        return f->pos_;
    }
    // One request may span the built header and the file's samples. With a 44-byte head, pos_ 40
    // and 100 bytes wanted, 4 come from head_ and 96 from data_start_ on.
    static sf_count_t read(void* ptr, sf_count_t count, void* u) {
        auto* f = static_cast<ShownWave*>(u);
        auto* out = static_cast<std::uint8_t*>(ptr);
        const sf_count_t n = std::clamp<sf_count_t>(count, 0, f->size() - f->pos_);
        sf_count_t done = 0;
        const auto head = static_cast<sf_count_t>(f->head_.size());
        if (f->pos_ < head) {
            done = std::min(n, head - f->pos_);
            std::memcpy(out, f->head_.data() + f->pos_, static_cast<std::size_t>(done));
        }
        if (done < n) {
            // This point is reached only once the head is used up, so pos_ + done - head is not
            // negative.
            const std::uint64_t at = f->data_start_ + static_cast<std::uint64_t>(f->pos_ + done - head);
            done += static_cast<sf_count_t>(f->read_file_(at, static_cast<std::size_t>(n - done), out + done));
        }
        // The position moves by what was delivered, so a short read of the file leaves it in step
        // with the bytes handed out.
        f->pos_ += done;
        return done;
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* u) { return static_cast<ShownWave*>(u)->pos_; }

    // libsndfile keeps `this` as the user pointer for its callbacks, so the object must neither
    // move nor be destroyed before sf_close.
    SNDFILE* open(SF_INFO& info) {
        SF_VIRTUAL_IO io{length, seek, read, write, tell};
        return sf_open_virtual(&io, SFM_READ, &info, this);
    }

private:
    sf_count_t size() const { return static_cast<sf_count_t>(head_.size() + data_size_); }
    void put(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        head_.insert(head_.end(), b, b + n);
    }
    void put32(std::uint32_t v) {
        for (int k = 0; k < 4; ++k) head_.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    void put64(std::uint64_t v) {
        put32(static_cast<std::uint32_t>(v));
        put32(static_cast<std::uint32_t>(v >> 32));
    }

    ReadAt read_file_;
    std::uint64_t data_start_ = 0, data_size_ = 0;
    // Must not change after construction: both the reported length and the mapping of positions to
    // file offsets depend on its size.
    std::vector<std::uint8_t> head_;
    sf_count_t pos_ = 0;
};

// Reads the samples libsndfile gives for a file whose layout the walk has checked.
bool read_samples(SNDFILE* f, const SF_INFO& info, const WaveLayout& w, const std::string& name, AudioData& out,
                  std::string& error) {
    // The buffer below is sized by the walk's channel count, while libsndfile writes info.channels
    // values per frame; if they differed, the read could run past the buffer.
    if (info.channels != w.channels || info.samplerate != w.sample_rate) {
        error = name + " could not be read: its header does not agree with itself";
        return false;
    }
    // The division drops an incomplete last frame: 1003 bytes at 4 bytes per frame give 250
    // frames.
    const std::uint64_t declared_frames = w.data_size / static_cast<std::uint64_t>(w.bytes_per_sample * w.channels);
    // The limit counts values over all channels, so a stereo file may have half as many frames as
    // a mono one. The product cannot overflow, being no larger than data_size.
    if (declared_frames * static_cast<std::uint64_t>(w.channels) > max_samples) {
        error = name + " is too long to load (" + std::to_string(declared_frames) + " frames)";
        return false;
    }
    AudioData a;
    a.layout = w;
    a.samples.resize(static_cast<std::size_t>(declared_frames) * static_cast<std::size_t>(w.channels));
    const sf_count_t got =
        declared_frames == 0 ? 0 : sf_readf_int(f, a.samples.data(), static_cast<sf_count_t>(declared_frames));
    // A short count fails the whole load; no partly filled samples are passed on.
    if (got < 0 || static_cast<std::uint64_t>(got) != declared_frames) {
        error = name + " is truncated or damaged: " + std::to_string(got < 0 ? 0 : got) + " of " +
                std::to_string(declared_frames) + " frames could be read";
        return false;
    }
    // libsndfile scales every PCM width to the full 32-bit range; shift back to the file's own.
    const int shift = 32 - w.bits_per_sample;
    // A 16-bit value of -3 arrives as -196608, and shifting right by 16 gives -3 again, as the
    // shift keeps the sign. 32-bit files need no shift.
    if (shift > 0) {
        for (std::int32_t& v : a.samples) v >>= shift;
    }
    a.frames = static_cast<std::int64_t>(declared_frames);
    out = std::move(a);
    return true;
}

}  // namespace

std::string walk_wave_chunks(std::span<const std::uint8_t> bytes, std::uint64_t file_size, WaveLayout& out) {
    // The smaller size bounds the walk, so the data chunk is measured against it and it becomes
    // the layout's file_size.
    return walk(reader_of(bytes), std::min<std::uint64_t>(file_size, bytes.size()), out);
}

bool probe_audio_file(const std::string& path, WaveLayout& out, std::string& error) {
    // Opening at the end lets tellg give the file size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "Unable to open wave file: " + path;
        return false;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(static_cast<std::streamoff>(in.tellg()));
    const ReadAt read_at = [&](std::uint64_t offset, std::size_t n, std::uint8_t* buf) -> std::size_t {
        // A read that hit the end leaves the stream in a failed state, in which seekg would do
        // nothing; clearing it makes each read independent of the last.
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char*>(buf), static_cast<std::streamsize>(n));
        return static_cast<std::size_t>(in.gcount());
    };
    const std::string why = walk(read_at, size, out);
    if (!why.empty()) {
        error = path + " " + why;
        return false;
    }
    return true;
}

// Goes through the file twice: the probe checks the layout, then a second handle feeds the samples
// to libsndfile. `out` is emptied first and filled only at the very end, so any failure leaves it
// empty.
bool read_audio_file(const std::string& path, AudioData& out, std::string& error) {
    out = AudioData{};
    WaveLayout w;
    if (!probe_audio_file(path, w, error)) return false;
    // Declared before `shown`, whose reader refers to it, so it is closed after `shown` is gone,
    // on every return path.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        error = "Unable to open wave file: " + path;
        return false;
    }
    ShownWave shown(w, [&file](std::uint64_t offset, std::size_t n, std::uint8_t* buf) -> std::size_t {
        // fseeko takes an off_t, so offsets past 2 GiB work where long has 32 bits.
        if (::fseeko(file.get(), static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
        return std::fread(buf, 1, n, file.get());
    });
    // libsndfile expects the format field to be 0 when opening for reading.
    SF_INFO info{};
    SNDFILE* f = shown.open(info);
    if (f == nullptr) {
        // Without a handle, sf_strerror(nullptr) gives the reason the last open failed.
        error = path + " could not be read: " + sf_strerror(nullptr);
        return false;
    }
    const bool ok = read_samples(f, info, w, path, out, error);
    sf_close(f);
    return ok;
}

// Follows the same steps as read_audio_file with the span as source. The samples are copied out,
// so `bytes` need only last for the call.
bool read_audio_bytes(std::span<const std::uint8_t> bytes, const std::string& name, AudioData& out,
                      std::string& error) {
    out = AudioData{};
    WaveLayout w;
    const std::string why = walk_wave_chunks(bytes, bytes.size(), w);
    if (!why.empty()) {
        error = name + " " + why;
        return false;
    }
    ShownWave shown(w, reader_of(bytes));
    SF_INFO info{};
    SNDFILE* f = shown.open(info);
    if (f == nullptr) {
        error = name + " could not be read: " + sf_strerror(nullptr);
        return false;
    }
    const bool ok = read_samples(f, info, w, name, out, error);
    sf_close(f);
    return ok;
}

bool wave_name_time(const std::string& path, WaveNameTime& out) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // 8 digits, a separator and 6 digits make 15 characters; this also keeps the indexing below
    // within the name.
    if (name.size() < 15) return false;
    const auto number = [&](std::size_t at, std::size_t n, int& v) {
        v = 0;
        for (std::size_t k = at; k < at + n; ++k) {
            if (name[k] < '0' || name[k] > '9') return false;
            v = v * 10 + (name[k] - '0');
        }
        return true;
    };
    WaveNameTime t;
    // Position 8 is skipped, so any separator passes. Only digits are tested, not calendar ranges.
    // `t` is copied out only when all six fields parse.
    if (!number(0, 4, t.year) || !number(4, 2, t.month) || !number(6, 2, t.day) || !number(9, 2, t.hour) ||
        !number(11, 2, t.minute) || !number(13, 2, t.second))
        return false;
    out = t;
    return true;
}

std::vector<float> waveform_pairs(const AudioData& a) {
    std::vector<float> xy;
    const std::int64_t n = a.frames;
    const int c = std::max(a.layout.channels, 1);
    if (n <= 0) return xy;
    std::int64_t peak = 0;
    // Magnitudes are taken in 64 bits because the lowest 32-bit value has no positive counterpart
    // in 32 bits.
    for (std::int32_t v : a.samples) peak = std::max<std::int64_t>(peak, v < 0 ? -std::int64_t{v} : v);
    xy.resize(static_cast<std::size_t>(n) * 2);
    for (std::int64_t i = 0; i < n; ++i) {
        std::int64_t v = 0;
        for (int k = 0; k < c; ++k) {
            const std::int64_t s = a.samples[static_cast<std::size_t>(i * c + k)];
            // The value keeps its sign: channels 300 and -500 give -500. On equal magnitudes the
            // earlier channel wins.
            if ((s < 0 ? -s : s) > (v < 0 ? -v : v)) v = s;
        }
        // Four frames give x = -2, -1, 0 and 1; the right edge 2 is not reached.
        xy[static_cast<std::size_t>(2 * i)] = static_cast<float>(static_cast<double>(i) / static_cast<double>(n) * 4.0 - 2.0);
        xy[static_cast<std::size_t>(2 * i + 1)] =
            peak == 0 ? 0.0f : static_cast<float>(static_cast<double>(v) / static_cast<double>(peak) * 0.2);
    }
    return xy;
}

std::vector<std::int16_t> audio_span_16(const AudioData& a, double u0, double u1) {
    std::vector<std::int16_t> out;
    // A NaN is unequal to itself. It is refused here because clamping would not remove it and
    // converting it to an integer is undefined.
    if (a.frames <= 0 || !(u0 == u0) || !(u1 == u1)) return out;
    if (u1 < u0) std::swap(u0, u1);
    const auto frame = [&](double u) {
        return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::clamp(u, 0.0, 1.0) * static_cast<double>(a.frames)), 0,
                                        a.frames);
    };
    // f1 is exclusive: with 1000 frames, 0.25 to 0.5 gives frames 250 to 499, and u1 = 1 takes in
    // the last frame.
    const std::int64_t f0 = frame(u0), f1 = frame(u1);
    const int c = std::max(a.layout.channels, 1);
    // At most one of the two shifts is nonzero: 24-bit samples go down by 8 (8388607 becomes
    // 32767), 8-bit ones go up by 8 (-128 becomes -32768).
    const int shift = std::max(0, a.layout.bits_per_sample - 16);
    const int up = std::max(0, 16 - a.layout.bits_per_sample);
    out.reserve(static_cast<std::size_t>((f1 - f0) * c));
    // Runs over single values, starting and ending on frame boundaries, so the channels stay
    // interleaved.
    for (std::int64_t k = f0 * c; k < f1 * c; ++k) {
        const std::int32_t v = a.samples[static_cast<std::size_t>(k)];
        out.push_back(static_cast<std::int16_t>(shift > 0 ? (v >> shift) : v * (1 << up)));
    }
    return out;
}

std::vector<std::int32_t> trigger_histogram(const std::vector<std::int64_t>& triggers, std::int64_t start,
                                            std::int64_t stop) {
    std::vector<std::int32_t> h(400, 0);
    // Also keeps the division by span below from dividing by zero.
    if (stop <= start) return h;
    const double span = static_cast<double>(stop - start);
    for (std::int64_t s : triggers) {
        if (s < start || s >= stop) continue;
        // With start 1000 and stop 2000, a trigger at 1250 gives 0.25 x 400 = bin 100.
        const auto bin = static_cast<std::int64_t>(static_cast<double>(s - start) / span * 400.0);
        // In a very long span, a trigger just before stop can round to 400 in double arithmetic;
        // the clamp puts it in the last bin, 399.
        ++h[static_cast<std::size_t>(std::clamp<std::int64_t>(bin, 0, 399))];
    }
    return h;
}

}  // namespace vekt
