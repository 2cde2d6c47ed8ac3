#!/bin/bash
# Memory growth and frame rate of the real program playing scripts that loop without a wait.
# Each script (UTF-8 here, CP932 in the game) replaces the sample game's stage script in a copy of
# build/game, started by TestScene; under its own Xvfb the program plays it for WARM seconds, then
# VmRSS and the frames drawn are sampled over SPAN seconds, then SIGTERM and the time to the end.
#   bench/scenario/loops/measure.sh [build dir] [script.qv ...]
# Prints one line per script: name, growth over SPAN s (MiB), frames/s, seconds to end on SIGTERM,
# and the program's threads at the end of the span.
# DEBUG_WINDOW=1 opens the debug window beside the game (its log is part of what is measured); a
# script whose first line is "// measure: DebugWindow 1" always opens it.
# XVFB_DISPLAY=N runs every Xvfb on display :N (by default xvfb-run takes a free one from :99 up).
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../../build}" && pwd)
shift || true
scripts=("$@")
[ ${#scripts[@]} -eq 0 ] && scripts=("$here"/*.qv)
WARM=${WARM:-8}
xvfb_display=(-a)
[ -n "${XVFB_DISPLAY:-}" ] && xvfb_display=(-n "${XVFB_DISPLAY#:}")
SPAN=${SPAN:-16}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc -shared -fPIC -O2 -o "$work/frame_count.so" "$here/frame_count.c" -ldl || exit 2

printf '%-28s %12s %9s %10s %8s\n' script "growth_MiB" "frames/s" "term_s" threads
for script in "${scripts[@]}"; do
  name=$(basename "$script" .qv)
  run="$work/$name"
  # A folder of its own for the single-instance lock: a copy of the program already running
  # elsewhere (for another user of the machine's shared temporary folder) would end this one.
  mkdir -p "$run/data" "$run/runtime" && chmod 700 "$run/runtime"
  debug_window=${DEBUG_WINDOW:-0}
  head -n 1 "$script" | grep -q '^// measure: DebugWindow 1' && debug_window=1
  cp -r "$build/game" "$run/game"
  iconv -f UTF-8 -t CP932 "$script" > "$run/game/Resource/Scenario/stage.qv" || exit 2
  sed -i -e 's|<StartSceneName>[^<]*<|<StartSceneName>TestScene<|' \
         -e 's|<StartScriptFile>[^<]*<|<StartScriptFile>stage<|' \
         -e 's|<Pack>[^<]*<|<Pack>0<|' \
         -e "s|<DebugWindow>[^<]*<|<DebugWindow>${debug_window}<|" "$run/game/System/Preference.xml"
  cat > "$run/inner.sh" <<INNER
#!/bin/bash
rss() { awk '/^VmRSS/ {print \$2}' /proc/\$1/status 2>/dev/null || echo 0; }
threads() { awk '/^Threads/ {print \$2}' /proc/\$1/status 2>/dev/null || echo 0; }
frames() { cat "$run/frames" 2>/dev/null | tr -d ' \n' | sed 's/^0*//;s/^\$/0/'; }
cd "$run/game/System"
XDG_DATA_HOME="$run/data" XDG_RUNTIME_DIR="$run/runtime" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy FRAME_COUNT_FILE="$run/frames" \
  LD_PRELOAD="$work/frame_count.so" ./zandrel >"$run/stdout" 2>"$run/stderr" &
pid=\$!
sleep $WARM
r0=\$(rss \$pid); f0=\$(frames); t0=\$(date +%s.%N)
sleep $SPAN
r1=\$(rss \$pid); f1=\$(frames); t1=\$(date +%s.%N); n1=\$(threads \$pid)
kill -TERM \$pid; k0=\$(date +%s.%N)
for i in \$(seq 1 100); do kill -0 \$pid 2>/dev/null || break; sleep 0.02; done
k1=\$(date +%s.%N)
if kill -0 \$pid 2>/dev/null; then kill -KILL \$pid; term=">2"; else term=\$(echo "\$k1 - \$k0" | bc); fi
wait \$pid 2>/dev/null
echo "\$r0 \$r1 \$f0 \$f1 \$t0 \$t1 \$term \$n1"
INNER
  chmod +x "$run/inner.sh"
  read -r r0 r1 f0 f1 t0 t1 term n1 < <(xvfb-run "${xvfb_display[@]}" -s '-screen 0 1280x800x24 -noreset' "$run/inner.sh")
  growth=$(echo "scale=2; ($r1 - $r0) / 1024" | bc)
  fps=$(echo "scale=1; ($f1 - $f0) / ($t1 - $t0)" | bc)
  printf '%-28s %12s %9s %10s %8s\n' "$name" "$growth" "$fps" "$term" "$n1"
  rm -rf "$run/game"
done
