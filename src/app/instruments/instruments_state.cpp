// The instruments record of a workbench, made on first use.
#include "app/instruments/instruments_state.h"

#include "app/common/workbench.h"

namespace vekt {

InstrumentsState& instruments(Workbench& wb) {
    if (!wb.instruments) wb.instruments = std::make_shared<InstrumentsState>();
    return *wb.instruments;
}

}  // namespace vekt
