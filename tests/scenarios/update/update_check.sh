#!/usr/bin/env bash
# The settings window's update check against a stand-in update service on 127.0.0.1: the
# keyboard's firmware has something newer, the program is current.
# usage: update_check.sh KORVANE UPDATE_TEST_SERVER
set -euo pipefail
program="$1"
server="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
fifo="$work/stdin"
mkfifo "$fifo"
"$server" "$work/port" \
    "app_key=BRENTA_1_QX20M41B_KB_1" \
    '{"name": "KB", "version": "0300", "version_name": "3.00", "path": "https://example.invalid/kb-0300.bin", "device_id": 2}' \
    "app_key=BRENTA_0_ALL_AP_1" \
    '{"name": "AP", "version": "10", "version_name": "V0.1.0", "path": "https://example.invalid/releases", "device_id": 0}' \
    <"$fifo" &
server_pid=$!
exec 3>"$fifo"  # the server serves until this closes
trap 'exec 3>&-; wait "$server_pid" || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [[ -s "$work/port" ]] && break
    sleep 0.05
done
[[ -s "$work/port" ]] || { echo "update_check: the update service did not start" >&2; exit 1; }
export KORVANE_UPDATE_URL="http://127.0.0.1:$(cat "$work/port")/api/"
"$here/../run_scenario.sh" "$program" "$here/update_check.scn" --simulate=
