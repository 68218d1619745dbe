#!/usr/bin/env bash
# The installed programs, run from their installed paths: korvanectl on a simulated mouse, its
# udev rules against the installed file, its autostart entry, and the window offscreen with a
# scenario. No build tree and no KORVANE_DATA_DIR: the programs find their data themselves.
# usage: installed_checks.sh ROOT SCENARIO [--as-nobody]
#   ROOT: "/" inside a chroot, else the tree the package went into.
set -euo pipefail
root=${1%/}
scenario=$2
drop=()
[[ ${3:-} == --as-nobody ]] && drop=(setpriv --reuid=65534 --regid=65534 --clear-groups)

fail() { echo "FAIL: $*" >&2; exit 1; }
home=$(mktemp -d "$root/tmp/korvane-home-XXXXXX")
mkdir -p "$home/run"
chmod 700 "$home/run"
((${#drop[@]})) && chown -R 65534:65534 "$home"
run() {  # run INSTALLED_PATH ARGS...
    local program=$1
    shift
    (cd "$home" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/data" \
        XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen \
        LANG=C.UTF-8 KORVANE_UPDATE_URL=http://127.0.0.1:1/api/ \
        timeout 120 "${drop[@]}" "$root$program" "$@")
}

echo "== the installed korvanectl"
out=$(run /usr/bin/korvanectl --simulate=mouse list) || fail "korvanectl --simulate=mouse list failed: $out"
echo "$out"
grep -q "^mouse .*320f:221c" <<<"$out" || fail "korvanectl list does not show the simulated mouse"
out=$(run /usr/bin/korvanectl --simulate=mouse dpi set 2 1600) || fail "korvanectl dpi set failed: $out"
ls "$home"/data/*/mouse/ProfileList.ini >/dev/null 2>&1 || fail "no profile was made from the installed default data"
run /usr/bin/korvanectl udev-rules >"$home/rules" || fail "korvanectl udev-rules failed"
cmp -s "$home/rules" "$root/usr/lib/udev/rules.d/70-korvane.rules" \
    || fail "the installed rules are not what korvanectl udev-rules prints"
run /usr/bin/korvanectl autostart on >/dev/null || fail "korvanectl autostart on failed"
grep -qx "Exec=$root/usr/bin/korvane --hidden" "$home/config/autostart/org.korvane.Korvane.desktop" \
    || fail "the autostart entry does not start the installed window: $(cat "$home/config/autostart/"*)"
run /usr/bin/korvanectl autostart off >/dev/null || fail "korvanectl autostart off failed"

echo "== the installed window, offscreen, with a scenario"
run /usr/bin/korvane --simulate= --script "$scenario" >"$home/window.log" 2>&1 \
    || { cat "$home/window.log" >&2; fail "the installed window failed its scenario"; }
grep "lines passed" "$home/window.log"
rm -rf "$home"
