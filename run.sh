#!/usr/bin/env bash
# Installs what is missing, builds, generates the sample game and starts it in a window.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
build="${BUILD_DIR:-$here/build}"
"$build/sample/zandrel_sample_generator" "$build/game"
exec "$build/game/System/zandrel"
