#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang, ASan and UBSan into build-fuzz/ and runs
# them; ./test.sh does not. Needs the clang package (installed here when missing).
#   scripts/fuzz.sh                        every target, 100000 executions each
#   scripts/fuzz.sh Png Sound -runs=1000000
# Each target starts from its stored inputs (tests/fuzz/inputs/<Target>/) and from the sample
# game's files of its kind (SEEDS, by default build/game once ./test.sh has built it). Findings land in
# build-fuzz/findings/<Target>/; once mended, copy the input into tests/fuzz/inputs/<Target>/,
# where the replay tests of every build feed it to the reader again.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build-fuzz}"
seeds="${SEEDS:-$here/build/game}"
if ! command -v clang++ >/dev/null; then
  SUDO=""; if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang
fi

targets=() options=()
for arg in "$@"; do
  case "$arg" in -*) options+=("$arg") ;; *) targets+=("$arg") ;; esac
done
[ ${#targets[@]} -gt 0 ] || targets=(Archive Frame GameData Layout LoadScreen Markup Movie Object Png SaveSlot Script Settings Sound)
[ ${#options[@]} -gt 0 ] || options=(-runs=100000)

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANDREL_FUZZ=ON >/dev/null
names=()
for target in "${targets[@]}"; do names+=("fuzz_${target,,}"); done
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${names[@]}"

# Sample files that start each target off (an empty pattern: the stored inputs only).
seed_pattern() {
  case "$1" in
    Png) echo '*.png' ;; Sound) echo '*.ogg' ;; Object) echo '*.qvobj' ;; Layout) echo '*.qvlay' ;;
    Frame) echo '*.frm' ;; Archive) echo '*.kzp' ;; Movie) echo '*.dat' ;; Settings) echo 'Preference.xml' ;;
    Markup|Script) echo '*.qv' ;;
  esac
}

# Freed memory stays mapped (no release to the system) and the quarantine is smaller than the
# default 256 MB: the engine targets free and allocate pictures every run, and the releases and
# re-mappings, each a TLB shootdown on every core the threads ran on, were a third of their time.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_release_to_os_interval_ms=-1:quarantine_size_mb=32"
export LSAN_OPTIONS="suppressions=$here/scripts/lsan-suppressions.txt"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# The engine targets keep a private game and its databases in the temporary folder: in memory,
# SQLite's syncs cost nothing.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target" findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  cp -n "$here/tests/fuzz/inputs/$target"/* "$corpus/" 2>/dev/null || true
  pattern="$(seed_pattern "$target")"
  if [ -n "$pattern" ] && [ -d "$seeds" ]; then
    find "$seeds" "$here/sample/content" -name "$pattern" -size -2M -exec cp -n {} "$corpus/" \; 2>/dev/null || true
  fi
  echo "== $target"
  if ! "$build/tests/fuzz/fuzz_${target,,}" -artifact_prefix="$findings/" -max_len=1048576 -timeout=20 \
        -rss_limit_mb=4096 -print_final_stats=1 "${options[@]}" "$corpus"; then
    status=1
  fi
done
exit $status
