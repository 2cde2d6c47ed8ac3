#!/bin/bash
# Saves under kill -9, and the start after: cycles of the real engine (headless, save_kill_run)
# on a copy of build/game, best in a build with sanitizers (scripts/sanitize.sh's build-asan/).
#
#   bench/saves/kill_campaign.sh [-b build dir] [-n cycles] [-m plain|scrambled] [-o out dir] [-s cycles a session]
#
# A cycle: a run goes into the story, reads 0-2 pages, then saves three times (a quick save, a save
# into one of slots 2-9 from the save screen, with the overwrite question when it holds one, and
# one into slot 1), and is killed with SIGKILL at a random moment of one of them (0 to WINDOW_MS
# after the click that starts it, so part of the kills land after that save, in what follows).
# Then a run starts on the same user folder: it notes what the save file holds (quick_check,
# every slot and whether it may be restored), loads slot 1 from the title, makes a quick save and
# loads it from the quick load list. The user folder starts anew every session (-s, 25 cycles).
# "scrambled" is the game with the save file stored scrambled (Preference.xml's SaveDataCrypt).
#
# Counted: cycles; kills inside a save (the save begun, not yet seen done); runs that ended in
# any other way than the kill (write) or status 0 (read); sanitizer reports (ASan, UBSan, LSan,
# each a log file); slots lost (a save seen done that the next start does not find, or holding
# neither the save before nor the one killed); slots refused or a quick_check not "ok". Per cycle
# a line in <out>/<mode>/cycles.tsv; the sanitizer logs and the marks of every cycle with a
# finding are kept under <out>/<mode>/findings/. Exit status 1 when anything was found.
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
    *) sed -n 2,20p "$0"; exit 2 ;;
  esac
done
build=$(cd "$build" && pwd) || exit 2
run="$build/bench/saves/save_kill_run"
[ -x "$run" ] || { echo "no $run: build the target save_kill_run" >&2; exit 2; }
case $mode in plain) crypt=0 ;; scrambled) crypt=1 ;; *) echo "mode: plain or scrambled" >&2; exit 2 ;; esac
[ -n "$out" ] || out=$(mktemp -d)
work="$out/$mode"
rm -rf "$work"
mkdir -p "$work/findings"

game="$work/game"
cp -r "$build/game" "$game"
sed -i "s|<SaveDataCrypt>[^<]*<|<SaveDataCrypt>$crypt<|" "$game/System/Preference.xml"
grep -q "<SaveDataCrypt>$crypt<" "$game/System/Preference.xml" || { echo "no SaveDataCrypt in Preference.xml" >&2; exit 2; }

suppressions="$here/../../scripts/lsan-suppressions.txt"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0"
sanitize() {  # $1: log path prefix
  export ASAN_OPTIONS="log_path=$1:halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1"
  export UBSAN_OPTIONS="log_path=$1:print_stacktrace=1:halt_on_error=1"
}

