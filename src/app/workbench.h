#pragma once
// The process-wide state of one workbench, grouped in plain records. The window owns one; tests
// make a fresh one with a fake platform.
#include "app/shell_state.h"
#include "app/trace.h"
#include "platform/platform.h"
#include "store/mirrors.h"
#include "store/requests.h"
#include "ui/control_model.h"

namespace vekt {

struct Workbench {
    explicit Workbench(Platform platform, const ControlTable& table = main_window_controls());

    Platform platform;
    ControlModel controls;
    Mirrors mirrors;
    Requests requests;
    ShellState shell;
    TraceState trace;

    Prompts& prompts() { return *platform.prompts; }
};

}  // namespace vekt
