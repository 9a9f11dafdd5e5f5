// Reaching a control by its handle or by a string_view builds no std::string: the readers and
// writers of the control model run on every pass of the main loop, and a heap allocation per
// lookup made them the cost of a whole load. Counted with the address sanitizer's allocation
// hooks (the suite's build); without that sanitizer there is nothing to count with.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "app/common/control_areas.h"
#include "app/shell/assembly.h"
#include "controls/control_access.h"
#include "controls/control_model.h"
#include "controls/control_names.h"

#if defined(__SANITIZE_ADDRESS__)
#define VEKT_COUNT_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEKT_COUNT_ALLOCATIONS 1
#endif
#endif

#ifdef VEKT_COUNT_ALLOCATIONS
// The sanitizer runtime's hook registration (its header ships with clang only).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace vekt {
namespace {

#ifdef VEKT_COUNT_ALLOCATIONS
std::atomic<long> allocations{0};
std::atomic<bool> counting{false};

void count_malloc(const volatile void*, std::size_t) {
    if (counting.load()) ++allocations;
}
void ignore_free(const volatile void*) {}

// Allocations made while `f` runs.
template <class F>
long allocations_during(F&& f) {
    allocations = 0;
    counting = true;
    f();
    counting = false;
    return allocations.load();
}
#endif

TEST(ControlLookup, ByHandleOrStringViewAllocatesNothing) {
#ifndef VEKT_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are counted through the address sanitizer";
#else
    static bool hooked = __sanitizer_install_malloc_and_free_hooks(count_malloc, ignore_free) != 0;
    ASSERT_TRUE(hooked);
    ControlModel c(main_window_controls());
    // Names longer than a short-string buffer, so a std::string built from them would allocate.
    constexpr ControlId combo = ctl::gps_environ_selecting_specific_behaviour_combo;
    constexpr ControlId box = ctl::opengl_gps_altitude_by_depth_and_land_water_level_tb;
    constexpr std::string_view box_name = "opengl_gps_altitude_by_depth_and_land_water_level_tb";
    ASSERT_GT(box_name.size(), std::string().capacity());
    c.set_text(box, "12.5");
    long sum = 0;
    const long n = allocations_during([&] {
        sum += c.index_of(combo) + c.index_of(box_name) + c.table().index_of(box);
        sum += static_cast<long>(c.text(box).size()) + static_cast<long>(c.text(box_name).size());
        sum += c.selected(combo) + (c.visible(box) ? 1 : 0) + (c.enabled(box_name) ? 1 : 0);
        sum += c.state(box).maximum + c.table().at(box_name).initial.value;
        sum += declared_control(c, box_name) + control_int_or(c, box, 0) + (control_checked(c, combo) ? 1 : 0);
        c.set_text(box, "12.5");
        c.set_selected(combo, c.selected(combo));
        c.set_enabled(box_name, true);
        set_control_visible(c, box, c.visible(box));
    });
    EXPECT_EQ(n, 0) << "allocations while looking controls up (" << sum << ")";
    // The counter itself sees an allocation that does happen.
    static std::string kept;
    EXPECT_GT(allocations_during([&] { kept = std::string(box.name()); }), 0);
#endif
}

}  // namespace
}  // namespace vekt
