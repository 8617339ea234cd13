// Linked into test programs that make GL contexts: no leak check for them (see CMakeLists.txt).
extern "C" {
const char* __lsan_default_options() { return "detect_leaks=0"; }
}
