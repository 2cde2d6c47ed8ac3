#!/bin/bash
# How long the real program takes to show the fatal box of a shipped save database whose schema
# holds an entry named by 32 lines of 34 "あ" and M zero-width letters (U+FE0F) each: SQLite's
# error quotes the name, and the box's text quotes SQLite. A copy of build/game with that
# database runs under its own Xvfb on a fresh save folder; the program's log says when the box
# is shown; then SIGTERM, and the time to the end.
#   bench/app/box_show_time.sh [build dir] [M ...]   (M: 16000 by default)
# XVFB_DISPLAY=N runs every Xvfb on display :N (by default xvfb-run takes a free one from :99 up).
# Prints one line per M: the text's size, seconds from start to the box shown, seconds to end
# on SIGTERM, the exit status.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
shift || true
counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(16000)
PATIENCE=${PATIENCE:-120}
xvfb_display=(-a)
[ -n "${XVFB_DISPLAY:-}" ] && xvfb_display=(-n "${XVFB_DISPLAY#:}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%8s %10s %8s %8s %6s\n' M text_KiB shown_s term_s status
for m in "${counts[@]}"; do
  run="$work/$m"
  mkdir -p "$run/data" "$run/runtime" && chmod 700 "$run/runtime"
  cp -r "$build/game" "$run/game"
  python3 - "$run/game/System/savedata.qved" "$m" <<'PY' || exit 2
import sqlite3, sys
m = int(sys.argv[2])
c = sqlite3.connect(sys.argv[1])
c.execute('PRAGMA writable_schema=ON')
name = ('あ' * 34 + '\ufe0f' * m + '\n') * 32
c.execute("INSERT INTO sqlite_master(type,name,tbl_name,rootpage,sql) VALUES('table',?,?,0,'CREATE TABLE x(')", (name, 'x'))
c.commit()
PY
  cat > "$run/inner.sh" <<INNER
#!/bin/bash
cd "$run/game/System"
t0=\$(date +%s.%N)
XDG_DATA_HOME="$run/data" XDG_RUNTIME_DIR="$run/runtime" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ZANDREL_LOG=1 \
  ./zandrel >"$run/stdout" 2>"$run/stderr" &
pid=\$!
shown="-"
for i in \$(seq 1 \$(( $PATIENCE * 100 ))); do
  if grep -q "MessageBox: shown" "$run/stderr"; then shown=\$(awk "BEGIN { printf \\"%.2f\\", \$(date +%s.%N) - \$t0 }"); break; fi
  kill -0 \$pid 2>/dev/null || break
  sleep 0.01
done
kill -TERM \$pid; k0=\$(date +%s.%N)
for i in \$(seq 1 \$(( $PATIENCE * 50 ))); do kill -0 \$pid 2>/dev/null || break; sleep 0.02; done
k1=\$(date +%s.%N)
if kill -0 \$pid 2>/dev/null; then kill -KILL \$pid; term=">$PATIENCE"; else term=\$(awk "BEGIN { printf \\"%.2f\\", \$k1 - \$k0 }"); fi
wait \$pid; status=\$?
size=\$(grep -a -m1 "ゲームに同梱" -A100000 "$run/stderr" | grep -a -v "^MessageBox\|^Window" | wc -c)
echo "\$(( size / 1024 )) \$shown \$term \$status"
INNER
  chmod +x "$run/inner.sh"
  read -r size shown term status < <(xvfb-run "${xvfb_display[@]}" -s "-screen 0 1280x800x24 -noreset" "$run/inner.sh")
  printf '%8s %10s %8s %8s %6s\n' "$m" "$size" "$shown" "$term" "$status"
done
