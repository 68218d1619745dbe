#!/usr/bin/env python3
"""The whole program measured as users meet it: CPU share of one core, wake-ups per second,
resident memory, threads and packets per second per device, for each situation of the
performance table, with the targets beside the figures. Offscreen, simulated devices, private
XDG folders.

usage: bench/process_bench.py [KORVANE] [--settle S] [--measure S]
"""
import os
import re
import subprocess
import sys
import tempfile
import time

ALL = "mouse,keyboard,pad,headset"
CONNECTED = ["await-log connected: mouse", "await-log connected: keyboard",
             "await-log connected: MousePad", "await-log connected: HD"]
HIDE = ["tray-host on", "click closebtn", "expect window visible false"]
MUSIC = ["select device_select#2 on", "pick light_combo_modeSelect#2 29"]

# name, devices, scenario lines before the measuring wait, CPU target (% of a core), note
SITUATIONS = [
    ("no device", "", [], 0.05, "and no periodic wake-up faster than 1 s"),
    ("four devices, hardware effects, window hidden", ALL, CONNECTED + HIDE, 0.5, ""),
    ("four devices, software effects streaming, window hidden", ALL, CONNECTED + MUSIC + HIDE, 1.0, ""),
    ("four devices, window shown, previews animating", ALL, CONNECTED, 3.0, ""),
]


def environment(home):
    env = dict(os.environ)
    for name in ("data", "config", "run"):
        os.makedirs(os.path.join(home, name), mode=0o700, exist_ok=True)
    env.update(XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_RUNTIME_DIR=os.path.join(home, "run"), QT_QPA_PLATFORM="offscreen",
               KORVANE_AUDIO_PROGRAM="", KORVANE_UPDATE_URL="http://127.0.0.1:1/api/", LANG="C.UTF-8")
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    return env


def process_times(pid):
    """CPU seconds of the live threads, from the scheduler's own nanosecond count (the clock-tick
    figures of /proc/PID/stat are too coarse for fractions of a percent)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9


def switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass
    return total


def status_value(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def packets(trace, start, end):
    per_device = {}
    with open(trace, errors="replace") as f:
        for line in f:
            parts = line.split(" ", 3)
            if len(parts) < 3 or parts[1] not in ("out", "set"):
                continue
            t = float(parts[0])
            if start <= t < end:
                device = re.sub(r"#.*", "", parts[2]).replace("sim:", "")
                per_device[device] = per_device.get(device, 0) + 1
    return {d: n / (end - start) for d, n in sorted(per_device.items())}


def run_situation(korvane, devices, lines, settle, measure, trace=False):
    with tempfile.TemporaryDirectory() as home:
        script = os.path.join(home, "bench.scn")
        trace_file = os.path.join(home, "trace.txt")
        with open(script, "w") as f:
            f.write("\n".join(["await window visible true"] + lines +
                              [f"wait {int((settle + measure + 2) * 1000)}"]) + "\n")
        command = [korvane, "--simulate=" + devices, "--script", script]
        if trace:
            command[2:2] = ["--hid-trace", trace_file]
        proc = subprocess.Popen(command, env=environment(home), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        born = time.monotonic()
        time.sleep(settle)
        t0, c0, s0 = time.monotonic(), process_times(proc.pid), switches(proc.pid)
        time.sleep(measure)
        t1, c1, s1 = time.monotonic(), process_times(proc.pid), switches(proc.pid)
        rss = status_value(proc.pid, "VmRSS") / 1024
        threads = status_value(proc.pid, "Threads")
        proc.kill()
        proc.wait()
        rates = packets(trace_file, t0 - born, t1 - born) if os.path.exists(trace_file) else {}
        return (100.0 * (c1 - c0) / (t1 - t0), (s1 - s0) / (t1 - t0), rss, threads, rates)


def start_time(korvane, runs=5):
    """Milliseconds from starting the program to its window being shown (no devices)."""
    samples = []
    for _ in range(runs):
        with tempfile.TemporaryDirectory() as home:
            script = os.path.join(home, "start.scn")
            with open(script, "w") as f:
                f.write("await window visible true\n")
            begin = time.monotonic()
            proc = subprocess.Popen([korvane, "--simulate=", "--verbose", "--script", script],
                                    env=environment(home), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                    text=True, errors="replace")
            for line in proc.stderr:
                if "window shown" in line:
                    samples.append((time.monotonic() - begin) * 1000)
                    break
            proc.stderr.close()
            proc.wait()
    samples.sort()
    return samples[len(samples) // 2] if samples else float("nan"), samples


def main():
    args = sys.argv[1:]
    korvane = next((a for a in args if not a.startswith("--")), "build/default/app/korvane")
    settle = float(args[args.index("--settle") + 1]) if "--settle" in args else 5.0
    measure = float(args[args.index("--measure") + 1]) if "--measure" in args else 10.0
    print(f"korvane: {korvane}; {settle:.0f} s settling, {measure:.0f} s measured; {os.cpu_count()} cores")
    print(f"{'situation':58} {'CPU %':>7} {'target':>7} {'wake/s':>7} {'RSS MB':>7} {'threads':>7}  packets/s")
    rss4 = None
    for name, devices, lines, target, note in SITUATIONS:
        # The wire trace costs time of its own: the packets are counted in a second, traced run.
        cpu, wakes, rss, threads, _ = run_situation(korvane, devices, lines, settle, measure)
        rates = run_situation(korvane, devices, lines, settle, 3.0, trace=True)[4] if devices else {}
        if devices == ALL and rss4 is None:
            rss4 = rss
        rate_text = ", ".join(f"{d} {r:.0f}" for d, r in rates.items()) or "-"
        print(f"{name:58} {cpu:7.2f} {'≤' + str(target):>7} {wakes:7.1f} {rss:7.1f} {threads:7d}  {rate_text}"
              + (f"  ({note})" if note else ""))
    median, samples = start_time(korvane)
    print(f"{'start → window shown (median of 5, ms)':58} {median:7.0f} {'≤150':>7}   "
          + " ".join(f"{s:.0f}" for s in samples))
    print(f"{'resident memory, four devices (MB)':58} {rss4:7.1f} {'≤55':>7}")
    print("plug → page refreshed: build/default/bench/korvane_app_bench (target ≤ 520 ms median)")


if __name__ == "__main__":
    main()
