# Sourced by the end-to-end test scripts: a throw-away user environment for the programs under
# test. Sets $home (removed at exit, after the caller's own clean-up in `cleanup`) and the XDG
# folders inside it, and makes Qt draw offscreen.
home=$(mktemp -d)
cleanup() { :; }
trap 'cleanup; rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
# The first start follows the locale: English unless a test asks otherwise.
unset LC_ALL LC_MESSAGES
export LANG=C.UTF-8
# The real update service is never asked; a test that needs one starts its own.
export KORVANE_UPDATE_URL="${KORVANE_UPDATE_URL:-http://127.0.0.1:1/api/}"
# No sound-analysis companion unless a test starts one on purpose.
export KORVANE_AUDIO_PROGRAM="${KORVANE_AUDIO_PROGRAM-}"
