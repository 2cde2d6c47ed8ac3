#!/bin/bash
# Frames a second and the time SIGTERM takes for a script that loops without a wait at the end of
# a 10 MB script, on the real program under Xvfb.
#   usage: jump_loop_frames.sh GAME_FOLDER [SECONDS]
# GAME_FOLDER is a copy of build/game; its stage script and start scene are replaced here.
#
# Figures (8 cores shared with seven other builds, load 35-48; llvmpipe; 10.0 MiB script, jump
# at line 194,184 back to the block before it):
#   before (1fb8ad2): 6 frames in 23 s (0.3 frames/s); SIGTERM ended it after 3.5-3.7 s
#   after:            55-60 frames/s from the second second on; SIGTERM ended it after 0.44 s
# Every jump used to open the script again and read it from its first line; now it goes on from
# the offset the block search noted, and a frame's reading is bounded.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=$(cd "$1" && pwd); secs=${2:-20}
work=$(mktemp -d)
gcc -shared -fPIC -O2 -o "$work/frame_probe.so" "$here/frame_probe.c" -ldl
python3 - "$game/Resource/Scenario/stage.qv" <<'PY'
import sys
filler = 'テキストの行です。これは長い台本の一行にすぎません。'
lines, size = ['<jump block="loop">'], 0
while size < 10 * 1024 * 1024:
    lines.append(filler); size += len(filler.encode('cp932')) + 2
lines += ['<block name="loop">', '<jump block="loop">']
open(sys.argv[1], 'wb').write(('\r\n'.join(lines) + '\r\n').encode('cp932'))
PY
sed -i 's#<StartSceneName>[^<]*</StartSceneName>#<StartSceneName>TestScene</StartSceneName>#;
        s#<StartScriptFile>[^<]*</StartScriptFile>#<StartScriptFile>stage</StartScriptFile>#' "$game/System/Preference.xml"
export HOME=$work XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run SDL_AUDIODRIVER=dummy FRAMELOG=$work/frames
mkdir -m 700 "$work/run"
xvfb-run -a -s '-screen 0 1280x800x24 -noreset' bash -c "
  LD_PRELOAD=$work/frame_probe.so '$game/System/zandrel' >'$work/out' 2>&1 &
  pid=\$!; sleep $secs
  t0=\$(date +%s.%N); kill -TERM \$pid; wait \$pid || true; t1=\$(date +%s.%N)
  echo \"SIGTERM to exit: \$(echo \"\$t1 - \$t0\" | bc) s\""
echo "seconds passes presents:"; cat "$work/frames"
