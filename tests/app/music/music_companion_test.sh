#!/usr/bin/env bash
# The window and the sound-analysis companion on a bus of the test's own: the window starts the
# companion (playing a tone file instead of capturing), attaches itself, and the keyboard in
# music mode 29 lights its columns from the frames — the tone's column stays dark at the top, a
# quiet column lights up to the top. The companion is killed; the window's watch starts it again
# and the frames flow again. Closing the window ends the companion.
# usage: music_companion_test.sh KORVANE KORVANE_AUDIO
set -euo pipefail
for tool in dbus-run-session python3 pgrep; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
if [[ "${KORVANE_MUSIC_TEST_BUS:-}" != "own" ]]; then
    export KORVANE_MUSIC_TEST_BUS=own
    exec dbus-run-session -- "$0" "$@"
fi
window="$1"
companion="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../../support/test_home.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

# 800 Hz sits in the middle of band 12 (40 Hz x 400^(12.5/25)).
tone="$home/tone.wav"
python3 - "$tone" <<'EOS'
import math, struct, sys, wave
rate = 48000
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(b"".join(struct.pack("<h", int(30000 * math.sin(2 * math.pi * 800 * i / rate)))
                           for i in range(rate)))
EOS
# The window starts the companion without arguments; this one plays the tone.
cat >"$home/korvane-audio" <<EOS
#!/bin/sh
exec "$companion" --input "$tone"
EOS
chmod +x "$home/korvane-audio"
export KORVANE_AUDIO_PROGRAM="$home/korvane-audio"

"$window" --script "$here/music_companion.scn" --simulate= --verbose 2>"$home/log" &
window_pid=$!
cleanup() { kill "$window_pid" 2>/dev/null || true; pkill -f "$companion --input $tone" 2>/dev/null || true; }

# Once the first frames have lit the keyboard (the scenario logs its first phase), kill the
# companion outright.
for _ in $(seq 600); do
    grep -q "scenario mark: phase 1 done" "$home/log" && break
    kill -0 "$window_pid" 2>/dev/null || break
    sleep 0.1
done
grep -q "scenario mark: phase 1 done" "$home/log" || {
    wait "$window_pid" || true
    grep -E "scn:|music" "$home/log" >&2 || true
    fail "the frames never lit the keyboard"
}
pkill -KILL -f "$companion --input $tone" || fail "no companion ran"

wait "$window_pid" || { grep -E "scn:|music" "$home/log" >&2 || true; fail "the scenario failed"; }
# The closing codes ended the companion the watch had started again.
for _ in $(seq 50); do
    pgrep -f "$companion --input $tone" >/dev/null || exit 0
    sleep 0.1
done
fail "the companion still runs after the window closed"
