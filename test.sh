#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
build="${BUILD_DIR:-$here/build}"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
cd "$build"
# No retries: a test that fails once is a fault to find.
ctest --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 600
