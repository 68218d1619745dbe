#!/usr/bin/env bash
# The window's object on the session bus (docs/ipc.md), called with gdbus as another program
# would, on a bus of the test's own. First run (window_firmware.scn): the device report's
# words and its signal, a current firmware (nothing shown), an old one (the "no device" panel
# and the question; confirmed, the updater in "Update" starts), and the desktop's keyboard and
# mouse settings buttons. Second run (window_firmware_declined.scn): a declined update ends
# the window with exit code 0 through its normal shutdown.
# usage: window_object_test.sh KORVANE VERSION SCENARIO_FOLDER
set -euo pipefail
for tool in dbus-run-session gdbus python3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" || "${KORVANE_WINDOW_TEST_BUS:-}" != "own" ]]; then
    export KORVANE_WINDOW_TEST_BUS=own
    exec dbus-run-session -- "$0" "$@"
fi
window="$1"
version="$2"
scenarios="$3"
. "$(dirname "$0")/../support/test_home.sh"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# The program's data folder with an updater of the test's own in "Update"; fake desktop tools
# on PATH. Each writes what it was started with.
export KORVANE_TEST_OUT="$home/out"
mkdir -p "$KORVANE_TEST_OUT" "$home/program/Update" "$home/bin"
for entry in "$(dirname "$window")/../share/korvane"/*; do
    ln -s "$(realpath "$entry")" "$home/program/"
done
export KORVANE_DATA_DIR="$home/program"
cat >"$home/program/Update/korvane-firmware-update" <<'EOS'
#!/bin/sh
{ pwd; printf '%s\n' "$@"; } >"$KORVANE_TEST_OUT/updater.tmp" && mv "$KORVANE_TEST_OUT/updater.tmp" "$KORVANE_TEST_OUT/updater"
EOS
cat >"$home/bin/gnome-control-center" <<'EOS'
#!/bin/sh
printf '%s\n' "$@" >"$KORVANE_TEST_OUT/settings-$1.tmp" && mv "$KORVANE_TEST_OUT/settings-$1.tmp" "$KORVANE_TEST_OUT/settings-$1"
EOS
chmod +x "$home/program/Update/korvane-firmware-update" "$home/bin/gnome-control-center"
export PATH="$home/bin:$PATH" XDG_CURRENT_DESKTOP=GNOME

call() {
    gdbus call --session --dest org.korvane.Korvane --object-path /org/korvane/Window \
        --method "org.korvane.Window.$1" "${@:2}"
}
waitForWindow() {
    for _ in $(seq 300); do
        call GetDeviceReport >/dev/null 2>&1 && return 0
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
waitForFile() {
    for _ in $(seq 300); do [[ -f "$1" ]] && return 0; sleep 0.1; done
    return 1
}

cd "$home"  # the scenario's snapshot lands here

# --- First run -------------------------------------------------------------------------------
"$window" --simulate=mouse --script "$scenarios/window_firmware.scn" >"$home/window.log" 2>&1 &
pid=$!
pids+=("$pid")
waitForWindow "$pid" || fail "the window never answered on the bus: $(cat "$home/window.log")"

gdbus monitor --session --dest org.korvane.Korvane --object-path /org/korvane/Window >"$home/monitor" 2>&1 &
pids+=("$!")
for _ in $(seq 50); do grep -q "Monitoring signals" "$home/monitor" && break; sleep 0.1; done

call GetDeviceReport >"$home/report"
# Words: version parts, template count, then vendor, product and kind per template.
python3 - "$home/report" "$version" <<'EOS'
import re, struct, sys
data = bytes(int(b, 16) for b in re.findall(r"0x([0-9a-f]{2})", open(sys.argv[1]).read()))
assert len(data) == 1024, len(data)
words = struct.unpack("<256I", data)
parts = [int(p) for p in sys.argv[2].split(".")] + [0, 0, 0, 0]
expected = parts[:4] + [4, 0x320F, 0x221C, 2, 0x320F, 0x505B, 1, 0x320F, 0x1004, 3, 0x0C76, 0x1630, 7]
assert list(words[:len(expected)]) == expected, words[:len(expected)]
assert not any(words[len(expected):]), "the rest of the block is not zero"
EOS
for _ in $(seq 50); do grep -q "org.korvane.Window.DeviceReport" "$home/monitor" && break; sleep 0.1; done
grep "org.korvane.Window.DeviceReport" "$home/monitor" | grep -qF "$(tr -d '\n' <"$home/report" | sed 's/^(//; s/,)$//')" ||
    fail "no DeviceReport signal with the same block: $(cat "$home/monitor")"

[[ "$(call CheckFirmware 300)" == "()" ]] || fail "CheckFirmware 300 did not answer ()"
# The scenario has seen the current firmware change nothing before the old one comes.
waitForFile "$home/current-checked.png" || fail "the scenario did not check the current firmware: $(cat "$home/window.log")"
# Asks the user: the answer comes at once, the question afterwards.
[[ "$(call CheckFirmware 260)" == "()" ]] || fail "CheckFirmware 260 did not answer ()"

set +e
wait "$pid"
status=$?
set -e
[[ $status -eq 0 ]] || fail "the window's scenario failed ($status): $(cat "$home/window.log")"
waitForFile "$KORVANE_TEST_OUT/updater" || fail "the firmware updater was not started"
[[ "$(cat "$KORVANE_TEST_OUT/updater")" == "$(realpath "$home/program/Update")"$'\n'"On the upgrade" ]] ||
    fail "the updater got: $(cat "$KORVANE_TEST_OUT/updater")"
waitForFile "$KORVANE_TEST_OUT/settings-mouse" || fail "the mouse settings were not opened"
waitForFile "$KORVANE_TEST_OUT/settings-keyboard" || fail "the keyboard settings were not opened"

# --- Second run: the user declines -----------------------------------------------------------
"$window" --simulate=mouse --verbose --sim-dump "$home/dump.json" \
    --script "$scenarios/window_firmware_declined.scn" >"$home/declined.log" 2>&1 &
pid=$!
pids+=("$pid")
waitForWindow "$pid" || fail "the window never answered on the bus: $(cat "$home/declined.log")"
call CheckFirmware 100 >/dev/null
set +e
wait "$pid"
status=$?
set -e
[[ $status -eq 0 ]] || fail "a declined update ended the window with $status: $(tail -20 "$home/declined.log")"
# The normal shutdown ran after the answer (threads stopped, devices closed), up to the end of
# the program, which writes the simulator's memory.
python3 - "$home/declined.log" <<'EOS'
import sys
log = open(sys.argv[1], encoding="utf-8", errors="replace").read()
declined = log.find("firmware update declined")
assert declined >= 0, "no 'firmware update declined' line"
assert log.find("退出测试", declined) > declined, "no shutdown after the answer"
EOS
[[ -s "$home/dump.json" ]] || fail "the program did not reach its normal end (no simulator dump)"
[[ ! -e "$KORVANE_TEST_OUT/updater.tmp" ]] || fail "stray updater output"
echo "window object: all checks passed"
