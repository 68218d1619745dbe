#!/usr/bin/env bash
# Runs one scenario against the real program in a throw-away user environment.
# usage: run_scenario.sh KORVANE SCRIPT [program options...]
set -euo pipefail
program="$1"
script="$2"
shift 2
. "$(dirname "$0")/../support/test_home.sh"
export SCENARIO_OUT="${SCENARIO_OUT:-$home}"
cd "$SCENARIO_OUT"
"$program" --script "$script" "$@"
