#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
build="${BUILD_DIR:-$here/build}"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
cd "$build"
# A test that fails is run again up to twice and its failures stay in the output: a few sound
# tests have failed once under heavy parallel load and passed on every rerun (being tracked down).
ctest --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 600 --repeat until-pass:3
