#pragma once
// State the record decoders carry between records: held slow-sensor values and counters.
namespace vekt {

struct DecodeState {};

}  // namespace vekt
