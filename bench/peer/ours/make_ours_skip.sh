#!/bin/bash
# make_ours_skip.sh SRC GAME SKIPGAMES OUT - our engine's skip game for run_skip.sh (OURS_SKIP): the
# anchor page's game (make_ours_page.sh SRC GAME OUT) started on SKIPGAMES/ours.utf8.qv (from
# make_skip_games.sh) as Resource/Scenario/skipbench.qv in CP932, with the shipped save database's
# skip mode "all" (unread pages are skipped too, as the peers do with their skip key held).
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SRC=$1 GAME=$2 SKIPGAMES=$3 OUT=$4
"$HERE/make_ours_page.sh" "$SRC" "$GAME" "$OUT" >/dev/null
iconv -f UTF-8 -t CP932 "$SKIPGAMES/ours.utf8.qv" > "$OUT/Resource/Scenario/skipbench.qv"
sed -i 's#<StartScriptFile>[^<]*</StartScriptFile>#<StartScriptFile>skipbench</StartScriptFile>#' \
  "$OUT/System/Preference.xml"
python3 - "$OUT/System/savedata.qved" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("UPDATE systemdata SET skipmode = 1")
db.commit()
print("skipmode:", db.execute("SELECT skipmode FROM systemdata").fetchall())
PY
grep -E 'StartScriptFile' "$OUT/System/Preference.xml"
