// The wave reader: files written by libsndfile load to exactly the samples written, in every
// channel, at 16 and 24 bits and in the RF64 container; damaged, truncated and foreign files give
// a message naming the file.
#include "input/audio_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fixtures/wav_writer.h"
#include "support/test_support.h"

namespace vekt {
namespace {

using fixtures::WavFormat;

struct GoodCase {
    const char* name;
    WavFormat wav_format;
    std::int64_t frames;
};

// Each format makes a round trip: written to disk, read back by path, then read again from the
// same bytes in memory. Both readers must return the integers unscaled.
TEST(AudioFileReader, LoadsExactlyTheSamplesWritten) {
    // The odd frame counts matter for 24-bit mono: 513 * 3 = 1539 and 99 * 3 = 297 bytes are odd,
    // so those sample chunks need a pad byte.
    const GoodCase cases[] = {
        {"mono16", {1, 8000, 16, false}, 1001},
        {"stereo16", {2, 44100, 16, false}, 777},
        {"mono24", {1, 22050, 24, false}, 513},
        {"stereo24", {2, 96000, 24, false}, 300},
        {"rf64_stereo16", {2, 48000, 16, true}, 640},
        {"rf64_mono24", {1, 16000, 24, true}, 99},
        {"one_frame", {1, 8000, 16, false}, 1},
    };
    testing::TempDir dir;
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".wav");
        const std::vector<std::int32_t> written = fixtures::wav_test_samples(c.wav_format, c.frames);
        ASSERT_TRUE(fixtures::write_wav(path, c.wav_format, written));
        const std::vector<std::uint8_t> bytes = fixtures::file_bytes(path);
        // Makes sure the writer produced the intended container; otherwise the RF64 cases could
        // pass on plain RIFF files.
        ASSERT_EQ(std::memcmp(bytes.data(), c.wav_format.rf64 ? "RF64" : "RIFF", 4), 0);

        AudioData a;
        std::string error;
        ASSERT_TRUE(read_audio_file(path, a, error)) << error;
        EXPECT_EQ(a.frames, c.frames);
        EXPECT_EQ(a.layout.channels, c.wav_format.channels);
        EXPECT_EQ(a.layout.sample_rate, c.wav_format.rate);
        EXPECT_EQ(a.layout.bits_per_sample, c.wav_format.bits);
        EXPECT_EQ(a.layout.bytes_per_sample, c.wav_format.bits / 8);
        EXPECT_EQ(a.layout.rf64, c.wav_format.rf64);
        // The size is in bytes over all channels: 777 stereo frames of 16 bits give 777 * 2 * 16 /
        // 8 = 3108.
        EXPECT_EQ(a.layout.data_size, static_cast<std::uint64_t>(c.frames * c.wav_format.channels * c.wav_format.bits / 8));
        // The samples are the last chunk in these files, so its start, size and padding must add
        // up to the file's length. The size itself does not count the pad byte.
        EXPECT_EQ(a.layout.data_start + a.layout.data_size + (a.layout.data_size & 1), bytes.size());  // pad byte
        EXPECT_EQ(a.samples, written);

        AudioData m;
        ASSERT_TRUE(read_audio_bytes(bytes, path, m, error)) << error;
        EXPECT_EQ(m.samples, written);
        EXPECT_EQ(m.frames, c.frames);
    }
}

