#!/usr/bin/env python3
"""A program left running in the background must not keep waking up. Starts the real program
(offscreen, simulated devices, a private home), sets every device to static lighting, hides
the window to the tray and counts, for each thread, how often it went to sleep and woke again
(voluntary context switches from /proc) over a few seconds.

The frames the computer streams to wired devices go out every 5 ms, so no thread may wake
more often than that; with the lighting left to the devices, or with no device at all,
nothing needs to wake more than a few times a second.

usage: hidden_wakeups.py KORVANE
"""
import os
import subprocess
import sys
import tempfile
import time

# The benchmark's private home (offscreen, simulated devices, no network, no companion).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "bench"))
from process_bench import environment  # noqa: E402

STREAM_RATE = 200  # frames per second to a wired device
# Timer slack and an occasional lock hand-over; a second 5 ms timer on one thread (400/s) or
# a 1 ms poll (1000/s) is well above it.
STREAM_LIMIT = STREAM_RATE * 5 // 4
QUIET_LIMIT = 12

CONNECTED = ["await-log connected: mouse", "await-log connected: keyboard",
             "await-log connected: MousePad", "await-log connected: HD"]
# Tabs are made in the order the devices connect: mouse, keyboard, pad, headset.
STATIC = [line for n, mode in ((1, 3), (2, 6), (3, 3), (4, 3))
          for line in (f"select device_select#{n} on", f"pick light_combo_modeSelect#{n} {mode}")]
HIDE = ["tray-host on", "click closebtn", "expect window visible false"]
LET_GO = ["click control_light_status"]

CASES = [
    # name, simulated devices, scenario lines, the most wake-ups per second of any thread
    ("four devices, static lighting, window hidden", "mouse,keyboard,pad,headset",
     CONNECTED + STATIC + HIDE, STREAM_LIMIT),
    # The headset has no effects of its own: the program always drives its lights.
    ("mouse, keyboard and pad, lighting left to the devices, window hidden", "mouse,keyboard,pad",
     CONNECTED[:3] + STATIC[:6] + LET_GO + HIDE, QUIET_LIMIT),
    ("no device, window hidden", "", HIDE, QUIET_LIMIT),
]
SETTLE = 2.0
MEASURE = 4.0


def wakeups(pid):
    counts = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches"):
                        counts[task] = (name, int(line.split()[1]))
        except (FileNotFoundError, ProcessLookupError):
            pass
    return counts


def run_case(korvane, devices, lines, limit):
    with tempfile.TemporaryDirectory() as home:
        script = os.path.join(home, "wakeups.scn")
        with open(script, "w") as f:
            f.write("\n".join(["await window visible true"] + lines + ["mark measuring",
                                                                        f"wait {int((SETTLE + MEASURE + 60) * 1000)}"]) + "\n")
        log_path = os.path.join(home, "log.txt")
        with open(log_path, "w") as log:
            proc = subprocess.Popen([korvane, "--simulate=" + devices, "--verbose", "--script", script],
                                    env=environment(home), stdout=log, stderr=subprocess.STDOUT)
            try:
                # The set-up may take long under the sanitizers: measure once it is done.
                deadline = time.monotonic() + 90
                while time.monotonic() < deadline and proc.poll() is None:
                    with open(log_path, errors="replace") as f:
                        if "scenario mark: measuring" in f.read():
                            break
                    time.sleep(0.1)
                else:
                    raise AssertionError("the scenario did not reach its measuring point:\n" + open(log_path, errors="replace").read()[-3000:])
                time.sleep(SETTLE)
                before, t0 = wakeups(proc.pid), time.monotonic()
                time.sleep(MEASURE)
                after, t1 = wakeups(proc.pid), time.monotonic()
            finally:
                proc.kill()
                proc.wait()
    rates = []
    for task, (name, count) in after.items():
        if task in before:
            rates.append((name, task, (count - before[task][1]) / (t1 - t0)))
    rates.sort(key=lambda r: -r[2])
    over = [r for r in rates if r[2] > limit]
    return rates, over


def main():
    korvane = sys.argv[1]
    failed = False
    for name, devices, lines, limit in CASES:
        rates, over = run_case(korvane, devices, lines, limit)
        print(f"{name}: at most {limit}/s per thread")
        for thread, task, rate in rates:
            print(f"  {thread:16} {task:>8} {rate:8.1f}/s{'  TOO OFTEN' if rate > limit else ''}")
        failed = failed or bool(over)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
