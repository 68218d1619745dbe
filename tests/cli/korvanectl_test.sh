#!/usr/bin/env bash
# korvanectl as a user runs it: consecutive commands on one simulated mouse through a state
# file, exit codes, help, and no Qt among the libraries it needs.
# usage: korvanectl_test.sh KORVANECTL
set -euo pipefail
ctl="$1"
. "$(dirname "$0")/../support/test_home.sh"
# No window may answer for these runs.
unset DBUS_SESSION_BUS_ADDRESS
state="$home/mouse-state.json"

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_code() {  # expect_code CODE COMMAND...
    local want="$1"; shift
    set +e; "$@" >"$home/out" 2>"$home/err"; local got=$?; set -e
    [[ $got -eq $want ]] || fail "$* exited $got, not $want: $(cat "$home/err")"
}

# Stage 2 to 1600 DPI, then read back in a new process from the saved memory.
expect_code 0 "$ctl" --simulate=mouse --sim-state "$state" dpi set 2 1600
# The first profile comes from the shipped defaults: stage 0 is 400 DPI there.
grep -q "stage 2    1600 DPI" "$home/out" || fail "unexpected answer: $(cat "$home/out")"
[[ -s "$state" ]] || fail "no state file"
expect_code 0 "$ctl" --simulate=mouse --sim-state "$state" --json dpi
python3 - "$home/out" "$state" <<'PY'
import json, sys
shown = json.load(open(sys.argv[1]))
stage = shown["stages"][2]
assert stage["dpi"] == 1600, stage
assert stage["index"] == 31, stage
assert shown["stages"][0]["dpi"] == 400, shown["stages"][0]
assert shown["profile"] == "profile1", shown
# The simulated mouse holds step 31 at stage 2's X value: bytes 34-35 of on-board profile 0.
settings = json.load(open(sys.argv[2]))["firmware"]["mouse"]["regions"]["settings"]
memory = bytes.fromhex(settings.replace(" ", ""))
assert memory[34] == 31 and memory[35] == 0, memory[30:40].hex()
PY

# Exit codes: 2 for a wrong command line (naming the argument), 1 for an absent device.
expect_code 2 "$ctl" --simulate=mouse dpi set 9 800
grep -q "'9' is not a stage" "$home/err" || fail "the bad stage is not named"
expect_code 2 "$ctl" --frobnicate list
expect_code 2 "$ctl"
expect_code 2 "$ctl" --sim-state "$state" dpi
expect_code 1 "$ctl" --simulate=keyboard dpi
grep -q "no mouse is connected" "$home/err" || fail "no word on the missing mouse"
expect_code 0 "$ctl" --help
grep -q "^usage: korvanectl" "$home/out" || fail "no usage text"
expect_code 0 "$ctl" --simulate=mouse rate --help
grep -q "rate set HZ" "$home/out" || fail "no help for rate"

# Without the program's data it refuses rather than make an empty profile.
expect_code 1 env KORVANE_DATA_DIR="$home/nowhere" "$ctl" --simulate=mouse dpi
grep -q "no DefaultData folder" "$home/err" || fail "no word on the missing data"

# The lighting by its mode names.
expect_code 0 "$ctl" --simulate=mouse --sim-state "$state" light set --mode breathing --colour 00ff80
expect_code 0 "$ctl" --simulate=mouse --sim-state "$state" light
grep -q "^Mode breathing" "$home/out" || fail "unexpected lighting: $(cat "$home/out")"

# The pad's lighting: the reactive mode (code 7) at byte 1 of its block 0, speed 4 sent as 0 at
# byte 3, and the pad's own bytes 9-20 as the pad held them.
padstate="$home/pad-state.json"
expect_code 0 "$ctl" --simulate=pad --sim-state "$padstate" light set --device pad --mode reactive --speed 4
expect_code 0 "$ctl" --simulate=pad --sim-state "$padstate" light --device pad
grep -q "^Mode reactive, brightness 4 of 5, speed 4 of 4" "$home/out" || fail "unexpected pad lighting: $(cat "$home/out")"
python3 - "$padstate" <<'PY'
import json, sys
settings = json.load(open(sys.argv[1]))["firmware"]["pad"]["regions"]["settings"]
memory = bytes.fromhex(settings.replace(" ", ""))
assert memory[1] == 7 and memory[3] == 0, memory[:9].hex()
assert memory[9:21] == bytes(range(0x39, 0x45)), memory[9:21].hex()
PY
expect_code 2 "$ctl" --simulate=pad light set --device pad --mode no-such-mode

