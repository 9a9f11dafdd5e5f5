// Wave and RF64 files: the chunk walk and the sample reader through libsndfile's virtual I/O on
// the bytes. A file either reads whole, with as many samples as its header declares, or gives a
// message.
#include <span>
#include <string>

#include "input/audio_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    const std::span<const std::uint8_t> bytes(data, size);
    AudioData a;
    std::string error;
    if (!read_audio_bytes(bytes, "fuzz.wav", a, error)) {
        if (error.find("fuzz.wav") == std::string::npos || !a.samples.empty()) __builtin_trap();
        return 0;
    }
    const WaveLayout& w = a.layout;
    if (w.channels < 1 || w.sample_rate < 1 || w.data_start + w.data_size > size) __builtin_trap();
    if (a.samples.size() != static_cast<std::size_t>(a.frames) * static_cast<std::size_t>(w.channels)) __builtin_trap();
    const std::int64_t top = std::int64_t{1} << (w.bits_per_sample - 1);
    for (std::int32_t v : a.samples)
        if (v < -top || v >= top) __builtin_trap();
    const std::vector<float> xy = waveform_pairs(a);
    for (float f : xy)
        if (f != f || f < -2.0f || f > 2.0f) __builtin_trap();
    return 0;
}
