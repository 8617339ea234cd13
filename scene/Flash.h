// The white flash: opacity climbs to nearly full and falls back, one rate step per update.
#pragma once

class Flash {
public:
    explicit Flash(float rate) : rate(rate) {}
    virtual ~Flash() = default;
    Flash(const Flash&) = delete;
    Flash& operator=(const Flash&) = delete;

    float rate;          // opacity change per update
    float alpha = 0;     // opacity of the white quad
    bool rising = true;  // set at first, so nothing is revealed before the music's flash ran
    bool active = false;

    void trigger() {
        alpha = 0;
        rising = true;
        active = true;
    }

    // The opacity change of one drawn update: up to 1, then at once back down by one step.
    void step() {
        if (rising) {
            alpha += rate;
            if (alpha >= 1) {
                alpha = 1;
                rising = false;
            }
        }
        if (!rising) {
            alpha -= rate;
            if (alpha <= 0) active = false;
        }
    }
};
