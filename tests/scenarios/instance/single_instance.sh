#!/usr/bin/env bash
# A second start of the program brings the running one to the front and exits with 0
# without a window of its own, also when the running one is hidden in the tray.
# usage: single_instance.sh KORVANE
set -euo pipefail
program="$1"
here=$(cd "$(dirname "$0")" && pwd)
. "$(dirname "$0")/../../support/test_home.sh"
cd "$home"
# second_start FIRST_SCRIPT [MARK]: the first start runs FIRST_SCRIPT; once it listens (and,
# with MARK, once its script has written "scenario mark: MARK") a second start must end at once
# with 0 and the first one's script hold.
second_start() {
    rm -f "$XDG_RUNTIME_DIR"/*.sock
    "$program" --simulate= --script "$here/$1" --verbose 2>"$home/first.log" &
    first=$!
    for _ in $(seq 100); do
        ls "$XDG_RUNTIME_DIR"/*.sock >/dev/null 2>&1 && break
        sleep 0.1
    done
    if [[ -n "${2:-}" ]]; then
        for _ in $(seq 600); do
            grep -q "scenario mark: $2" "$home/first.log" && break
            kill -0 "$first" 2>/dev/null || break
            sleep 0.1
        done
    fi
    second_status=0
    timeout 20 "$program" --simulate= --script /dev/null || second_status=$?
    if [[ $second_status -ne 0 ]]; then
        echo "the second start ended with $second_status" >&2
        kill "$first" 2>/dev/null || true
        exit 1
    fi
    wait "$first" || { grep "scn:" "$home/first.log" >&2; exit 1; }
}
second_start first.scn
second_start first_in_tray.scn hidden
