// The viewer's entry point on Linux: the shell has already split and unquoted the arguments.
#include "platform/EntryPoint.h"

int main(int argc, char** argv) { return zarvikMain(std::vector<std::string>(argv, argv + argc)); }
