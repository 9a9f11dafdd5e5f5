#pragma once
// Window chrome that does not need a window: the close request, transparency, line thickness.
namespace vekt {

struct Workbench;

void close_program_button_Click(Workbench& wb);
void form_transparency_TextChanged(Workbench& wb);
void line_thickness_tb_TextChanged(Workbench& wb);

}  // namespace vekt
