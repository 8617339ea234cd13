// The viewer's entry point on Linux: the shell has already unquoted the argument.
#include "platform/EntryPoint.h"

int main(int argc, char** argv) { return zarvikMain(argc > 1 ? argv[1] : ""); }
