#pragma once
// The settings mirrors: one variable per watched control, named after the control with the
// ending `_val`. Written by resync, read by analysis and drawing instead of the controls. Each
// area keeps its mirrors in its own record; Mirrors joins them so every field keeps its name.
#include "annotate/bookmark_mirrors.h"
#include "app/common/shell_mirrors.h"
#include "channels/channel_mirrors.h"
#include "export/export_mirrors.h"
#include "input/input_mirrors.h"
#include "store/store_mirrors.h"
#include "vis/colour_maps.h"
#include "vis/vis_mirrors.h"

namespace vekt {

struct Mirrors : ShellMirrors, InputMirrors, StoreMirrors, ChannelMirrors, VisMirrors, ExportMirrors, BookmarkMirrors,
                 ColourMapMirrors {};

}  // namespace vekt
