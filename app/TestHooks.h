// Failures forced by the test build of the viewer, and notes on its lifecycle for the tests.
// In the product both answer nothing: no fault is ever requested and no note is written.
#pragma once

namespace hooks {

enum class Fault {
    MissingBitmap,         // init asks for a bitmap resource that does not exist
    MissingBufferObjects,  // the GL extension list lacks GL_ARB_vertex_buffer_object
    MissingSwapControl,    // the window system offers no swap control (vertical sync)
    UpdateThrows,          // the application's update throws
};

bool faultRequested(Fault fault);

// One line of the lifecycle ("init", "shutdown", "key 26": what, then the key in hex).
void note(const char* event);
void noteKey(const char* what, int key);
// "frame", written once between other notes rather than once per frame.
void noteFrame();
// "what N", as "document lines 12".
void noteNumber(const char* what, long number);
// The show as the viewer holds it, written whenever it differs from the last time: "view shown
// gliding auto top 481 flash 7" (hidden or shown, gliding or resting, auto or manual scrolling,
// the screen row of the top of line 0, and while the flash runs its opacity in tenths; a
// negative `flashTenths` leaves that out). Called once per frame: tests wait on it.
void noteView(bool shown, bool gliding, bool autoScroll, int top, int flashTenths);

}  // namespace hooks
