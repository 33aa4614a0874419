// Run-time options that the sanitizer runtimes read before main(). Linked into every program of a
// sanitized build; settings in ASAN_OPTIONS, UBSAN_OPTIONS or LSAN_OPTIONS still override them.

extern "C" {

__attribute__((visibility("default"), used)) const char* __asan_default_options() {
    // No strict_string_checks: it takes strndup() for reading its whole bound, which libxkbcommon-x11
    // rightly does not, and so stops the program at start-up on a real X display.
    return "detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1";
}

__attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

__attribute__((visibility("default"), used)) const char* __lsan_default_options() {
    return "suppressions=" BRENLO_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
}
