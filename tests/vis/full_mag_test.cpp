// The sampling, selection and hit test of full magnetometry's row, against rules written here.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vis/full_mag.h"

namespace vekt {
namespace {

// The sample step never lets a file make more than 1000 sub-spheres.
TEST(FullMag, StepKeepsTheSubSpheresWithinTheFlags) {
    struct Case {
        std::int64_t total, size, requested, want;
    } cases[] = {
        {14400, 100, 1, 1},         {14400, 100, 3, 3},        {100000, 100, 1, 1},
        {100001, 100, 1, 2},        {10'000'000, 100, 1, 100}, {10'000'000, 200000, 0, 1},
        {5'000'000'000, 200000, 1, 25},
    };
    for (const Case& c : cases) {
        const std::int64_t step = full_mag_step(c.total, c.size, c.requested);
        EXPECT_EQ(step, c.want) << c.total << " " << c.size;
        const std::int64_t points = (c.total + step - 1) / step;
        EXPECT_LE((points + c.size - 1) / c.size, 1000) << c.total;
    }
}

// Taking from ranges that start anywhere keeps exactly the samples whose whole-file number is a
// multiple of the step, and never more than 1000 sub-spheres.
TEST(FullMag, TakeKeepsEveryStepthSampleAcrossRanges) {
    FullMagData d;
    d.sphere_size = 4;
    d.step = 3;
    std::vector<std::int32_t> x, y, z;
    for (int i = 0; i < 20; ++i) {
        x.push_back(i * 4096);
        y.push_back(-i * 4096);
        z.push_back(2048);
    }
    const std::span<const std::int32_t> X(x), Y(y), Z(z);
    full_mag_take(d, 0, X.subspan(0, 7), Y.subspan(0, 7), Z.subspan(0, 7));
    full_mag_take(d, 7, X.subspan(7, 6), Y.subspan(7, 6), Z.subspan(7, 6));
    full_mag_take(d, 13, X.subspan(13), Y.subspan(13), Z.subspan(13));
    std::vector<float> want;
    for (int i = 0; i < 20; i += 3) want.insert(want.end(), {static_cast<float>(i), static_cast<float>(-i), 0.5f});
    EXPECT_EQ(d.all_mag_array, want);

    FullMagData big;
    big.sphere_size = 1;
    std::vector<std::int32_t> many(2500, 4096);
    full_mag_take(big, 0, many, many, many);
    EXPECT_EQ(big.points(), 1000);
}

// The selection rule, the divisor-0 case (only flag 0) and a file of no sub-sphere (no flag).
TEST(FullMag, SelectionRefill) {
    struct Case {
        std::int64_t points, size;
        std::vector<std::int64_t> chosen;
    } cases[] = {
        {14400, 100, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140}},
        {14400, 5000, {0}},
        {999, 100, {0}},
        {50, 100, {0}},
        {0, 100, {}},
        {100000, 100, {}},  // filled below: s = 1000 div 100 = 10
    };
    cases[5].chosen.clear();
    for (std::int64_t k = 0; k < 1000; k += 10) cases[5].chosen.push_back(k);
    for (const Case& c : cases) {
        FullMagData d;
        d.sphere_size = c.size;
        d.all_mag_array.assign(static_cast<std::size_t>(3 * c.points), 0.25f);
        full_mag_refill_selection(d);
        ASSERT_EQ(d.all_mag_loaded_select.size(), 1000u);
        std::vector<std::int64_t> got;
        for (std::int64_t k = 0; k < 1000; ++k)
            if (d.all_mag_loaded_select[static_cast<std::size_t>(k)] != 0) got.push_back(k);
        EXPECT_EQ(got, c.chosen) << c.points << " " << c.size;
    }
}

// Sub-sphere k stands at -spacing (k + angle) (field units, 0.4 slot units each); its column
// reaches half a spacing either side and up to the indicators' top.
TEST(FullMag, SubSphereUnderThePointer) {
    FullMagData d;
    d.sphere_size = 10;
    d.all_mag_array.assign(3 * 55, 0.3f);  // 6 sub-spheres
    struct Case {
        double spacing, angle, x, y;
        std::int64_t want;
    } cases[] = {
        {5, 0, 0, 0, 0},          {5, 0, -0.4 * 5, 0.1, 1},   {5, 0, -0.4 * 25, 0, 5},   {5, 0, -0.4 * 30, 0, -1},
        {5, 0, 0.4 * 2.4, 0, 0},  {5, 0, 0.4 * 2.6, 0, -1},  {5, -3, 0, 0, 3},          {2, -3, 0.4 * 2, 0.4 * 1.2, 2},
        {2, 0, 0, 0.4 * 1.3, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(full_mag_sub_sphere_at(d, c.spacing, c.angle, c.x, c.y), c.want) << c.spacing << " " << c.angle << " " << c.x;
}

}  // namespace
}  // namespace vekt
