#!/usr/bin/env bash
# Builds the whole suite with sanitizers in a folder of its own and runs it. ./test.sh does not.
#   scripts/sanitize.sh                 AddressSanitizer + UBSan into build-asan/, every test
#   scripts/sanitize.sh thread          ThreadSanitizer into build-tsan/, the tests of threaded code
# Further arguments go to ctest (for example -R Sound), or to each test program with thread. Any
# finding stops its test program, so the run is clean exactly when every test passes.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
kind="address,undefined"
if [ "${1:-}" = thread ] || [ "${1:-}" = address,undefined ]; then kind="$1"; shift; fi
if [ "$kind" = thread ]; then build="${BUILD_DIR:-$here/build-tsan}"; else build="${BUILD_DIR:-$here/build-asan}"; fi

# The sample-game generator runs during the build: the same options for it as for the tests.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$here/scripts/lsan-suppressions.txt"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/scripts/tsan-suppressions.txt"

# -O1 with line tables: quick to build, fast enough to run, and every report names its lines.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANDREL_SANITIZE="$kind" \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

if [ "$kind" != thread ]; then
  cmake --build "$build" -j "${JOBS:-$(nproc)}"
  cd "$build"
  ctest --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 1800 "$@"
  exit
fi

# The test programs of code with threads of its own: the sound timer and the sounds' decode
# workers, the audio device, the movie player's threads (and the screens that show movies, and the
# stage's movie backgrounds), the conductor's read-ahead worker (and the saves taken while it
# reads), the listeners the sound timer reports a voice's gain to (text window, standing picture,
# the voice room's timeline, the grooming game's voice ends), the log's writers, the recording
# device, the window's message queue fed from other threads, the link opener's reaping thread, the
# temporary files' cleanup and the single-instance lock across two processes, and the start-ups
# that run the real sound timer (the scene manager's, the whole game's in a window). Each runs
# whole; extra arguments go to every program.
programs=(tests/platform/timer/platform_timer_tests tests/platform/audio/platform_audio_tests
          tests/audio/audio_tests tests/platform/media/platform_media_tests
          tests/drawing/drawing_movie_tests tests/objects/objects_movie_tests
          tests/scenario/scenario_conductor_tests tests/scenario/save_manager_tests tests/scenario/scenario_stage_tests
          tests/scenes/extras_screen_tests tests/scenes/grooming_tests tests/scenes/scene_manager_storage_tests
          tests/e2e/e2e_tests tests/e2e/stage_walk_tests tests/e2e/story_walk_tests tests/e2e/effects_walk_tests
          tests/e2e/grooming_walk_tests
          tests/windows/windows_textbox_tests tests/objects/objects_display_tests
          tests/debug/debug_tests tests/platform/graphics/platform_graphics_tests
          tests/platform/window/platform_window_tests tests/platform/system/platform_system_tests
          tests/io/io_tests tests/app/app_single_instance_tests)
# Those that need a real X window run under a virtual X server, as CTest runs them.
windowed=(tests/app/app_graphics_window_tests)
# Some of them play the sample game's movies and sounds; the single-instance test starts the game.
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${programs[@]##*/}" "${windowed[@]##*/}" sample_game
status=0
for program in "${programs[@]}"; do
  echo "== ${program##*/}"
  if ! "$build/$program" --gtest_brief=1 "$@"; then status=1; fi
done
for program in "${windowed[@]}"; do
  echo "== ${program##*/}"
  if ! SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$build/$program" --gtest_brief=1 "$@"; then
    status=1
  fi
done
exit $status
