// Seconds between readings of the high-resolution counter.
#pragma once

class FrameClock {
public:
    FrameClock();
    // Seconds since the previous reading (the first: since construction).
    double tick();
    // Sleeps until the counter has passed `seconds` (on the scale of `last`); at once if it has.
    void sleepUntil(double seconds) const;

    double frequency;  // counter ticks per second
    double last;       // seconds, the previous reading
};
