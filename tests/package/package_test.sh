#!/usr/bin/env bash
# The Debian package as a user gets it: built with CPack, checked with lintian and the desktop
# and AppStream validators, installed into a clean root, and the installed programs run from
# their installed paths (korvanectl on a simulated mouse, the window offscreen with a scenario).
#
# The clean root, best first:
#   chroot     a Debian root made here with mmdebstrap from Debian's packages, where
#              "apt install ./korvane_*.deb" must find every dependency (needs root, network)
#   dpkg-root  "dpkg --root" into a temporary tree; the programs run on this machine's libraries
#   extract    the package unpacked into a temporary tree (not root)
# KORVANE_PACKAGE_ROOT picks one; KORVANE_DEBIAN_MIRROR replaces deb.debian.org.
#
# usage: package_test.sh BUILD_DIR SOURCE_DIR      exit 77: skipped (a tool is missing)
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
mode=${KORVANE_PACKAGE_ROOT:-auto}

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIPPED: $*"; exit 77; }
need() { command -v "$1" >/dev/null || skip "$1 is missing (Debian package $2; scripts/setup.sh installs it)"; }
need cpack cmake
need dpkg-deb dpkg
need dpkg-shlibdeps dpkg-dev
need file file

work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-package-XXXXXX")
cleanup() {
    # Mounts live in a namespace of their own (unshare) and end with it; the tree can go.
    rm -rf "$work"
}
trap cleanup EXIT

# ---- Build the package --------------------------------------------------------------------
echo "== building the package"
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/korvane_*.deb 2>/dev/null | head -1)
[[ -f $deb ]] || fail "cpack made no korvane_*.deb"
echo "package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6svg6 libjsoncpp25 libc6; do
    [[ $depends == *"$lib "* || $depends == *"$lib," || $depends == *"$lib" ]] \
        || fail "Depends lacks $lib (dpkg-shlibdeps did not run?): $depends"
done

tree="$work/tree"
dpkg-deb -x "$deb" "$tree"
for path in usr/bin/korvane usr/bin/korvanectl usr/lib/udev/rules.d/70-korvane.rules \
    usr/share/korvane/skin/XML/main.ui usr/share/korvane/skin/lan_en.json usr/share/korvane/DefaultData/mouse.Json \
    usr/share/applications/org.korvane.Korvane.desktop usr/share/metainfo/org.korvane.Korvane.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/org.korvane.Korvane.svg \
    usr/share/icons/hicolor/48x48/apps/org.korvane.Korvane.png \
    usr/share/icons/hicolor/256x256/apps/org.korvane.Korvane.png \
    usr/share/man/man1/korvane.1.gz usr/share/man/man1/korvanectl.1.gz \
    usr/share/bash-completion/completions/korvanectl usr/share/doc/korvane/copyright \
    usr/share/doc/korvane/changelog.gz; do
    [[ -e $tree/$path ]] || fail "the package lacks /$path"
done
if dpkg-deb -c "$deb" | grep -v ' root/root ' | grep -q .; then
    fail "files not owned by root: $(dpkg-deb -c "$deb" | grep -v ' root/root ' | head -3)"
fi

# ---- Checks of the package's files ----------------------------------------------------------
if command -v lintian >/dev/null; then
    echo "== lintian"
    lintian --info --pedantic "$deb" >"$work/lintian.log" 2>&1 || true
    grep -v '^N:\|running with root privileges' "$work/lintian.log" || true
    if grep -q '^E: ' "$work/lintian.log"; then fail "lintian reports errors"; fi
    echo "lintian: no errors ($(grep -c '^W: ' "$work/lintian.log" || true) warnings)"
else
    echo "lintian is missing (Debian package lintian): the package is not checked by it"
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$tree/usr/share/applications/org.korvane.Korvane.desktop" \
        || fail "desktop-file-validate refuses the desktop entry"
    echo "desktop-file-validate: the desktop entry is valid"
else
    echo "desktop-file-validate is missing (Debian package desktop-file-utils): the desktop entry is not checked"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$tree/usr/share/metainfo/org.korvane.Korvane.metainfo.xml" \
        || fail "appstreamcli refuses the AppStream file"
else
    echo "appstreamcli is missing (Debian package appstream): the AppStream file is not checked"
fi
rules="$tree/usr/lib/udev/rules.d/70-korvane.rules"
if command -v udevadm >/dev/null && udevadm verify --help >/dev/null 2>&1; then
    udevadm verify "$rules" || fail "udevadm verify refuses the rules"
    echo "udevadm verify: the rules are valid"
else
    echo "udevadm has no verify command here (it came with udev 254; Debian 12 has 252): the rules' syntax is not checked by udev"
fi

# ---- The clean root ------------------------------------------------------------------------
am_root=false
[[ $(id -u) -eq 0 ]] && am_root=true
if [[ $mode == auto ]]; then
    if $am_root && command -v mmdebstrap >/dev/null && command -v unshare >/dev/null; then
        mode=chroot
    elif $am_root; then
        mode=dpkg-root
        echo "mmdebstrap is missing (Debian package mmdebstrap): installing with dpkg --root instead"
    else
        mode=extract
        echo "not root: the package is unpacked, not installed"
    fi
