// The reader scene's view state and the per-update steps that advance it. Pure arithmetic:
// the drawing passes read this state, nothing here touches GL.
#pragma once

#include <cstdint>

#include "scene/TextLayout.h"

class Flash;

namespace scene {

struct ViewState {
    double sceneTime = 0;                     // seconds; grows by each update's dt
    bool textShown = false;                   // the document, ball, ribbons and indicators are drawn
    bool revealAsked = false;                 // Space: the flash runs now and its peak reveals, without the cue
    int lastSongPosition = -1, lastRow = -1;  // the music as the previous update found it
    float scrollY = 0;                        // screen y (pixels, downward) of the top of line 0
    bool scrollEasing = true;                 // gliding towards the resting place; scroll keys do not move it
    bool autoScroll = true;
    float upNudge = 0;    // pixels the lower arrow is pushed down
    float downNudge = 0;  // pixels the upper arrow is pushed up
    float beat = 0;       // pulse following the music's rows
    bool crossfading = false;
    std::int32_t fadeStage = 0;  // 0..2, which checker pair the backdrop shows
    float fadeOutAlpha = 0;
    float fadeInAlpha = 1;
    std::int32_t bouncePhase = 0;  // index into the bounce table, 0..539
    float bounceScaleX = 1, bounceScaleY = 1, bounceScaleZ = 1;
    float riseOffset = -5;
};

constexpr int bounceTableSize = 540;
// One sine cycle: the positive half at two entries per degree, the negative half at one.
void fillBounceTable(float (&table)[bounceTableSize]);

// What initGL sets; the nudges and the bounce phase keep their values.
void resetView(ViewState& view, int height);

// A new document: from just below the bottom edge it glides to its resting place, as on the reveal.
void glideIn(ViewState& view, int height);
void scrollStep(ViewState& view, int height, int lineCount);
void nudgeStep(ViewState& view);
void crossfadeStep(ViewState& view);
void beatStep(ViewState& view, int row);
void bounceStep(ViewState& view);

// Where the music's cue lies: song position 1, row 15; a packed song that never gets there cues
// on its first row instead.
struct MusicCue {
    int songPosition = 1;
    int row = 15;
};

// The music's cue starts the flash; its peak reveals the text. So does the flash Space started,
// at any song position, and one started by updates too far apart to find the cue row itself.
void musicTrigger(ViewState& view, Flash& flash, int songPosition, int row, const MusicCue& cue = {});

// One key press (a Windows virtual-key code).
void handleKey(ViewState& view, Flash& flash, int code);

// Whether line j, with its top at y, lies in the screen band.
inline bool lineVisible(float y, int height) { return -textLayout::cell < y && y < height; }

struct LineColor {
    float red, green, blue;
};
LineColor lineColor(int line, float sceneTime);

struct Rgb {
    float red, green, blue;
};
// The ball's specular colour by the UTC hour at start-up.
Rgb specularForHour(int hour);

}  // namespace scene
