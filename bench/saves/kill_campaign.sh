#!/bin/bash
# Saves under kill -9, and the start after: cycles of the real engine (headless, save_kill_run)
# on a copy of build/game, best in a build with sanitizers (scripts/sanitize.sh's build-asan/).
#
#   bench/saves/kill_campaign.sh [-b build dir] [-n cycles] [-m plain|scrambled] [-o out dir] [-s cycles a session]
#
# A cycle is one run on the user folder the last one was killed on. It starts, notes what the
# save file holds (quick_check; every slot, its heroine's name, line and date, and whether it may
# be restored) before the title clears the quick saves, loads slot 1 from the title (or starts
# a story when there is none), makes a quick save and loads it from the quick load list. Then,
# renamed for this cycle, it reads 0-2 pages and saves three times: a quick save, a save into one
# of slots 2-9 from the save screen (with the overwrite question when the slot holds one) and one
# into slot 1; at a random moment of one of them (0 to WINDOW_MS after the click that starts it,
# so part of the kills land after that save, in what follows) it is killed with SIGKILL. The next
# cycle's start is the start after that kill; the last kill of a session (-s, 25 cycles; the user
# folder starts anew with each) is judged by a run that only starts, loads and ends.
# "scrambled" is the game with the save file stored scrambled (Preference.xml's SaveDataCrypt).
#
# Counted: cycles; kills inside a save (begun, not yet seen done) and those that cut a write of
# the file off (its journal, or a staged file, left beside it); runs that ended any other way
# than the kill (a crash, a sanitizer's stop, a walk that lost its way) and closing runs that did
# not end with status 0; sanitizer reports (each a log file); at each start: quick_check not ok,
# slots refused, slots lost (a save seen done that is not found, or found holding neither the
# save before nor the one the kill cut off), slot 1 and a quick slot loaded. Per cycle a line in
# <out>/<mode>/cycles.tsv; the logs and marks of each cycle with a finding are kept under
# <out>/<mode>/findings/. Exit status 1 when anything was found.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build="$here/../../build-asan"
cycles=200
mode=plain
out=""
session=25
WINDOW_MS=${WINDOW_MS:-1000}
while getopts "b:n:m:o:s:" option; do
  case $option in
    b) build=$OPTARG ;;
    n) cycles=$OPTARG ;;
    m) mode=$OPTARG ;;
    o) out=$OPTARG ;;
    s) session=$OPTARG ;;
    *) sed -n 2,26p "$0"; exit 2 ;;
  esac
done
build=$(cd "$build" && pwd) || exit 2
[ -x "$build/bench/saves/save_kill_run" ] || { echo "no $build/bench/saves/save_kill_run: build the target save_kill_run" >&2; exit 2; }
case $mode in plain) crypt=0 ;; scrambled) crypt=1 ;; *) echo "mode: plain or scrambled" >&2; exit 2 ;; esac
[ -n "$out" ] || out=$(mktemp -d)
work="$out/$mode"
rm -rf "$work"
mkdir -p "$work/findings"

# A copy of the program: a build meanwhile does not change it under the campaign.
run="$work/save_kill_run"
cp "$build/bench/saves/save_kill_run" "$run"
game="$work/game"
cp -r "$build/game" "$game"
sed -i "s|<SaveDataCrypt>[^<]*<|<SaveDataCrypt>$crypt<|" "$game/System/Preference.xml"
grep -q "<SaveDataCrypt>$crypt<" "$game/System/Preference.xml" || { echo "no SaveDataCrypt in Preference.xml" >&2; exit 2; }

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="suppressions=$here/../../scripts/lsan-suppressions.txt:print_suppressions=0"
sanitize() {  # $1: log path prefix
  export ASAN_OPTIONS="log_path=$1:halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1"
  export UBSAN_OPTIONS="log_path=$1:print_stacktrace=1:halt_on_error=1"
}

declare -A expected=()   # slot -> "<name>/<line>/<date>" of its last save seen done (or found)
declare -A inflight=()   # slot -> 1 while the kill may have cut its save off
n_inside=0 n_cut=0 n_odd=0 n_close_odd=0 n_reports=0 n_lost=0 n_refused=0 n_check=0 n_starts=0 n_loaded1=0 n_quick=0

# Judges the start in marks file $1 against the last kill: sets check, refused, lost.
judge_start() {
  local marks=$1 s fp have
  n_starts=$((n_starts + 1))
  check=$(awk '$1 == "check" {print $2; exit}' "$marks")
  [ "$check" = ok ] || n_check=$((n_check + 1))
  refused=$(grep -c '^slot .* refused' "$marks")
  n_refused=$((n_refused + refused))
  grep -q '^loaded 1 ' "$marks" && n_loaded1=$((n_loaded1 + 1))
  grep -q '^quick-loaded ' "$marks" && n_quick=$((n_quick + 1))
  declare -A found=()
  while read -r _ s fp _; do found[$s]=$fp; done < <(grep '^slot ' "$marks")
  lost=0
  for s in "${!expected[@]}"; do
    have=${found[$s]:-"-"}
    if [ "$have" = "-" ] || { [ "$have" != "${expected[$s]}" ] && [ -z "${inflight[$s]:-}" ]; }; then
      lost=$((lost + 1))
      echo "$marks: slot $s expected ${expected[$s]} found $have" >> "$work/lost.txt"
    fi
  done
  n_lost=$((n_lost + lost))
  # What the start found is what the next start expects; the quick saves last one run.
  expected=()
  for s in "${!found[@]}"; do (( s < 100 )) && expected[$s]=${found[$s]}; done
  inflight=()
}

