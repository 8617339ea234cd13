// The viewer's entry point on Linux: the shell has already split and unquoted the arguments.
#include "platform/Arguments.h"
#include "platform/EntryPoint.h"

int main(int argc, char** argv) { return zarvikMain(platform::programArguments(argc, argv)); }
