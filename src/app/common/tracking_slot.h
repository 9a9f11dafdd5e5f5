#pragma once
// The slot a builder of `kind` may build: slot `v` (0-based) exists, is of that kind, follows the
// visible window (`tracking`) and the loaded split holds data. Null otherwise.
#include "app/common/workbench.h"

namespace vekt {

inline Visualisation* tracking_slot(Workbench& wb, int v, VisKind kind) {
    if (v < 0 || v >= wb.vis.myVizCreated) return nullptr;
    Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    if (z.kind != kind || !z.tracking) return nullptr;
    if (wb.store.target_events <= 0 || wb.store.graph_data.empty()) return nullptr;
    return &z;
}

}  // namespace vekt
