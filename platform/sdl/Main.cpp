// The viewer's entry point on Linux: the shell has already split and unquoted the arguments.
#include "platform/Arguments.h"
#include "platform/EntryPoint.h"
#include "platform/sdl/BoxProcess.h"

int main(int argc, char** argv) {
    if (platform::isBoxRequest(argc, argv)) return platform::answerBoxRequest(argc, argv);
    platform::serveBoxesFromOwnProgram();
    return zarvikMain(platform::programArguments(argc, argv));
}
