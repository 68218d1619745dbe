#!/usr/bin/env bash
# The background picture chosen in the skin window is shown again at the next start of the
# program (main.ini, FLAGS=1); after "skin_reset" the next start shows the skin's own background.
# Four runs of the real program in one throw-away user folder.
# usage: skin_restored_test.sh KORVANE
set -euo pipefail
program="$1"
. "$(dirname "$0")/../support/test_home.sh"

run() {
    printf '%b' "$1" > "$home/step.scn"
    "$program" --script "$home/step.scn" --simulate= 2>"$home/stderr" || { cat "$home/stderr" >&2; exit 1; }
}

run 'await window visible true\nexpect root image ""\nclick skinbtn\nclick skin_image_btn#4\nexpect-file user:main.ini FLAGS=1\n'
run 'await window visible true\nexpect root image common/skin_4.png\nclick skinbtn\nclick skin_reset\nexpect-file user:main.ini FLAGS=0\n'
run 'await window visible true\nexpect root image ""\nexpect root colour 00000000\n'
# A recorded picture that is gone leaves the skin's own background.
run 'await window visible true\nclick skinbtn\nclick skin_image_btn#2\n'
find "$XDG_DATA_HOME" -name main.ini -exec sed -i 's|^IMAGE=.*|IMAGE=common/gone.png|' {} +
run 'await window visible true\nexpect root image ""\n'
echo "skin_restored_test: passed"
