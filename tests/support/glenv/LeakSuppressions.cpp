// Linked into test programs that make GL contexts: tells LeakSanitizer (when the program is built
// with it) what the GL driver stack leaks. The driver's libraries are unloaded before the check
// and keep no frame pointers, so whole stacks are unwound to find SDL's frame under theirs.
extern "C" {
const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\n"; }
const char* __lsan_default_options() { return "fast_unwind_on_malloc=0"; }
}
