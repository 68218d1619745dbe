#!/usr/bin/env bash
# korvanectl's bash completion offers every command korvanectl's help lists, and the words
# that follow them where the command takes fixed ones.
# usage: bash_completion_test.sh KORVANECTL COMPLETION_FILE       exit 77: skipped
set -euo pipefail
ctl="$1"
completion="$2"
framework=/usr/share/bash-completion/bash_completion
if [[ ! -r $framework ]]; then
    echo "SKIPPED: $framework is missing (Debian package bash-completion)"
    exit 77
fi
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck disable=SC1090
source "$framework"
source "$completion"

complete_words() {  # complete_words WORD... (the last one is being typed)
    COMP_WORDS=(korvanectl "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _korvanectl korvanectl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    echo "${COMPREPLY[*]}"
}
expect() {  # expect "EXPECTED" WORD...
    local want=$1
    shift
    local got
    got=$(complete_words "$@")
    [[ $got == "$want" ]] || fail "completing '$*': '$got', not '$want'"
}

listed=$("$ctl" --help | sed -n '/^Commands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }' | sort | tr '\n' ' ')
offered=$(complete_words "" | tr ' ' '\n' | sort | tr '\n' ' ')
[[ $listed == "$offered" ]] || fail "the completion offers '$offered', the help lists '$listed'"

expect "autostart" au
expect "on off status" autostart ""
expect "set active enable disable" --json dpi ""
expect "mouse keyboard pad headset" info ""
expect "bass" sound eq b
expect "--direction --device" light set --d
expect "125 250 500 1000 2000" --sim-state x.json rate set ""
expect "mouse,keyboard mouse,keyboard-receiver" --simulate=mouse,k
expect "" udev-rules ""
echo "bash completion: all checks passed"
