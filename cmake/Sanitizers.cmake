# Checked builds of the whole tree (engine, tools, tests).
#   -DZANDREL_SANITIZE=address,undefined   AddressSanitizer + LeakSanitizer + UBSan (vptr check on)
#   -DZANDREL_SANITIZE=thread              ThreadSanitizer
# Every finding stops the program (no recovery), so a test that trips one fails. scripts/sanitize.sh
# builds and runs the suite so; the plain build is untouched.
#   -DZANDREL_FUZZ=ON (clang only)          libFuzzer targets in tests/fuzz, with ASan + UBSan
set(ZANDREL_SANITIZE "" CACHE STRING "Sanitizers for the whole build: address,undefined or thread")
option(ZANDREL_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

set(ZANDREL_SANITIZER_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/scripts/lsan-suppressions.txt)
set(ZANDREL_THREAD_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/scripts/tsan-suppressions.txt)

if(ZANDREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZANDREL_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  if(NOT ZANDREL_SANITIZE)
    set(ZANDREL_SANITIZE address,undefined)
  endif()
  # Coverage for the fuzzer in every library; the targets themselves link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()

if(ZANDREL_SANITIZE)
  string(REPLACE "," ";" sanitizers "${ZANDREL_SANITIZE}")
  foreach(sanitizer IN LISTS sanitizers)
    if(NOT sanitizer MATCHES "^(address|undefined|thread)$")
      message(FATAL_ERROR "ZANDREL_SANITIZE: unknown sanitizer '${sanitizer}' (address, undefined, thread)")
    endif()
  endforeach()
  if("thread" IN_LIST sanitizers AND "address" IN_LIST sanitizers)
    message(FATAL_ERROR "ZANDREL_SANITIZE: thread cannot be combined with address")
  endif()
  set(flags -fsanitize=${ZANDREL_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  if("undefined" IN_LIST sanitizers)
    # Named on their own: some compilers leave the dynamic-type check, and a float converted to an
    # int it does not fit (a position far off the screen), out of "undefined".
    list(APPEND flags -fsanitize=vptr -fsanitize=float-cast-overflow)
  endif()
  add_compile_options(${flags})
  add_link_options(${flags})
  # Built into every test program (see zandrel_test) so that a test run by hand behaves as in the suite.
  set(ZANDREL_SANITIZER_OPTIONS_SOURCE ${CMAKE_SOURCE_DIR}/tests/support/SanitizerOptions.cpp)
endif()

# The programs the tests start (the game, the sample generator) get the same options and keep
# Mesa loaded like the test programs. Called once every target is defined.
function(zandrel_sanitize_programs)
  if(NOT ZANDREL_SANITIZER_OPTIONS_SOURCE)
    return()
  endif()
  foreach(program IN LISTS ARGN)
    if(TARGET ${program})
      target_sources(${program} PRIVATE ${ZANDREL_SANITIZER_OPTIONS_SOURCE})
      target_compile_definitions(${program} PRIVATE ZANDREL_SANITIZER_SUPPRESSIONS="${ZANDREL_SANITIZER_SUPPRESSIONS}"
                                                  ZANDREL_THREAD_SUPPRESSIONS="${ZANDREL_THREAD_SUPPRESSIONS}")
    endif()
  endforeach()
endfunction()
