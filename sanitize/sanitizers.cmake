# The sanitized build: AddressSanitizer with leak detection and UndefinedBehaviorSanitizer, where the first
# undefined behaviour ends the program. `make sanitize` configures it in its own folder, build-sanitize.
option(BRENLO_SANITIZE "Build with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer" OFF)

# The sanitizer flags, kept here only: the sanitized build compiles and links everything with them, and the
# libFuzzer targets take the same ones and add -fsanitize=fuzzer. They suit g++ and clang alike.
set(BRENLO_SANITIZER_FLAGS
  -fsanitize=address,undefined
  -fno-sanitize-recover=undefined
  -fno-omit-frame-pointer)

# Every program of a sanitized build starts with the run-time options of default_options.cpp built in
# (leak detection, stack traces, the leak suppressions), so that it behaves the same from ctest, from a
# shell or when a test starts it. Programs that link brenlo_core get them; others (libFuzzer targets) add
# $<TARGET_OBJECTS:brenlo_sanitizer_options> to their sources.
add_library(brenlo_sanitizer_options OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/default_options.cpp)
set_target_properties(brenlo_sanitizer_options PROPERTIES AUTOMOC OFF)
target_compile_definitions(brenlo_sanitizer_options PRIVATE
  BRENLO_LSAN_SUPPRESSIONS="${CMAKE_CURRENT_LIST_DIR}/lsan_suppressions.txt")

if(BRENLO_SANITIZE)
  add_compile_options(${BRENLO_SANITIZER_FLAGS})
  add_link_options(${BRENLO_SANITIZER_FLAGS})
endif()