// Builds a file by hand, because the walk has to be tried on a chunk of odd size placed before the
// format chunk.
TEST(AudioFileReader, StepsOverChunksByTheirSizes) {
    std::vector<std::uint8_t> b;
    const auto put = [&](const char* id) { b.insert(b.end(), id, id + 4); };
    // Wave files store numbers with the low byte first, hence the rising shift.
    const auto u32 = [&](std::uint32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    };
    const auto u16 = [&](std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    put("RIFF");
    // The RIFF size is only known once all chunks are in, so it starts as 0 and is patched below.
    u32(0);
    put("WAVE");
    // A chunk of odd size whose body begins with the word "data": a walk that steps by words
    // instead of by chunk sizes takes it for the sample chunk.
    put("junk");
    // The body is 4 + 4 + 1 = 9 bytes. The pad byte after it is not counted but must be stepped
    // over, or the next chunk id is read one byte off.
    u32(9);
    put("data");
    // As a chunk size this reaches far past the end, so taking the decoy for the sample chunk
    // cannot go unnoticed.
    u32(0x7FFFFFFF);
    b.push_back('X');
    b.push_back(0);  // pad byte
    put("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    put("data");
    u32(8);
    // The two extremes of the 16-bit range show that the sign survives widening to 32 bits.
    for (std::int16_t v : {std::int16_t{100}, std::int16_t{-200}, std::int16_t{32767}, std::int16_t{-32768}})
        u16(static_cast<std::uint16_t>(v));
    // The field leaves out the id and itself, which are 8 bytes: a file of 70 bytes stores 62.
    const std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);

    testing::TempDir dir;
    const std::string path = dir.file("odd_chunk.wav");
    fixtures::write_bytes(path, b);
    AudioData a;
    std::string error;
    ASSERT_TRUE(read_audio_file(path, a, error)) << error;
    // The terms are the RIFF header, the junk header, its 9 bytes plus padding, the format header
    // and body, and the data header: 62 in all.
    EXPECT_EQ(a.layout.data_start, 12u + 8 + 10 + 8 + 16 + 8);
    EXPECT_EQ(a.samples, (std::vector<std::int32_t>{100, -200, 32767, -32768}));
}

// One way to spoil a good file. The edit works in place on a copy of the bytes, and the words tell
// which check refused it, so a file rejected for another reason still fails the test.
struct BadCase {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* words;  // expected in the message besides the file name
};

TEST(AudioFileReader, DamagedTruncatedAndForeignFilesGiveAMessageNamingTheFile) {
    testing::TempDir dir;
    const WavFormat mono{1, 8000, 16, false};
    const std::string good = dir.file("good.wav");
    ASSERT_TRUE(fixtures::write_wav(good, mono, fixtures::wav_test_samples(mono, 500)));
    const std::vector<std::uint8_t> base = fixtures::file_bytes(good);
    WaveLayout layout;
    // The layout of the undamaged file tells the edits below where its samples begin.
    ASSERT_EQ(walk_wave_chunks(base, base.size(), layout), "");
    const std::size_t fmt = 12;  // libsndfile writes "fmt " first
    ASSERT_EQ(std::memcmp(base.data() + fmt, "fmt ", 4), 0);

    const WavFormat rf{2, 8000, 16, true};
    const std::string rf_path = dir.file("good_rf64.wav");
    ASSERT_TRUE(fixtures::write_wav(rf_path, rf, fixtures::wav_test_samples(rf, 200)));
    const std::vector<std::uint8_t> rf_base = fixtures::file_bytes(rf_path);

    // The edits address fields by offset. After the 8-byte chunk header the format tag is at fmt +
    // 8, the channel count at fmt + 10, the rate at fmt + 12 and the bits per sample at fmt + 22.
    // The data chunk's size is the four bytes before data_start, and its whole header starts 8
    // bytes before it, so cutting there removes the chunk itself. The file holds 500 * 2 = 1000
    // sample bytes, so losing 101 leaves fewer than the header declares.
    const BadCase cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "too short"},
        {"text", [](auto& b) { b.assign({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '\n'}); }, "not a RIFF"},
        {"truncated", [](auto& b) { b.resize(b.size() - 101); }, "truncated"},
        {"header_only", [&](auto& b) { b.resize(layout.data_start - 8); }, "no data chunk"},
        {"no_channels", [&](auto& b) { b[fmt + 10] = 0; b[fmt + 11] = 0; }, "no audio channel"},
        {"rate_zero", [&](auto& b) { std::fill(b.begin() + fmt + 12, b.begin() + fmt + 16, 0); }, "sampling rate of 0"},
        {"float_format", [&](auto& b) { b[fmt + 8] = 3; }, "not PCM"},
        {"bits_zero", [&](auto& b) { b[fmt + 22] = 0; }, "-bit samples"},
        {"huge_data", [&](auto& b) { std::fill(b.begin() + static_cast<long>(layout.data_start) - 4, b.begin() + static_cast<long>(layout.data_start), 0xFF); }, "truncated"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps the damage from adding up.
        std::vector<std::uint8_t> b = base;
        c.damage(b);
        const std::string path = dir.file(std::string("bad_") + c.name + ".wav");
        fixtures::write_bytes(path, b);
        AudioData a;
        std::string error;
        EXPECT_FALSE(read_audio_file(path, a, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.words), std::string::npos) << error;
        // A refused file must not leave samples behind in the output.
        EXPECT_TRUE(a.samples.empty());
        AudioData m;
        std::string error2;
        EXPECT_FALSE(read_audio_bytes(b, "memory", m, error2));
        EXPECT_NE(error2.find(c.words), std::string::npos) << error2;
    }

    // An RF64 file cut short, and one whose ds64 data size reaches past its end.
    std::vector<std::uint8_t> cut = rf_base;
    // The sizes in the header still describe the full file, so the samples now end too early.
    cut.resize(cut.size() - 7);
    std::vector<std::uint8_t> big = rf_base;
    // An RF64 file keeps its 64-bit sizes in this chunk, and the edit below counts on finding it
    // right after "WAVE".
    ASSERT_EQ(std::memcmp(big.data() + 12, "ds64", 4), 0);
    big[20 + 8 + 4] = 0x7F;  // high byte of the data size's low word
    for (const auto& b : {cut, big}) {
        const std::string path = dir.file("bad_rf64.wav");
        fixtures::write_bytes(path, b);
        AudioData a;
        std::string error;
        EXPECT_FALSE(read_audio_file(path, a, error));
        EXPECT_NE(error.find("truncated"), std::string::npos) << error;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }

    AudioData a;
    std::string error;
    EXPECT_FALSE(read_audio_file(dir.file("missing.wav"), a, error));
    EXPECT_EQ(error, "Unable to open wave file: " + dir.file("missing.wav"));
}

