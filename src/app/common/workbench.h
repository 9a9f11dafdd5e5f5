#pragma once
// The process-wide state of one workbench, grouped in plain records. The window owns one; tests
// make a fresh one with a fake platform.
#include "annotate/marked_events_state.h"
#include "app/common/base_state.h"
#include "app/common/process_containers.h"
#include "app/common/shell_state.h"
#include "annotate/bookmark_state.h"
#include "annotate/rules/rule_state.h"
#include "app/common/trace.h"
#include "channels/derived_state.h"
#include "channels/differentials.h"
#include "channels/mag_calibration_state.h"
#include "channels/rotation_correction.h"
#include "channels/tortuosity.h"
#include "colours2d/colours2d_state.h"
#include "export/by_days_state.h"
#include "export/export_state.h"
#include "export/file_utility_state.h"
#include "export/sonify_file.h"
#include "input/audio_state.h"
#include "input/decode_state.h"
#include "input/gps_state.h"
#include "input/input_state.h"
#include "app/common/multisession.h"
#include "input/time_state.h"
#include "platform/platform.h"
#include "store/channel_store.h"
#include "app/common/loop_state.h"
#include "app/common/mirrors.h"
#include "store/requests.h"
#include "store/split_state.h"
#include "store/whole_file_arrays.h"
#include "controls/control_model.h"
#include "app/common/control_areas.h"
#include "vis/trace_data.h"
#include "vis/vis_state.h"

#include <memory>

namespace vekt {

struct InteractionState;
struct InstrumentsState;

struct Workbench {
    Workbench(Platform platform, const ControlTable& table, PipelineHooks hooks);
    ~Workbench();
    Workbench(const Workbench&) = delete;
    Workbench& operator=(const Workbench&) = delete;

    Platform platform;
    ControlModel controls;
    Mirrors mirrors;
    Requests requests;
    ShellState shell;
    TraceState trace;
    BaseState base;                // start values restored by reset_base_variables
    ProcessContainers containers;  // created at start, kept for the whole run
    FixedBuffers fixed;            // allocated once by the main window

    ChannelStore store;    // the loaded split's channels
    SplitState split;      // split size, counts, the loaded split
    InputState input;      // layout flags and header facts of the chosen file
    DecodeState decode;    // decoder state between records
    LoopState loop;        // load pipeline and main loop
    DerivedState derived;  // derived-channel work state
    VisState vis;          // visualisation slots and frame state
    ExportState exporting; // export state
    ByDaysState by_days;   // "Load/export by days": the day table
    WholeFileArrays whole; // per-sample arrays of the whole file (clock planes, marks, flags)
    TimeState time;        // time base and time corrections
    MultisessionState multisession;  // the two multisession tables
    Colours2dState colours2d;  // 2D colour scheme and timing histograms
    TraceDataState traces;     // in-view trace table, strips, value boxes
    BookmarkState bookmarks;   // the bookmark table and its categories
    MarkedEventsState marks;   // marked-event labels and tool settings
    RotationState rotation;    // rotation definitions and their whole-file assignment
    MagCalibrationState magcal;  // ellipsoid correction and stored centroids
    DifferentialState differentials;  // differential channels and their turning points
    GpsState gps;              // GPS fix table, synchronisation and the GPS window
    GpsDisplayState gps_display;   // the GPS page's track, colour planes and the elevation grid
    TortuositySurface tortuosity;  // the tortuosity surface and its smoothing
    FileUtilityState utilities;    // the file tools' chosen files and counts
    AudioState audio;              // wave files beside the logger file, their strip and triggers
    SoundState sound;              // the Sound page's file counter
    // Live serial capture and links (app/instruments/instruments_state.h), made on first use.
    std::shared_ptr<InstrumentsState> instruments;
    RulesState rules;              // the behaviour builder's terms, stored expressions, running search

    Prompts& prompts() { return *platform.prompts; }

    // Pointer, wheel and key state of the view (hover flags, drags, the wheel's values); its
    // record is declared in vis/interaction_state.h, included only where it is used.
    InteractionState& interaction() { return *interaction_state; }
    const InteractionState& interaction() const { return *interaction_state; }

private:
    std::unique_ptr<InteractionState> interaction_state;
};

}  // namespace vekt
