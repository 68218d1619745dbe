#!/usr/bin/env bash
# korvane-audio capturing through PipeWire, on a private PipeWire of the test's own (its own
# runtime folder, a minimal configuration with a null sink) and a private session bus:
#   1. started before PipeWire runs, korvane-audio says so on stderr and keeps running;
#   2. once PipeWire starts it connects by itself (it retries every 3 s); a tone played into
#      the null sink reaches the probe (the window's stand-in) as frames whose peak band is the
#      tone's. No session manager runs yet, so the test does its job: it gives the two streams
#      their ports (PortConfig) and links them with pw-link;
#   3. its stream's node is destroyed, then PipeWire goes away and comes back: korvane-audio
#      notices each and starts again;
#   4. with WirePlumber (when installed) as the session manager, nothing is linked by hand:
#      korvane-audio's stream (stream.capture.sink) is linked to the default output's monitor,
#      and a second tone played to the default output shows in its band;
#   5. code 5 ends korvane-audio with 0.
# Exit 77 (skipped) when PipeWire cannot run here.
# usage: pipewire_capture_test.sh KORVANE_AUDIO PROBE SOURCE_DIR
set -euo pipefail

skip() { echo "SKIP: $*"; exit 77; }
for tool in pipewire pw-cli pw-link pw-play pw-dump pw-metadata dbus-run-session dbus-send python3; do
    command -v "$tool" >/dev/null ||
        skip "$tool is missing (scripts/setup.sh installs pipewire, pipewire-bin, dbus)"
done
if [[ "${KORVANE_PIPEWIRE_TEST_BUS:-}" != "own" ]]; then
    export KORVANE_PIPEWIRE_TEST_BUS=own
    exec dbus-run-session -- "$0" "$@"
fi
companion="$1"
probe="$2"

