#!/usr/bin/python3
"""table.py OUTDIR [OURS] [PEER] - the side-by-side table from run_side_by_side.sh's OUTDIR: per
metric the median over the rounds of our engine (subject OURS, default ours-page) and of the peer
(PEER, default onscripter), their ratio, and the load before and after each round (loads.txt)."""
import glob
import json
import os
import statistics
import sys

out = sys.argv[1]
ours = sys.argv[2] if len(sys.argv) > 2 else "ours-page"
peer = sys.argv[3] if len(sys.argv) > 3 else "onscripter"
MIB = 1024.0

# (key in result.json, row title, unit, scale)
ROWS = [
    ("reveal_cpu_per_wall_s", "CPU while the page reveals (cores)", "", 1),
    ("t_window_mapped_s", "start -> window mapped", " s", 1),
    ("t_first_content_s", "start -> first picture", " s", 1),
    ("idle_cpu_per_wall_s", "CPU idle on the waiting page (cores)", "", 1),
    ("xserver_idle_cpu_per_wall_s", "X server CPU while idle (cores)", "", 1),
    ("private_kib", "private memory (smaps Private_*)", " MiB", 1 / MIB),
    ("anonymous_kib", "anonymous memory (smaps Anonymous)", " MiB", 1 / MIB),
    ("vmhwm_kib", "peak RSS (VmHWM)", " MiB", 1 / MIB),
]


def results(subject):
    runs = []
    for path in sorted(glob.glob(os.path.join(out, subject, "run-*", "result.json"))):
        with open(path) as f:
            r = json.load(f)
        if r.get("ok"):
            runs.append(r)
    return runs


def median(runs, key):
    values = [r[key] for r in runs if r.get(key) is not None]
    return (statistics.median(values), len(values)) if values else (None, 0)


a, b = results(ours), results(peer)
print("| metric | Zandrel | ONScripter | ratio | runs |")
print("| --- | ---: | ---: | ---: | ---: |")
for key, title, unit, scale in ROWS:
    x, nx = median(a, key)
    y, ny = median(b, key)
    fx = "%.3f%s" % (x * scale, unit) if x is not None else "-"
    fy = "%.3f%s" % (y * scale, unit) if y is not None else "-"
    ratio = "%.2f" % (x / y) if x is not None and y else "-"
    print("| %s | %s | %s | %s | %d / %d |" % (title, fx, fy, ratio, nx, ny))
loads = os.path.join(out, "loads.txt")
if os.path.exists(loads):
    print()
    print("load (uptime before and after each round):")
    with open(loads) as f:
        for line in f:
            print("    " + line.rstrip())