# The headset's sound: a preset and the microphone level reach the simulated sound card, which
# the state file keeps, and the next run reads them back.
hsstate="$home/headset-state.json"
expect_code 0 "$ctl" --simulate=headset --sim-state "$hsstate" sound eq bass
expect_code 0 "$ctl" --simulate=headset --sim-state "$hsstate" sound mic 35
expect_code 0 "$ctl" --simulate=headset --sim-state "$hsstate" --json sound
python3 - "$home/out" "$hsstate" <<'PY'
import json, sys
shown = json.load(open(sys.argv[1]))
assert shown["eqType"] == 7 and shown["bands"][0] == 14, shown
assert shown["microphone"] == {"on": True, "level": 35, "state": "available"}, shown["microphone"]
card = json.load(open(sys.argv[2]))["extra"]["audio"]
assert card["playback"]["EQ_Slider1"] == 14 and card["playback"]["Enable_EQ_GFX"] == 1, card["playback"]
assert abs(card["recording"]["VolumeScalarControl"] - 0.35) < 1e-6, card["recording"]
PY
expect_code 2 "$ctl" --simulate=headset sound eq loud
expect_code 2 "$ctl" --simulate=headset sound voice 9
expect_code 1 "$ctl" --simulate=mouse sound

# A damaged state file is an error, not a crash, and is left as it is.
echo "not json" > "$home/damaged.json"
expect_code 2 "$ctl" --simulate=mouse --sim-state "$home/damaged.json" dpi
[[ "$(cat "$home/damaged.json")" == "not json" ]] || fail "the damaged state file was changed"

# Setting up the machine: the udev rules, and the autostart entry in the user's folder, which
# starts the build's window hidden and is valid for the desktop.
expect_code 0 "$ctl" udev-rules
grep -q '^SUBSYSTEM=="hidraw", ATTRS{idVendor}=="320f", ATTRS{idProduct}=="221c", TAG+="uaccess"$' "$home/out" \
    || fail "no rule for the mouse: $(cat "$home/out")"
if command -v udevadm >/dev/null && udevadm verify --help >/dev/null 2>&1; then
    cp "$home/out" "$home/70-korvane.rules"
    udevadm verify "$home/70-korvane.rules" || fail "udevadm verify refuses the rules"
else
    echo "udevadm has no verify command here (it came with udev 254; Debian 12 has 252): the rules' syntax is not checked by udev"
fi
entry="$XDG_CONFIG_HOME/autostart/org.korvane.Korvane.desktop"
expect_code 0 "$ctl" autostart status
grep -q "^off:" "$home/out" || fail "autostart is on before it was switched on"
expect_code 0 "$ctl" autostart on
grep -q "^on:" "$home/out" || fail "autostart on says: $(cat "$home/out")"
window=$(cd "$(dirname "$ctl")/.." && pwd)/korvane
grep -qx "Exec=$window --hidden" "$entry" || fail "the entry does not start $window hidden: $(cat "$entry")"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "the autostart entry is not a valid desktop entry"
else
    echo "desktop-file-validate is missing (desktop-file-utils): the entry's format is not checked"
fi
expect_code 0 "$ctl" autostart off
[[ ! -e "$entry" ]] || fail "autostart off left the entry"
expect_code 2 "$ctl" autostart sometimes

# korvanectl is the core without a window: no Qt library among what it needs.
if command -v readelf >/dev/null; then
    if readelf -d "$ctl" | grep -i 'NEEDED' | grep -qi 'qt'; then
        fail "korvanectl needs a Qt library: $(readelf -d "$ctl" | grep -i qt)"
    fi
else
    if ldd "$ctl" | grep -qi 'libQt'; then fail "korvanectl links Qt"; fi
fi
echo "korvanectl: all checks passed"
