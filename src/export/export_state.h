#pragma once
// State of the tabular exports and converted files.
namespace vekt {

struct ExportState {};

}  // namespace vekt
