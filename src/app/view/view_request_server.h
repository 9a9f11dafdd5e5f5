#pragma once
// The view's side of the requests other areas raise (app/common/view_requests.h).
#include "app/common/view_requests.h"

namespace vekt {

struct Workbench;

void serve_view_request(Workbench& wb, ViewRequest r);

}  // namespace vekt
