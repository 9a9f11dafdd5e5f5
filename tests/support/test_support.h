#pragma once
// Helpers shared by the tests: a temporary folder and a workbench on the fake platform.
#include <filesystem>
#include <memory>

#include "app/workbench.h"
#include "platform/fake/fake_platform.h"

namespace vekt::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A fresh workbench wired to scripted fakes.
struct TestBench {
    FakePlatform fakes;
    Workbench wb{fakes.platform()};
};

// The recording in examples/.
std::filesystem::path example_recording_path();

// The example recording as a new user opens it: "Select data file" with the "txt" entry (No to
// "Pebble Quilmar?"), then "Load data". True when the workbench is in its main loop afterwards.
bool load_example_recording(TestBench& b);

}  // namespace vekt::testing
