#pragma once
// Helpers shared by the tests: a temporary folder and a workbench on the fake platform.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/common/workbench.h"
#include "app/shell/assembly.h"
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

// The whole content of a file written by the program (empty when it cannot be read).
inline std::string read_text_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh workbench wired to scripted fakes.
struct TestBench {
    FakePlatform fakes;
    Workbench wb{fakes.platform(), main_window_controls(), default_pipeline_hooks()};
};

// The recording in examples/.
std::filesystem::path example_recording_path();

// The example recording as a new user opens it: "Select data file" with the "txt" entry (No to
// "Pebble Quilmar?"), then "Load data". True when the workbench is in its main loop afterwards.
bool load_example_recording(TestBench& b);

// Sets VEKT_THREADS for the scope, as a user starting the program with it would.
class ThreadsVariable {
public:
    explicit ThreadsVariable(const char* value) {
        if (const char* v = std::getenv("VEKT_THREADS")) saved_ = v, had_ = true;
        ::setenv("VEKT_THREADS", value, 1);
    }
    ~ThreadsVariable() {
        if (had_) {
            ::setenv("VEKT_THREADS", saved_.c_str(), 1);
        } else {
            ::unsetenv("VEKT_THREADS");
        }
    }

private:
    std::string saved_;
    bool had_ = false;
};

}  // namespace vekt::testing
