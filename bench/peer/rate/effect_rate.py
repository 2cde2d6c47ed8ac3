#!/usr/bin/python3
"""Frame rate of the sample's heaviest effect scenes and the CPU of a page's reveal, in the real
program under Xvfb with Mesa's llvmpipe, for several LP_NUM_THREADS values in alternation.

  effect_rate.py GAME OUTDIR ROUNDS THREADS...     e.g. effect_rate.py build/game /tmp/rate 3 0 1 2 4

GAME is a built game folder (System/zandrel). Each launch gets a fresh copy of it that starts the
scene's script (TestScene), its own Xvfb, HOME, XDG folders, and present_log.so preloaded, which
stamps every present (whole swap or region copy). Scenes:
  rain      the room under the slanting rain
  sparkles  the same rain, with the touch game's sparkles kept going by a click every 0.4 s
  mask      the mask transition between two backgrounds, over and over
  reveal    a page of 48 letters revealed at message speed 1 (33 ms a letter)
Effect scenes are measured from 3 s after the first present for 10 s: presents a second and late
intervals (over 20 ms, one frame at 60 fps missed). The reveal's CPU (every thread's schedstat,
sampled every 20 ms) is taken from 0.3 s after its first present to its last present. Writes
OUTDIR/runs.jsonl and prints the table (medians over rounds) with `uptime` before and after.
Needs: Xvfb, xdotool, iconv, a C compiler.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import probe  # noqa: E402  (bench/peer/probe.py: every thread's CPU from schedstat)
SCENES = {
    "rain": "<set position=\"背景下\" object=\"room.png\">\n<wait time=\"1000\">\n"
            "<effect name=\"雨\" argument=\"斜め\">\n<wait time=\"60000\">\n<scenarioend>\n",
    "sparkles": "<set position=\"背景下\" object=\"room.png\">\n<wait time=\"1000\">\n"
                "<effect name=\"雨\" argument=\"斜め\">\n" + "<skinship name=\"選択1\">\n" * 80 + "<scenarioend>\n",
    "mask": "<set position=\"背景下\" object=\"room.png\">\n<wait time=\"1000\">\n" +
            ("<effect name=\"場面転換開始\">\n<set position=\"背景下\" object=\"sky.png\">\n<effect name=\"場面転換終了\">\n"
             "<effect name=\"場面転換開始\">\n<set position=\"背景下\" object=\"room.png\">\n<effect name=\"場面転換終了\">\n") * 20 +
            "<scenarioend>\n",
    "reveal": "<set position=\"背景下\" object=\"room.png\">\n<wait time=\"1500\">\n<monologue>\n"
              "これはベンチマーク用の一行の日本語テキストです。これはベンチマーク用の一行の日本語テキストです。\n"
              "<pb>\n</monologue>\n<scenarioend>\n",
}
WINDOW_START, WINDOW_LENGTH = 3.0, 10.0
LATE_NS = 20_000_000


def cpu_ns(pid):
    return probe.cpu_ns([pid]) if os.path.exists("/proc/%d" % pid) else None


def make_game(game, scene, root):
    out = os.path.join(root, "game")
    shutil.copytree(game, out, symlinks=True)
    pref = os.path.join(out, "System", "Preference.xml")
    text = open(pref, encoding="utf-8", errors="surrogateescape").read()
    import re
    text = re.sub(r"<StartSceneName>[^<]*</StartSceneName>", "<StartSceneName>TestScene</StartSceneName>", text)
    text = re.sub(r"<StartScriptFile>[^<]*</StartScriptFile>", "<StartScriptFile>ratebench</StartScriptFile>", text)
    text = re.sub(r"<Pack>[^<]*</Pack>", "<Pack>0</Pack>", text)
    open(pref, "w", encoding="utf-8", errors="surrogateescape").write(text)
    for stale in ("pf.dat",):
        p = os.path.join(out, "System", stale)
        if os.path.exists(p):
            os.remove(p)
    with open(os.path.join(out, "Resource", "Scenario", "ratebench.qv"), "wb") as f:
        f.write(SCENES[scene].encode("cp932"))
    import sqlite3
    db = sqlite3.connect(os.path.join(out, "System", "savedata.qved"))
    db.execute("UPDATE systemdata SET messagespeed = 1")
    db.commit()
    db.close()
    return out


def start_xvfb():
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            break
        number += chunk
    os.close(r)
    return xvfb, ":" + number.decode().strip()


def clicker(display, stop):
    env = dict(os.environ, DISPLAY=display)
    window = ""
    while not stop.is_set() and not window:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=env,
                               capture_output=True, text=True).stdout.split()
        window = found[0] if found else ""
        time.sleep(0.2)
    while not stop.is_set():
        subprocess.run(["xdotool", "mousemove", "--window", window, "270", "150", "click", "1"], env=env,
                       capture_output=True)
        time.sleep(0.4)


def launch(game, scene, threads, seconds):
    root = tempfile.mkdtemp(prefix="zandrel_rate_")
    try:
        copy = make_game(game, scene, root)
        xvfb, display = start_xvfb()
        log = os.path.join(root, "presents.txt")
        env = {"PATH": os.environ["PATH"], "DISPLAY": display, "HOME": root,
               "XDG_DATA_HOME": os.path.join(root, "data"), "XDG_RUNTIME_DIR": root, "TMPDIR": root,
               "LD_PRELOAD": os.path.join(root, "present_log.so"), "ZANDREL_PRESENT_LOG": log,
               "SDL_AUDIODRIVER": "dummy", "LP_NUM_THREADS": str(threads)}
        subprocess.run(["cc", "-O2", "-shared", "-fPIC", os.path.join(HERE, "present_log.c"), "-o",
                        env["LD_PRELOAD"], "-ldl"], check=True)
        proc = subprocess.Popen([os.path.join(copy, "System", "zandrel")], env=env, cwd=root,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        stop = threading.Event()
        helper = threading.Thread(target=clicker, args=(display, stop)) if scene == "sparkles" else None
        if helper:
            helper.start()
        samples = []
        end = time.monotonic() + seconds
        while time.monotonic() < end and proc.poll() is None:
            samples.append((time.monotonic_ns(), cpu_ns(proc.pid)))
            time.sleep(0.02)
        stop.set()
        if helper:
            helper.join()
        proc.kill()
        proc.wait()
        xvfb.kill()
        xvfb.wait()
        presents = []
        if os.path.exists(log):
            for line in open(log):
                kind, ns = line.split()
                presents.append((kind, int(ns)))
        return measure(scene, presents, samples)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def cpu_between(samples, t0, t1):
    inside = [s for s in samples if t0 <= s[0] <= t1 and s[1] is not None]
    if len(inside) < 2:
        return None
    (a, ca), (b, cb) = inside[0], inside[-1]
    return (cb - ca) / (b - a)


def measure(scene, presents, samples):
    if not presents:
        return {"error": "no presents"}
    times = [ns for _, ns in presents]
    if scene == "reveal":
        # The reveal: the burst of presents after the 1.5 s wait on the room.
        start = next((times[i] for i in range(1, len(times)) if times[i] - times[i - 1] > 1_000_000_000), None)
        if start is None:
            return {"error": "no reveal found"}
        burst = [t for t in times if t >= start]
        stop = burst[0]
        for t in burst[1:]:
            if t - stop > 500_000_000:
                break
            stop = t
        return {"reveal_s": (stop - start) / 1e9, "reveal_cores": cpu_between(samples, start + 300_000_000, stop)}
    t0 = times[0] + int(WINDOW_START * 1e9)
    t1 = t0 + int(WINDOW_LENGTH * 1e9)
    inside = [t for t in times if t0 <= t <= t1]
    gaps = [b - a for a, b in zip(inside, inside[1:])]
    return {"fps": (len(inside) - 1) / WINDOW_LENGTH if len(inside) > 1 else 0.0,
            "late": sum(1 for g in gaps if g > LATE_NS), "max_ms": max(gaps) / 1e6 if gaps else None,
            "regions": sum(1 for k, t in presents if k == "R" and t0 <= t <= t1),
            "cores": cpu_between(samples, t0, t1)}


def main():
    if len(sys.argv) < 5:
        print(__doc__)
        return 2
    game, out, rounds = os.path.abspath(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    threads = [int(t) for t in sys.argv[4:]]
    os.makedirs(out, exist_ok=True)
    runs = os.path.join(out, "runs.jsonl")
    loads = [subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()]
    results = []
    for r in range(rounds):
        for n in threads:
            for scene in SCENES:
                seconds = 6.0 if scene == "reveal" else WINDOW_START + WINDOW_LENGTH + 3.0
                res = launch(game, scene, n, seconds)
                res.update({"round": r, "threads": n, "scene": scene,
                            "load": open("/proc/loadavg").read().split()[0]})
                results.append(res)
                with open(runs, "a") as f:
                    f.write(json.dumps(res) + "\n")
                print(json.dumps(res), flush=True)
    loads.append(subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip())

    def median(values):
        values = [v for v in values if v is not None]
        return statistics.median(values) if values else None

    print("\n| LP_NUM_THREADS | rain fps | rain late | sparkles fps | sparkles late | mask fps | mask late | reveal cores |")
    print("| ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |")
    for n in threads:
        row = [str(n)]
        for scene in ("rain", "sparkles", "mask"):
            mine = [x for x in results if x["threads"] == n and x["scene"] == scene]
            fps, late = median([x.get("fps") for x in mine]), median([x.get("late") for x in mine])
            row += ["%.1f" % fps if fps is not None else "-", "%g" % late if late is not None else "-"]
        cores = median([x.get("reveal_cores") for x in results if x["threads"] == n and x["scene"] == "reveal"])
        row.append("%.3f" % cores if cores is not None else "-")
        print("| " + " | ".join(row) + " |")
    print("\nload: " + "\n      ".join(loads))
    return 0


if __name__ == "__main__":
    sys.exit(main())
