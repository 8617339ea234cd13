// Steps of the reader's view state, one call per update. Amounts are per update, not per second.
#include "scene/ViewState.h"

#include <cmath>

#include "gfx/TunedPi.h"
#include "platform/Window.h"
#include "scene/Flash.h"

namespace scene {

void fillBounceTable(float (&table)[bounceTableSize]) {
    for (int k = 0; k < bounceTableSize; ++k) {
        const int degrees = k < 360 ? k / 2 : k - 180;
        // 0.0174532 rather than pi / 180: entry 360 is a tiny positive number, not 0.
        const float radians = static_cast<float>(degrees * 0.0174532);
        table[k] = static_cast<float>(std::sin(radians));
    }
}

void resetView(ViewState& view, int height) {
    const float upNudge = view.upNudge, downNudge = view.downNudge;
    const std::int32_t bouncePhase = view.bouncePhase;
    view = ViewState{};
    view.scrollY = static_cast<float>(height + 1);
    view.upNudge = upNudge;
    view.downNudge = downNudge;
    view.bouncePhase = bouncePhase;
}

void glideIn(ViewState& view, int height) {
    view.scrollY = static_cast<float>(height + 1);
    view.scrollEasing = true;
}

void scrollStep(ViewState& view, int height, int lineCount) {
    const int seconds = static_cast<int>(view.sceneTime);
    const float top = -float{textLayout::lineHeight} * static_cast<float>(lineCount);
    if (view.autoScroll && seconds % 10 == 9) {
        if (view.scrollY < top) view.scrollY = static_cast<float>(height);
        view.scrollEasing = true;
        view.scrollY = view.scrollY - 4;
    } else if (!view.scrollEasing) {
        if (view.scrollY < top || view.scrollY > height) {
            view.scrollY = static_cast<float>(height + 1);
            view.scrollEasing = true;
        }
        return;
    }
    // Glide: 3 % of the distance plus 0.1 pixel per update, until the integer part of scrollY
    // is no longer positive (or lands on a multiple of the height).
    const int n = static_cast<int>(-view.scrollY);
    const int r = height != 0 ? n % height : n;
    if (r < 0)
        view.scrollY = static_cast<float>(view.scrollY + (-(0.03 * view.scrollY) - 0.1));
    else
        view.scrollEasing = false;
}

void nudgeStep(ViewState& view) {
    if (view.downNudge > 0) view.downNudge -= 0.2;
    if (view.upNudge > 0) view.upNudge -= 0.2;
}

void crossfadeStep(ViewState& view) {
    const int seconds = static_cast<int>(view.sceneTime);
    if (!view.crossfading) {
        if (seconds % 10 != 9) return;
        view.crossfading = true;
    }
    if (view.fadeOutAlpha > 0.1) view.fadeOutAlpha -= 0.01;
    if (view.fadeInAlpha < 0.9) view.fadeInAlpha += 0.01;
    if (view.fadeOutAlpha < 0.1 && view.fadeInAlpha > 0.9) {
        view.fadeStage = view.fadeStage + 1 == 3 ? 0 : view.fadeStage + 1;
        view.fadeOutAlpha = 1;
        view.fadeInAlpha = 0;
        view.crossfading = false;
    }
}

void beatStep(ViewState& view, int row) {
    const int r = row % 16;
    if (r == 15) view.beat += 0.08;
    if (r == 0 && view.beat > 0) view.beat -= 0.05;
    if (r == 1) view.beat += 0.03;
    if (r >= 2 && view.beat > 0) view.beat -= 0.02;
}

void bounceStep(ViewState& view) {
    view.bouncePhase = (view.bouncePhase + 7) % bounceTableSize;
    float* const horizontal[] = {&view.bounceScaleX, &view.bounceScaleZ};
    for (float* scale : horizontal) {
        if (view.bouncePhase < 100) {
            if (*scale > 0.5) *scale -= 0.04;
        } else if (*scale < 1) {
            *scale += 0.08;
        }
    }
    for (float* scale : horizontal) {
        if (view.bouncePhase < 50) {
            if (*scale > 0.5) *scale += 0.06;
        } else if (*scale < 1) {
            *scale -= 0.04;
        }
    }
    if (view.bouncePhase <= 350) {
        if (view.bounceScaleY < 1) view.bounceScaleY += 0.03;
    } else if (view.bounceScaleY > 0.5) {
        view.bounceScaleY -= 0.03;
    }
    if (view.riseOffset < -0.2) view.riseOffset += 0.1;
}

void musicTrigger(ViewState& view, Flash& flash, int songPosition, int row, const MusicCue& cue) {
    // Below about ten updates a second the cue row can pass between two updates, and the song
    // would have to come round before anything showed: stepping over it starts the same flash.
    const bool wasBefore = view.lastSongPosition != cue.songPosition || view.lastRow < cue.row;
    view.lastSongPosition = songPosition;
    view.lastRow = row;
    if (wasBefore && songPosition == cue.songPosition && row > cue.row && !view.textShown && !view.revealAsked) {
        flash.trigger();
        view.revealAsked = true;
    }
    if (view.revealAsked && !flash.rising) view.textShown = true;
    if (songPosition != cue.songPosition) return;
    // Re-armed in every update of the cue row, so the climb starts with its last update.
    if (row == cue.row && !view.textShown) flash.trigger();
    if (!flash.rising) view.textShown = true;
}

void handleKey(ViewState& view, Flash& flash, int code) {
    switch (code) {
        case platform::vk::PageUp:
        case platform::vk::Up:
            if (!view.scrollEasing) view.scrollY += code == platform::vk::Up ? 8 : 80;
            view.upNudge = 5;
            view.autoScroll = false;
            break;
        case platform::vk::PageDown:
        case platform::vk::Down:
            if (!view.scrollEasing) view.scrollY -= code == platform::vk::Down ? 8 : 80;
            view.downNudge = 5;
            view.autoScroll = false;
            break;
        case platform::vk::F1:
            if (view.textShown && !flash.active) flash.trigger();
            view.crossfading = !view.crossfading;
            break;
        case platform::vk::F2: view.autoScroll = !view.autoScroll; break;
        case platform::vk::Space:
            // The cue's flash, started now; a second press does not restart it.
            if (!view.textShown && !view.revealAsked) {
                flash.trigger();
                view.revealAsked = true;
            }
            break;
        default: break;
    }
}

LineColor lineColor(int line, float sceneTime) {
    auto angle = [](int degrees, float radians) {
        return static_cast<float>(static_cast<float>(degrees * gfx::tunedPi / 180) + radians);
    };
    return {0.7f + 0.3f * std::sin(angle(2 * line, 2 * sceneTime)),
            0.5f + 0.5f * std::cos(angle(3 * line, 1.5f * sceneTime)),
            0.5f + 0.5f * std::sin(angle(4 * line, sceneTime))};
}

Rgb specularForHour(int hour) {
    if (hour < 8) return {0, 0.6f, 0.6f};
    if (hour < 16) return {0, 0.6f, 0};
    return {0.6f, 0, 0.6f};
}

}  // namespace scene