fi

suite=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
suite=${suite:-bookworm}
cache="$build/package-test-cache"
checks="$source_dir/tests/package/installed_checks.sh"
scenario="$source_dir/tests/package/installed_window.scn"

# A fresh Debian root in which "apt install ./korvane_*.deb" installed the package with what it
# depends on, and the package was then purged again: exactly what the package's dependencies
# bring. Kept while they stay the same, so later runs need neither the network nor the time.
clean_root() {
    local key
    key=$(printf '%s\n%s\n%s\n' "$suite" "$(dpkg-deb -f "$deb" Pre-Depends)" "$depends" | sha256sum | cut -c1-16)
    local made="$cache/$suite-$key"
    if [[ ! -d $made ]]; then
        echo "== making a clean $suite root with mmdebstrap and installing the package there with apt" >&2
        rm -rf "$cache"
        mkdir -p "$cache"
        local mirrors=()
        [[ -n ${KORVANE_DEBIAN_MIRROR:-} ]] && mirrors=("$KORVANE_DEBIAN_MIRROR")
        local name
        name=$(basename "$deb")
        timeout 900 mmdebstrap --variant=apt --mode=root --format=directory \
            --customize-hook="copy-in $deb /tmp" \
            --customize-hook="chroot \"\$1\" sh -c 'cd /tmp && DEBIAN_FRONTEND=noninteractive apt install -y --no-install-recommends ./$name'" \
            --customize-hook="chroot \"\$1\" dpkg --purge korvane" \
            --customize-hook="rm \"\$1\"/tmp/$name" \
            "$suite" "$made.part" "${mirrors[@]}" >"$work/mmdebstrap.log" 2>&1 || {
            grep -E "^(E|W):|Unable|unmet|Depends:|Setting up korvane" "$work/mmdebstrap.log" >&2 || tail -20 "$work/mmdebstrap.log" >&2
            rm -rf "$made.part"
            grep -q "unmet\|Unable to locate\|Depends:" "$work/mmdebstrap.log" && return 2
            return 1
        }
        grep -q "Setting up korvane" "$work/mmdebstrap.log" || { tail -20 "$work/mmdebstrap.log" >&2; return 2; }
        mv "$made.part" "$made"
        echo "apt install ./$name: installed with its dependencies into a clean $suite root" >&2
    fi
    echo "$made"
}

case $mode in
    chroot)
        status=0
        made=$(clean_root) || status=$?
        if ((status == 2)); then fail "apt could not install the package in a clean $suite root"; fi
        if ((status != 0)); then
            echo "no clean root could be made (no network or mirror?): installing with dpkg --root instead"
            mode=dpkg-root
        fi
        ;;
esac
case $mode in
    chroot)
        # The package goes onto a copy-on-write layer over the clean root; every mount is
        # private to this namespace and ends with it.
        mkdir -p "$work/upper/tmp" "$work/overlay-work" "$work/root"
        chmod 1777 "$work/upper/tmp"
        cp "$deb" "$checks" "$scenario" "$work/upper/tmp/"
        unshare --mount --fork /bin/bash -euo pipefail -c '
            made=$1; work=$2; deb=$3
            if ! mount -t overlay overlay -o "lowerdir=$made,upperdir=$work/upper,workdir=$work/overlay-work" \
                "$work/root" 2>/dev/null; then
                echo "overlayfs is not available here: the clean root is copied" >&2
                cp -a "$made/." "$work/root/"
                cp -a "$work/upper/tmp/." "$work/root/tmp/"
            fi
            mount -t proc proc "$work/root/proc"
            chroot "$work/root" sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt install -y -q --no-install-recommends ./$deb" \
                >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; exit 1; }
            chroot "$work/root" /bin/bash /tmp/installed_checks.sh / /tmp/installed_window.scn --as-nobody
        ' check "$made" "$work" "$(basename "$deb")" || fail "the package did not pass in the clean root"
        ;;
    dpkg-root)
        $am_root || skip "dpkg --root needs root"
        root="$work/root"
        mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/tmp"
        touch "$root/var/lib/dpkg/status"
        # The maintainer script runs here with DPKG_ROOT set (and leaves this machine's udev alone).
        dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 \
            || { cat "$work/dpkg.log" >&2; fail "dpkg --root could not install the package"; }
        echo "dpkg --root: installed into a temporary tree; the programs run on this machine's libraries"
        env -u KORVANE_DATA_DIR -u DBUS_SESSION_BUS_ADDRESS bash "$checks" "$root" "$scenario" \
            || fail "the package did not pass in the temporary tree"
        ;;
    extract)
        root="$work/tree"
        mkdir -p "$root/tmp"
        env -u KORVANE_DATA_DIR -u DBUS_SESSION_BUS_ADDRESS bash "$checks" "$root" "$scenario" \
            || fail "the unpacked package did not pass"
        ;;
    *) fail "KORVANE_PACKAGE_ROOT: chroot, dpkg-root or extract, not $mode" ;;
esac
echo "package check passed ($mode)"