declare -A expected   # slot -> "<date>/<line>" of its last save seen done
steps=(quick save overwrite)
n_inside=0 n_after=0 n_torn_write=0 n_writer_odd=0 n_reader_odd=0 n_reports=0 n_lost=0 n_refused=0 n_check=0 n_loaded1=0 n_quick=0
printf 'cycle\tstep\tdelay_ms\tpages\tslot\twrite\tkilled_in\tside_files\tread\tcheck\trefused\tlost\treports\n' > "$work/cycles.tsv"
started=$(date +%s)
for ((c = 1; c <= cycles; c++)); do
  if (( (c - 1) % session == 0 )); then
    rm -rf "$work/root"
    mkdir -p "$work/root"
    expected=()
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

  sanitize "$logs/write"
  # (The shell's own word on each kill is not wanted.)
  wstatus=$({ "$run" write "$game" "$work/root" "$marks" "$step" "$delay_us" "$pages" "$slot" "$name" >"$logs/write.out" 2>&1
              echo $?; } 2>/dev/null)
  # Where the kill came: inside a save (begun, not seen done) or after the last one done.
  killed_in=$(awk '$1 == "begin" {open = $2} $1 == "end" {open = ""; last = $2}
                   END {print open != "" ? "in-" open : "after-" (last != "" ? last : "none")}' "$marks")
  [ $wstatus -eq 137 ] || { killed_in="not-killed"; n_writer_odd=$((n_writer_odd + 1)); }
  case $killed_in in in-*) n_inside=$((n_inside + 1)) ;; after-*) n_after=$((n_after + 1)) ;; esac
  # A kill inside a write of the file leaves its journal (plain) or a staged file (scrambled).
  torn_write=$(find "$work/root/user" \( -name '*-journal' -o -name '*.QVe*' \) | wc -l)
  (( torn_write > 0 )) && n_torn_write=$((n_torn_write + 1))
  # The saves seen done; one begun and not done may hold the save before or the new one.
  declare -A inflight=()
  while read -r kind what s result fp _; do
    if [ "$kind" = begin ]; then inflight[$s]=1; fi
    if [ "$kind" = end ]; then unset "inflight[$s]"; [ "$result" = ok ] && expected[$s]=$fp; fi
  done < <(grep -E '^(begin|end) ' "$marks")

  echo "-- read" >> "$marks"
  sanitize "$logs/read"
  "$run" read "$game" "$work/root" "$marks" >"$logs/read.out" 2>&1
  rstatus=$?
  [ $rstatus -eq 0 ] || n_reader_odd=$((n_reader_odd + 1))

  check=$(awk '$1 == "check" {print $2}' "$marks" | tail -1)
  [ "$check" = ok ] || n_check=$((n_check + 1))
  refused=$(sed -n '/^-- read/,$p' "$marks" | grep -c '^slot .* refused' || true)
  n_refused=$((n_refused + refused))
  grep -q '^loaded 1 ' "$marks" && n_loaded1=$((n_loaded1 + 1))
  grep -q '^quick-loaded ' "$marks" && n_quick=$((n_quick + 1))
  # Every slot with a save seen done is found with that save, or (killed in its save) the new one.
  declare -A found=()
  while read -r _ s fp _; do found[$s]=$fp; done < <(sed -n '/^-- read/,$p' "$marks" | grep '^slot ')
  lost=0
  for s in "${!expected[@]}"; do
    have=${found[$s]:-"-"}
    if [ "$have" = "-" ] || { [ "$have" != "${expected[$s]}" ] && [ -z "${inflight[$s]:-}" ]; }; then
      lost=$((lost + 1))
      echo "cycle $c: slot $s expected ${expected[$s]} found $have" >> "$work/lost.txt"
    fi
  done
  n_lost=$((n_lost + lost))
  # What the start found is what the next cycle expects; quick slots last one run only.
  for s in "${!found[@]}"; do expected[$s]=${found[$s]}; done
  for s in "${!expected[@]}"; do (( s >= 100 )) && unset "expected[$s]"; done
  unset inflight found

  # A sanitizer's log file per finding (the outputs are *.out).
  reports=$(find "$logs" -type f ! -name '*.out' -exec grep -l -E 'ERROR: |runtime error|SUMMARY: ' {} + | wc -l)
  n_reports=$((n_reports + reports))
  printf '%d\t%s\t%d\t%d\t%d\t%d\t%s\t%d\t%d\t%s\t%d\t%d\t%d\n' "$c" "$step" $((delay_us / 1000)) "$pages" "$slot" \
    "$wstatus" "$killed_in" "$torn_write" "$rstatus" "${check:-none}" "$refused" "$lost" "$reports" >> "$work/cycles.tsv"
  if (( reports > 0 || rstatus != 0 || wstatus != 137 || lost > 0 || refused > 0 )) || [ "$check" != ok ]; then
    mv "$logs" "$work/findings/cycle-$c"
    mv "$marks" "$work/findings/cycle-$c/marks"
    echo "cycle $c: write $wstatus ($killed_in) read $rstatus check ${check:-none} refused $refused lost $lost reports $reports" >&2
  else
    rm -rf "$logs" "$marks"
  fi
done

elapsed=$(( $(date +%s) - started ))
{
  echo "mode $mode: $cycles cycles in ${elapsed} s (load $(cut -d' ' -f1-3 /proc/loadavg))"
  echo "  kills inside a save: $n_inside, after it: $n_after; write runs not ended by the kill: $n_writer_odd"
  echo "  kills that left a write of the file cut off (its journal or a staged file beside it): $n_torn_write"
  echo "  starts after: not ended with status 0: $n_reader_odd; slot 1 loaded: $n_loaded1; quick slot loaded: $n_quick"
  echo "  sanitizer reports: $n_reports; quick_check not ok: $n_check; slots refused: $n_refused; slots lost: $n_lost"
} | tee "$work/summary.txt"
(( n_reports + n_reader_odd + n_writer_odd + n_lost + n_refused + n_check == 0 ))
