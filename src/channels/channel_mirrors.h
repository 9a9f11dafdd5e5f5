#pragma once
// Settings mirrors of the derived-channel controls.
namespace vekt {

struct ChannelMirrors {};

}  // namespace vekt
