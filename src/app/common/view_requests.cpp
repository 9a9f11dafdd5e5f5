/*
 * Hands each request synchronously to the installed hook; without one it is dropped.
 */
#include "app/common/view_requests.h"

#include "app/common/workbench.h"

namespace vekt {

void request_view(Workbench& wb, ViewRequest r) {
    if (wb.loop.hooks.serve_view_request) wb.loop.hooks.serve_view_request(wb, r);
}

}  // namespace vekt
