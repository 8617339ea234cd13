// Boxes shown by a fresh process of the same program, for builds whose allocator is not safe to
// fork while other threads run (the sanitizers' of this toolchain keep their locks across fork()).
#pragma once

namespace platform {

// The viewer's entry point serves box requests: true when these arguments are one, and then
// `answerBoxRequest` is the whole run.
bool isBoxRequest(int argc, char** argv);
int answerBoxRequest(int argc, char** argv);

// From now on boxes come from a fresh process of this program, where the build asks for it.
void serveBoxesFromOwnProgram();

}  // namespace platform