# Keeps the logs and marks of a run with a finding; $1 the run's name, $2 its logs, $3 its marks.
keep_or_drop() {
  local reports
  reports=$(find "$2" -type f ! -name '*.out' -exec grep -l -E 'ERROR: |runtime error|SUMMARY: ' {} + | wc -l)
  n_reports=$((n_reports + reports))
  if (( reports > 0 || finding )); then
    mv "$2" "$work/findings/$1"
    mv "$3" "$work/findings/$1/marks"
    echo "$1: $summary reports $reports" >&2
  else
    rm -rf "$2" "$3"
  fi
  last_reports=$reports
}

printf 'cycle\tstep\tdelay_ms\tpages\tslot\tstatus\tkilled_in\tcut_write\tcheck\trefused\tlost\treports\n' > "$work/cycles.tsv"
steps=(quick save overwrite)
started=$(date +%s)
for ((c = 1; c <= cycles; c++)); do
  if (( (c - 1) % session == 0 )); then
    rm -rf "$work/root"
    mkdir -p "$work/root"
    expected=()
    inflight=()
  fi
  step=${steps[RANDOM % 3]}
  delay_us=$(( (RANDOM * 32768 + RANDOM) % (WINDOW_MS * 1000) ))
  pages=$((RANDOM % 3))
  slot=$((2 + RANDOM % 8))
  # The heroine's name tells this cycle's saves from the others'.
  name=K$(printf '%s' "$c" | tr 0-9 a-j)
  marks="$work/marks.$c"
  logs="$work/logs.$c"
  mkdir -p "$logs"
  : > "$marks"
  sanitize "$logs/run"
  # (The shell's own word on each kill is not wanted.)
  status=$({ "$run" cycle "$game" "$work/root" "$marks" "$step" "$delay_us" "$pages" "$slot" "$name" >"$logs/run.out" 2>&1
             echo $?; } 2>/dev/null)
  check=none refused=0 lost=0
  (( (c - 1) % session == 0 )) || judge_start "$marks"
  [ "$status" -eq 137 ] || n_odd=$((n_odd + 1))
  # Where the kill came: inside a save (begun, not seen done) or after the last one done.
  killed_in=$(awk '$1 == "begin" {open = $2} $1 == "end" {open = ""; last = $2}
                   END {print open != "" ? "in-" open : "after-" (last != "" ? last : "none")}' "$marks")
  [ "$status" -eq 137 ] || killed_in="not-killed"
  case $killed_in in in-*) n_inside=$((n_inside + 1)) ;; esac
  cut=$(find "$work/root/user" \( -name '*-journal' -o -name '*.QVe*' \) | wc -l)
  (( cut > 0 )) && n_cut=$((n_cut + 1))
  # This cycle's saves: those seen done are expected at the next start; one begun and not seen
  # done may hold the save before or the new one.
  while read -r kind _ s result fp _; do
    if [ "$kind" = begin ]; then inflight[$s]=1; fi
    # Seen done: expected. Failed: the slot keeps the save before. Unseen: either.
    if [ "$kind" = end ] && [ "$result" != unseen ]; then
      unset "inflight[$s]"
      [ "$result" = ok ] && [ "$fp" != - ] && expected[$s]=$fp
    fi
  done < <(grep -E '^(begin|end) ' "$marks")
  # The story ran to its end after the saves: the title cleared the quick saves.
  if grep -q '^title-shown' "$marks"; then
    for s in "${!expected[@]}"; do (( s >= 100 )) && unset "expected[$s]"; done
  fi

  finding=$(( status != 137 || lost > 0 || refused > 0 ))
  [ "$check" = ok ] || [ "$check" = none ] || finding=1
  summary="status $status ($killed_in) check $check refused $refused lost $lost"
  keep_or_drop "cycle-$c" "$logs" "$marks"
  printf '%d\t%s\t%d\t%d\t%d\t%d\t%s\t%d\t%s\t%d\t%d\t%d\n' "$c" "$step" $((delay_us / 1000)) "$pages" "$slot" \
    "$status" "$killed_in" "$cut" "$check" "$refused" "$lost" "$last_reports" >> "$work/cycles.tsv"

  # The session's last kill: a run that starts, loads and ends.
  if (( c % session == 0 || c == cycles )); then
    marks="$work/marks.close.$c"
    logs="$work/logs.close.$c"
    mkdir -p "$logs"
    : > "$marks"
    sanitize "$logs/read"
    "$run" read "$game" "$work/root" "$marks" >"$logs/read.out" 2>&1
    status=$?
    judge_start "$marks"
    (( status == 0 )) || n_close_odd=$((n_close_odd + 1))
    finding=$(( status != 0 || lost > 0 || refused > 0 ))
    [ "$check" = ok ] || finding=1
    summary="closing run: status $status check $check refused $refused lost $lost"
    keep_or_drop "close-$c" "$logs" "$marks"
    printf 'close\t-\t-\t-\t-\t%d\t-\t-\t%s\t%d\t%d\t%d\n' "$status" "$check" "$refused" "$lost" "$last_reports" >> "$work/cycles.tsv"
  fi
done

elapsed=$(( $(date +%s) - started ))
{
  echo "mode $mode: $cycles cycles in ${elapsed} s (load $(cut -d' ' -f1-3 /proc/loadavg))"
  echo "  kills inside a save: $n_inside; kills that cut a write of the file off: $n_cut"
  echo "  runs not ended by their kill: $n_odd; closing runs not ended with status 0: $n_close_odd"
  echo "  starts after a kill: $n_starts; slot 1 loaded: $n_loaded1; quick slot loaded: $n_quick"
  echo "  sanitizer reports: $n_reports; quick_check not ok: $n_check; slots refused: $n_refused; slots lost: $n_lost"
} | tee "$work/summary.txt"
(( n_reports + n_odd + n_close_odd + n_lost + n_refused + n_check == 0 ))
