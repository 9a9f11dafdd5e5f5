/*
 * Fills flat arrays with the acceleration, magnetometer and pressure samples of a whole logger
 * file. load_all_channel_data walks the file in 512-byte sectors and hands every step-th one to
 * the caller's decoder, together with the running sample index and the arrays. The count the
 * decoder returns moves that index on. The arrays need their size from allocate first, because put
 * drops samples outside it.
 */
#include "input/whole_file_dr_loader.h"

#include <cstdio>
#include <memory>

#include "platform/platform.h"

namespace vekt {

namespace {
constexpr std::int64_t kSector = 512;
constexpr std::int64_t kConsoleEvery = 18518;  // sectors between console progress lines
}  // namespace

void WholeFileDrArrays::allocate(std::int64_t samples) {
    total = samples > 0 ? samples : 0;
    // Six floats per sample: three axes times two copies.
    all_dr_acc_array.assign(static_cast<std::size_t>(6 * total), 0.0f);
    all_mag_array.assign(static_cast<std::size_t>(6 * total), 0.0f);
    all_pressure_array.assign(static_cast<std::size_t>(total), 0.0f);
}

void WholeFileDrArrays::put(std::int64_t i, const float acc[3], const float mag[3], float pressure) {
    if (i < 0 || i >= total) return;
    for (int k = 0; k < 3; ++k) {
        const auto a = static_cast<std::size_t>(3 * i + k);
        // The second copy starts total samples later: with total = 4, sample 1 fills elements 3 to
        // 5 and 15 to 17.
        const auto b = static_cast<std::size_t>(3 * (i + total) + k);
        all_dr_acc_array[a] = all_dr_acc_array[b] = acc[k];
        all_mag_array[a] = all_mag_array[b] = mag[k];
    }
    all_pressure_array[static_cast<std::size_t>(i)] = pressure;
}

bool load_all_channel_data(const std::string& path, DrLayout layout, int step, const DrSectorDecoder& decode,
                           WholeFileDrArrays& arrays, Console& console, Prompts& prompts) {
    if (layout == DrLayout::Unsupported || !decode) {
        prompts.message("Loading the whole file for dead reckoning is not available for this file type.");
        return false;
    }
    arrays.all_mag_event_divisor = layout == DrLayout::Pebble32Gb ? 38 : 54;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) {
        prompts.message(path + ": cannot be opened");
        return false;
    }
    std::fseek(f.get(), 0, SEEK_END);
    const long size = std::ftell(f.get());
    // Whole sectors only; a trailing partial one is not counted.
    const std::int64_t sectors = size > 0 ? size / kSector : 0;
    if (step < 1) step = 1;
    unsigned char sector[kSector];
    unsigned char marker[2] = {0, 0};
    std::int64_t index = 0;
    for (std::int64_t s = 2, n = 0; s < sectors; ++s, ++n) {
        if (std::fseek(f.get(), static_cast<long>(s * kSector), SEEK_SET) != 0 ||
            std::fread(sector, 1, kSector, f.get()) != static_cast<std::size_t>(kSector))
            break;
        // Compared on skipped sectors too, so the end of the recording is found whatever the step.
        if (s == 2) marker[0] = sector[10], marker[1] = sector[11];
        else if (sector[10] != marker[0] || sector[11] != marker[1]) break;  // end of this recording
        // n is 0 at sector 2, so step 3 decodes sectors 2, 5 and 8. The index grows only by
        // samples written, which packs them without gaps.
        if (n % step == 0) index += decode(sector, index, arrays);
        if (n % kConsoleEvery == 0)
            console.write_line("Loading all acc/mag/pressure data --> " + std::to_string(100 * s / sectors) + "%");
    }
    console.write_line("Final --> " + std::to_string(index));
    return true;
}

}  // namespace vekt
