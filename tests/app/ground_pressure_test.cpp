// The ground pressure (p0 of the barometric altitude) has one owner, `ground_pressure_val`: the
// box's reaction and the resync set it from the box, every calculation reads it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

#include "app/channels/channel_settings.h"
#include "app/common/workbench.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// What a text in the box makes the reference pressure: a positive finite number, else the box's
// starting 1000 mbar (p0 divides the pressure).
TEST(GroundPressure, TheTextGivesAPositiveReference) {
    struct Case {
        const char* text;
        double mbar;
    };
    for (const Case& k : {Case{"1013.25", 1013.25}, Case{" 990 ", 990}, Case{"1e3", 1000}, Case{"", 1000},
                          Case{"abc", 1000}, Case{"0", 1000}, Case{"-5", 1000}, Case{"nan", 1000}, Case{"inf", 1000}}) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(ground_pressure_from_text(k.text), k.mbar);
    }
}

// The example loaded, a ground pressure typed into the box as the window does (its reaction runs),
// then its "Set": the altitude channel is the pressure altitude of the smoothed pressure against
// the typed reference, a decimal one included (an integer-only reading once made it 1 mbar).
TEST(GroundPressure, ATypedReferenceSetsTheAltitude) {
    for (const char* typed : {"1013.25", "950", "not a number"}) {
        SCOPED_TRACE(typed);
        TestBench b;
        Workbench& wb = b.wb;
        ASSERT_TRUE(load_example_recording(b));
        wb.controls.set_text("ground_pressure", typed);
        wb.controls.table().at("ground_pressure").on_change(wb);
        wb.controls.table().at("ground_pressure_set").on_click(wb);

        const double p0 = std::string(typed) == "not a number" ? 1000.0 : std::stod(typed);
        EXPECT_EQ(wb.mirrors.ground_pressure_val, p0);
        const std::int64_t T = wb.store.target_events;
        const int pw = wb.controls.value("pressure_smoothing_slider");
        int checked = 0;
        for (std::int64_t i = pw; i < T - pw; i += 97) {
            const double p = wb.store.at(32, i);
            if (p <= 0) continue;
            const double want = std::trunc((1.0 - std::pow(p / (p0 * 100000.0), 0.190295)) * 4433000.0);
            ASSERT_NEAR(wb.store.at(33, i), want, 1.0) << "altitude " << i;
            ++checked;
        }
        EXPECT_GT(checked, 10);
    }
}

// Only the box's reaction reads the box; the calculations, the readouts and the tables take the
// owner, so a typed reference reaches all of them alike.
TEST(GroundPressure, OnlyTheReactionReadsTheBox) {
    const std::filesystem::path root(VEKT_SOURCE_DIR);
    std::ostringstream readers;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream f(e.path(), std::ios::binary);
        const std::string code((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (code.find("ctl::ground_pressure)") != std::string::npos)
            readers << std::filesystem::relative(e.path(), root).generic_string() << "\n";
    }
    EXPECT_EQ(readers.str(), "app/channels/channel_handlers.cpp\n");
}

}  // namespace
}  // namespace vekt::testing