home=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for f in "$home"/*.err "$home"/*.log; do
        [[ -f "$f" ]] && { echo "--- $f" >&2; tail -20 "$f" >&2; }
    done
    exit 1
}
# waitFor SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds.
waitFor() {
    local tries=$(($1 * 10))
    shift
    for ((i = 0; i < tries; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
said() { grep -q "$1" "$home/companion.err"; }

export XDG_RUNTIME_DIR="$home/run" PIPEWIRE_RUNTIME_DIR="$home/run"
unset PIPEWIRE_REMOTE PIPEWIRE_CONFIG_DIR
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The daemon alone: a driver and a null sink whose monitor ports carry what is played into it.
cat >"$home/pipewire.conf" <<'CONF'
context.properties = {
    core.daemon = true
    core.name = pipewire-0
    default.clock.rate = 48000
    default.clock.quantum = 1024
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-access args = { } }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
]
context.objects = [
    { factory = spa-node-factory
        args = {
            factory.name = support.node.driver
            node.name = Dummy-Driver
            node.group = pipewire.dummy
            priority.driver = 20000
        }
    }
    { factory = adapter
        args = {
            factory.name = support.null-audio-sink
            node.name = korvane-test-sink
            media.class = Audio/Sink
            audio.position = [ FL FR ]
            node.group = pipewire.dummy
            adapter.auto-port-config = { mode = dsp monitor = true position = preserve }
        }
    }
]
CONF

# 20 s of the centre frequency of a band (25 bands, log-spaced from 40 Hz to 16 kHz).
tone() {
    python3 - "$1" "$2" <<'PY'
import math, struct, sys, wave
path, band = sys.argv[1], int(sys.argv[2])
rate, hz = 48000, 40 * 400 ** ((band + 0.5) / 25)
with wave.open(path, "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(b"".join(struct.pack("<hh", v, v) for v in
        (int(16000 * math.sin(2 * math.pi * hz * i / rate)) for i in range(rate * 20))))
PY
}
band=15
tone "$home/tone.wav" "$band"
secondBand=20
tone "$home/second.wav" "$secondBand"

# probeFor BAND: the probe's frames (after the first 10) have BAND as their peak.
probeFor() {
    "$probe" --frames 25 --skip 10 >"$home/probe.log" || fail "the probe got too few frames"
    local summary
    summary=$(tail -1 "$home/probe.log")
    echo "$summary"
    [[ "$summary" =~ ^peak\ band\ $1\ in\ ([0-9]+)\ of\ 25\ frames ]] ||
        fail "expected peak band $1: $summary"
    ((BASH_REMATCH[1] >= 20)) || fail "band $1 was the peak in too few frames: $summary"
}

startPipeWire() {
    pipewire -c "$home/pipewire.conf" >>"$home/pipewire.log" 2>&1 &
    pipewirePid=$!
    pids+=("$pipewirePid")
    waitFor 10 pw-cli info 0 ||
        skip "PipeWire cannot start here: $(tail -3 "$home/pipewire.log" | tr '\n' ' ')"
}
# The id of the node named $1 (pw-dump may print more than one JSON array when the graph
# changes while it reads it; the last word on a node counts).
nodeId() {
    pw-dump | python3 -c '
import json, sys
text, decoder, found, at = sys.stdin.read(), json.JSONDecoder(), None, 0
while True:
    while at < len(text) and text[at].isspace():
        at += 1
    if at >= len(text):
        break
    objects, at = decoder.raw_decode(text, at)
    for o in objects:
        props = (o.get("info") or {}).get("props") or {}
        if o.get("type", "").endswith(":Node") and props.get("node.name") == sys.argv[1]:
            found = o["id"]
        elif found == o.get("id") and o.get("info") is None:
            found = None  # removed while pw-dump read the graph
if found is None:
    sys.exit(1)
print(found)' "$1"
}

# 1. No PipeWire yet.
"$companion" --verbose 2>"$home/companion.err" &
companionPid=$!
pids+=("$companionPid")
waitFor 10 said "PipeWire is not running" || fail "korvane-audio did not say that PipeWire is missing"
kill -0 "$companionPid" || fail "korvane-audio ended without PipeWire"

# 2. PipeWire comes; a tone into the sink, the sink's monitor into korvane-audio, linked by
# hand.
startPipeWire
waitFor 15 said "connected to PipeWire" || fail "korvane-audio did not connect once PipeWire ran"
waitFor 10 nodeId korvane-audio || fail "korvane-audio's capture stream is not in the graph"
pw-play --target korvane-test-sink "$home/tone.wav" 2>"$home/pw-play.err" &
playPid=$!
pids+=("$playPid")
waitFor 10 nodeId pw-play || fail "pw-play did not start"
format='format: { mediaType: audio, mediaSubtype: raw, format: F32P, rate: 48000, channels: 2, position: [ FL FR ] }'
node=$(nodeId korvane-audio) || fail "korvane-audio's capture stream is not in the graph"
pw-cli set-param "$node" PortConfig "{ direction: Input, mode: dsp, $format }" >/dev/null
node=$(nodeId pw-play) || fail "pw-play is not in the graph"
pw-cli set-param "$node" PortConfig "{ direction: Output, mode: dsp, $format }" >/dev/null
for ch in FL FR; do
    waitFor 10 pw-link "pw-play:output_$ch" "korvane-test-sink:playback_$ch" ||
        fail "cannot link pw-play to the sink"
    waitFor 10 pw-link "korvane-test-sink:monitor_$ch" "korvane-audio:input_$ch" ||
        fail "cannot link the sink's monitor to korvane-audio"
done
probeFor "$band"
kill "$playPid"

# 2b. Its node removed from outside: korvane-audio makes a new stream.
node=$(nodeId korvane-audio) || fail "korvane-audio's capture stream is not in the graph"
pw-cli destroy "$node" >/dev/null
waitFor 10 said "PipeWire failed the capture stream" || fail "korvane-audio did not notice its stream ended"
waitFor 15 nodeId korvane-audio || fail "korvane-audio did not make a new capture stream"

# 3. PipeWire goes away and comes back.
kill "$pipewirePid"
wait "$pipewirePid" 2>/dev/null || true
waitFor 10 said "lost PipeWire" || fail "korvane-audio did not notice that PipeWire went away"
kill -0 "$companionPid" || fail "korvane-audio ended with PipeWire"
lines=$(grep -c "connected to PipeWire" "$home/companion.err")
startPipeWire
reconnected() { (($(grep -c "connected to PipeWire" "$home/companion.err") > lines)); }
waitFor 15 reconnected || fail "korvane-audio did not reconnect to PipeWire"

# 4. A session manager links the default output's monitor.
if command -v wireplumber >/dev/null; then
    # Its usual policy, but no device monitors (no real sound card, camera or Bluetooth device
    # joins the test's graph) and its state kept in the test's folder.
    mkdir -p "$home/config/wireplumber/main.lua.d" "$home/config/wireplumber/bluetooth.lua.d"
    cat >"$home/config/wireplumber/main.lua.d/90-enable-all.lua" <<'LUA'
load_module("metadata")
default_access.enable()
device_defaults.enable()
stream_defaults.enable()
load_script("intended-roles.lua")
load_script("suspend-node.lua")
LUA
    echo "-- no Bluetooth" >"$home/config/wireplumber/bluetooth.lua.d/90-enable-all.lua"
    XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" HOME="$home" \
        wireplumber >"$home/wireplumber.log" 2>&1 &
    pids+=("$!")
    # Ready once it has made the null sink the default output.
    hasDefault() { pw-metadata 0 default.audio.sink | grep -q korvane-test-sink; }
    waitFor 15 hasDefault || fail "WirePlumber did not choose a default output"
    pw-play "$home/second.wav" 2>"$home/pw-play.err" &
    pids+=("$!")
    linked() { pw-link -l | grep -q "korvane-test-sink:monitor_FL"; }
    waitFor 15 linked || fail "WirePlumber did not link korvane-audio to the default output"
    probeFor "$secondBand"
else
    echo "wireplumber is not installed: the default output's monitor (linked by a session manager) is not checked"
fi

# 5. Code 5.
dbus-send --session --print-reply --dest=org.korvane.AudioRecord /org/korvane/AudioRecord \
    org.korvane.AudioRecord.Command int32:5 int64:0 >/dev/null || fail "code 5 was not taken"
status=0
wait "$companionPid" || status=$?
((status == 0)) || fail "korvane-audio ended with $status after code 5"
echo "PASS: korvane-audio captured PipeWire's null sink monitor"
sed 's/^/  /' "$home/companion.err"
