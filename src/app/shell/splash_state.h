#pragma once
// The splash timer: 30 ticks of 100 ms showing the picture, then a fade of 0.01 opacity every
// 10 ms until the opacity reaches 0.
namespace vekt {

struct SplashState {
    int counter_time = 0;
    double form_opacity = 1.0;

    struct Step {
        bool load_picture = false;  // first tick: load the start-up picture
        int interval_ms = 100;      // interval for the next tick
        double opacity = 1.0;       // window opacity to show
        bool close = false;
    };

    Step tick() {
        Step s;
        s.load_picture = counter_time == 0;
        ++counter_time;
        s.opacity = 1.0;
        if (counter_time <= 30) return s;
        s.interval_ms = 10;
        s.opacity = form_opacity;
        form_opacity -= 0.01;
        // Rounding of the 0.01 steps leaves about 1e-15 after the 100th step; that counts as faded.
        s.close = form_opacity <= 1e-9;
        return s;
    }
};

}  // namespace vekt
