#!/usr/bin/env bash
# korvanectl while the window runs: its commands go to the window over a session bus of the
# test's own, the window applies them through its page (window_serves.scn checks the page and
# the mouse), and korvanectl prints the window's answer with its exit code.
# usage: forward_test.sh KORVANE KORVANECTL SCRIPT
set -euo pipefail
if ! command -v dbus-run-session >/dev/null; then
    echo "dbus-run-session is missing (package dbus)" >&2
    exit 1
fi
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" || "${KORVANE_FORWARD_TEST_BUS:-}" != "own" ]]; then
    export KORVANE_FORWARD_TEST_BUS=own
    exec dbus-run-session -- "$0" "$@"
fi
window="$1"
ctl="$2"
script="$3"
. "$(dirname "$0")/../support/test_home.sh"
cleanup() { [[ -n "${pid:-}" ]] && kill "$pid" 2>/dev/null || true; }

fail() { echo "FAIL: $*" >&2; exit 1; }

"$window" --simulate=mouse,keyboard,headset --script "$script" >"$home/window.log" 2>&1 &
pid=$!

# Until the window holds the mouse and answers on the bus.
for _ in $(seq 200); do
    if "$ctl" --json list 2>/dev/null | grep -q '"keyboard"'; then
        break
    fi
    sleep 0.1
done
"$ctl" --json list | grep -q '"mouse"' || fail "the window never answered: $(cat "$home/window.log")"

"$ctl" dpi set 2 1600 >"$home/out" || fail "dpi set failed: $(cat "$home/out")"
grep -q "stage 2    1600 DPI" "$home/out" || fail "unexpected answer: $(cat "$home/out")"
"$ctl" --json dpi >"$home/out" || fail "dpi failed"
python3 -c 'import json,sys; s=json.load(open(sys.argv[1]))["stages"][2]; assert s["dpi"]==1600, s' "$home/out"
"$ctl" rate set 250 >/dev/null || fail "rate set failed"
# A wrong command line is refused by the window as korvanectl would refuse it.
set +e
"$ctl" dpi set 2 fast 2>"$home/err"
code=$?
set -e
[[ $code -eq 2 ]] || fail "a bad value exited $code, not 2"
grep -q "'fast' is not a DPI value" "$home/err" || fail "the bad value is not named"
"$ctl" rate >/dev/null || fail "rate failed"
"$ctl" switches winlock on >/dev/null || fail "switches failed"
"$ctl" key set A Ctrl+C --device keyboard >"$home/out" || fail "key set failed: $(cat "$home/out")"
grep -q "Left Ctrl+C" "$home/out" || fail "unexpected answer: $(cat "$home/out")"
"$ctl" sound eq rock >"$home/out" || fail "sound eq failed: $(cat "$home/out")"
grep -q "equaliser      2 rock" "$home/out" || fail "unexpected answer: $(cat "$home/out")"

set +e
wait "$pid"
status=$?
set -e
pid=
[[ $status -eq 0 ]] || fail "the window's scenario failed ($status): $(cat "$home/window.log")"
echo "korvanectl through the window: all checks passed"
