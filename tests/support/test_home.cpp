// The test and fuzz programs run with a home folder of their own in the build tree: what the
// program writes where no folder was chosen (tables, settings, caches) lands there, never in the
// home folder of whoever runs them. Set before main, so everything they start sees it.
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

const bool home_set = [] {
    std::error_code ec;
    std::filesystem::create_directories(VEKT_TEST_HOME, ec);
    return ::setenv("HOME", VEKT_TEST_HOME, 1) == 0;
}();

}  // namespace