// A recorder writes a handful of chunks before the samples; a file of millions of empty chunks is
// refused after the first 256, whichever way it is read, and a file with many (but not too many)
// notes before its samples still loads.
TEST(AudioFileReader, AFileOfEmptyChunksIsRefusedAfterTheFirstFewHundred) {
    testing::TempDir dir;
    const WavFormat mono{1, 8000, 16, false};
    const std::string good = dir.file("good.wav");
    ASSERT_TRUE(fixtures::write_wav(good, mono, fixtures::wav_test_samples(mono, 64)));
    const std::vector<std::uint8_t> base = fixtures::file_bytes(good);
    // `n` empty "JUNK" chunks after "WAVE", then the file's own chunks.
    const auto with_chunks = [&](std::size_t n) {
        // The first 12 bytes are the RIFF id, its size and "WAVE"; the new chunks must go behind
        // them.
        std::vector<std::uint8_t> b(base.begin(), base.begin() + 12);
        // Each is just a header with size 0, so it costs 8 bytes and moves the walk only past
        // itself.
        for (std::size_t k = 0; k < n; ++k) b.insert(b.end(), {'J', 'U', 'N', 'K', 0, 0, 0, 0});
        b.insert(b.end(), base.begin() + 12, base.end());
        const auto riff = static_cast<std::uint32_t>(std::min<std::size_t>(b.size() - 8, 0xFFFFFFFFu));
        std::memcpy(b.data() + 4, &riff, 4);
        return b;
    };
    struct Case {
        const char* name;
        std::size_t chunks;
        bool loads;
    };
    constexpr std::size_t most = 256;  // chunks the walk steps through
    // The file's own chunks count too: 256 - 8 leaves room for them, while 256 empty ones use up
    // the limit before the samples are reached. The last case is 1048576 chunks, about 8 MB.
    const Case cases[] = {{"a few notes", 3, true},
                          {"a couple of hundred notes", most - 8, true},
                          {"one chunk too many", most, false},
                          {"a million", std::size_t{1} << 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> b = with_chunks(c.chunks);
        const std::string path = dir.file(std::string(c.name) + ".wav");
        fixtures::write_bytes(path, b);
        AudioData a;
        std::string error;
        WaveLayout w;
        if (c.loads) {
            ASSERT_TRUE(read_audio_file(path, a, error)) << error;
            EXPECT_EQ(a.samples, fixtures::wav_test_samples(mono, 64));
            EXPECT_EQ(walk_wave_chunks(b, b.size(), w), "");
            continue;
        }
        EXPECT_FALSE(probe_audio_file(path, w, error));
        EXPECT_EQ(error, path + " holds more than 256 chunks before its samples: it is not a wave file a recorder writes");
        EXPECT_FALSE(read_audio_file(path, a, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_TRUE(a.samples.empty());
        // The walk is given no path, so only the reason can be looked for here.
        EXPECT_NE(walk_wave_chunks(b, b.size(), w).find("more than 256 chunks"), std::string::npos);
    }
}

TEST(AudioFileReader, SilentFileDrawsAFlatLineAndLoudOneSpansPlusMinusPointTwo) {
    testing::TempDir dir;
    const WavFormat stereo{2, 8000, 16, false};
    const std::string silent = dir.file("silent.wav");
    ASSERT_TRUE(fixtures::write_wav(silent, stereo, std::vector<std::int32_t>(2 * 50, 0)));
    AudioData a;
    std::string error;
    ASSERT_TRUE(read_audio_file(silent, a, error)) << error;
    const std::vector<float> flat = waveform_pairs(a);
    ASSERT_EQ(flat.size(), 100u);
    for (std::size_t i = 0; i < 50; ++i) {
        // x runs from -2 up to, but not including, 2: frame 0 is at -2, frame 25 at 0 and frame 49
        // at 1.92.
        EXPECT_FLOAT_EQ(flat[2 * i], static_cast<float>(i / 50.0 * 4 - 2));
        // The peak of a silent file is 0. Dividing by it would give NaN, which fails this
        // comparison.
        EXPECT_EQ(flat[2 * i + 1], 0.0f);
    }

    // Frame values: the larger magnitude of the two channels, over the file's peak of 1000.
    const std::string loud = dir.file("loud.wav");
    // Four interleaved stereo frames. The larger magnitude keeps its sign: -1000 gives -0.2, 500
    // gives 0.1, and the pair -3, 2 gives -0.0006.
    ASSERT_TRUE(fixtures::write_wav(loud, stereo, {10, -1000, 500, 20, 0, 0, -3, 2}));
    ASSERT_TRUE(read_audio_file(loud, a, error)) << error;
    const std::vector<float> w = waveform_pairs(a);
    ASSERT_EQ(w.size(), 8u);
    EXPECT_FLOAT_EQ(w[1], -0.2f);
    EXPECT_FLOAT_EQ(w[3], 0.1f);
    EXPECT_FLOAT_EQ(w[5], 0.0f);
    EXPECT_FLOAT_EQ(w[7], static_cast<float>(-3.0 / 1000 * 0.2));
    // Frame 3 of 4 lies at 3 / 4 * 4 - 2 = 1.
    EXPECT_FLOAT_EQ(w[6], 1.0f);
}

TEST(AudioFileReader, NameCarriesStartDateAndTime) {
    WaveNameTime t;
    // The folders are ignored; the file name is read as eight date digits, an underscore and six
    // time digits.
    ASSERT_TRUE(wave_name_time("/data/seal/20240315_142530.wav", t));
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 15);
    EXPECT_EQ(t.hour, 14);
    EXPECT_EQ(t.minute, 25);
    EXPECT_EQ(t.second, 30);
    // In turn: no digits at all, a date one digit short, a letter in the seconds, and a name that
    // ends after the year.
    for (const char* bad : {"/x/seal.wav", "/x/2024031_142530.wav", "/x/20240315_14253x.wav", "/x/2024"})
        EXPECT_FALSE(wave_name_time(bad, t)) << bad;
}

TEST(AudioFileReader, TriggerHistogramBins) {
    // 400 bins over 0 to 1000 are 2.5 wide, so 250 falls in bin 100 and 999 in bin 399. The upper
    // bound is exclusive: 1000 is dropped, as is -1.
    const std::vector<std::int32_t> h = trigger_histogram({0, 250, 999, 1000, -1}, 0, 1000);
    ASSERT_EQ(h.size(), 400u);
    for (std::size_t k = 0; k < 400; ++k) EXPECT_EQ(h[k], (k == 0 || k == 100 || k == 399) ? 1 : 0) << k;
    // A range of no width still returns all 400 bins, each of them zero.
    const std::vector<std::int32_t> empty = trigger_histogram({5}, 10, 10);
    EXPECT_EQ(std::count(empty.begin(), empty.end(), 0), 400);
}

}  // namespace
}  // namespace vekt
