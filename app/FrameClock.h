// Seconds between readings of the high-resolution counter.
#pragma once

class FrameClock {
public:
    FrameClock();
    // Seconds since the previous reading (the first: since construction).
    double tick();

    double frequency;  // counter ticks per second
    double last;       // seconds, the previous reading
};
