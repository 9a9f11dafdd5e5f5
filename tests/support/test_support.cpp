/*
 * Gives tests a self-deleting scratch folder, and loads the example recording by queuing the
 * dialog answers on the fakes, then running the button handlers and the pipeline.
 */
#include "support/test_support.h"

#include <filesystem>
#include <random>

#include "fixtures/example_recording.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"

namespace vekt::testing {

TempDir::TempDir() {
    std::random_device rd;
    // An existing folder is accepted without error below, so only these two random draws keep
    // concurrent tests apart.
    path_ = std::filesystem::temp_directory_path() / ("vekt_test_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // With `ec` a failed removal is ignored; an exception leaving a destructor would end the test
    // program.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path example_recording_path() {
    return std::filesystem::path(VEKT_EXAMPLES_DIR) / fixtures::example_recording_name;
}

bool load_example_recording(TestBench& b) {
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, example_recording_path().string(), 1});
    b.fakes.prompts.answers.push_back(Answer::No);
    wb.controls.table().at("select_file_to_convert_button").on_click(wb);
    if (!wb.controls.enabled("convertnow")) return false;
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    return wb.loop.phase == LoopPhase::Running;
}

}  // namespace vekt::testing
