#pragma once
// The live 2D colour scheme, the designer's selection and the two timing histograms.
#include "colours2d/colour_scheme.h"
#include "colours2d/timing_hist.h"

namespace vekt {

struct Colours2dState {
    Colours2dState() { create_2d_colourscheme_array(scheme); }

    ColourScheme2d scheme;
    // Designer: the selected role (`colourscheme_2d_val`) and the slider mirrors.
    int colourscheme_2d_val = 0;
    int colourscheme_2d_red_val = 200;
    int colourscheme_2d_green_val = 0;
    int colourscheme_2d_blue_val = 0;

    WholeFileTimingHist whole_file;  // samples per second of the whole file
    SecondsHist seconds;             // "T Hist" of the split
    bool seconds_group_visible = false;  // "Seconds per minute histogram" group shown
};

}  // namespace vekt
