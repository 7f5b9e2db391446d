#!/bin/sh
# Holds the manual page and the bash completion in step with the program:
# - every option that `zintar --help` lists has its entry under OPTIONS in zintar(1), with the
#   same names and value, and every entry there is an option of the program;
# - the page renders without a complaint from man and groff (as lintian checks it);
# - `zintar --list-ports` prints the ports, virtual ones included while they exist;
# - the completion offers the options, the --lang values, file names for --config and the listed
#   ports for --port.
#     testmanpage.sh ZINTAR_BINARY MANUAL_PAGE COMPLETION_SCRIPT
set -u
ZINTAR=$(realpath "$1")
MANPAGE=$(realpath "$2")
COMPLETION=$(realpath "$3")

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILED=0
fail() {
    echo "FAIL: $*" >&2
    FAILED=1
}
# Without a display: these answers must not need one.
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

# The option column of --help ("-h, --help", "--config FILE"), one option a line, sorted.
"$ZINTAR" --help > "$WORK/help.txt" || fail "zintar --help failed"
sed -n 's/^  \(-[^ ].*\)$/\1/p' "$WORK/help.txt" | sed 's/  .*//; s/[<>]//g' | sort \
    > "$WORK/help-options"
[ -s "$WORK/help-options" ] || fail "found no option in zintar --help"

# The first line of every .TP paragraph under OPTIONS, without its fonts, sorted.
awk '/^\.SH / { inOptions = ($2 == "OPTIONS") ; next }
     inOptions && tagNext { print; tagNext = 0; next }
     inOptions && /^\.TP/ { tagNext = 1 }' "$MANPAGE" \
    | sed 's/\\f[BIRP]//g; s/\\-/-/g' | sort > "$WORK/man-options"

comm -23 "$WORK/help-options" "$WORK/man-options" > "$WORK/undocumented"
comm -13 "$WORK/help-options" "$WORK/man-options" > "$WORK/unknown"
if [ -s "$WORK/undocumented" ]; then
    fail "options in zintar --help without an entry under OPTIONS in $MANPAGE (add a .TP" \
        "paragraph whose first line reads as --help shows the option):"
    sed 's/^/    /' "$WORK/undocumented" >&2
fi
if [ -s "$WORK/unknown" ]; then
    fail "entries under OPTIONS in $MANPAGE that zintar --help does not list:"
    sed 's/^/    /' "$WORK/unknown" >&2
fi

# What lintian runs over a manual page; any line on stderr is a mistake in the page.
LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$MANPAGE" \
    > /dev/null 2> "$WORK/man-warnings"
if [ -s "$WORK/man-warnings" ]; then
    fail "man reports problems in $MANPAGE:"
    cat "$WORK/man-warnings" >&2
fi

# A virtual port that exists and one that does not.
: > "$WORK/vport"
export ZINTAR_EXTRA_PORTS="$WORK/vport:$WORK/gone"
"$ZINTAR" --list-ports > "$WORK/ports" || fail "zintar --list-ports failed"
grep -q "^$WORK/vport	." "$WORK/ports" || fail "zintar --list-ports lacks the virtual port" \
    "with its description: $(cat "$WORK/ports")"
! grep -q "$WORK/gone" "$WORK/ports" || fail "zintar --list-ports lists a path that does not exist"

# Completes a command line the way bash does on TAB, with the completion script loaded as
# bash-completion loads it, and prints the candidates, one a line. The words before the one being
# typed come first, blank-separated, then that word (which may be empty).
complete_words() {
    bash -c '
        . /usr/share/bash-completion/bash_completion
        . "$1"
        read -r -a COMP_WORDS <<< "$2"
        COMP_WORDS+=("$3")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE="$2 $3"
        COMP_POINT=${#COMP_LINE}
        _zintar zintar "$3" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"
    ' bash "$COMPLETION" "$ZINTAR $1" "$2" | sed '/^$/d' | sort
}
# expect_completion BEFORE TYPED CANDIDATES...: completing TYPED after the program and the words
# BEFORE offers exactly these candidates.
expect_completion() {
    before=$1
    typed=$2
    shift 2
    printf '%s\n' "$@" | sed '/^$/d' | sort > "$WORK/expected"
    complete_words "$before" "$typed" > "$WORK/offered"
    if ! cmp -s "$WORK/expected" "$WORK/offered"; then
        fail "completing \"zintar $before $typed\" offers [$(tr '\n' ' ' < "$WORK/offered")]," \
            "not [$(tr '\n' ' ' < "$WORK/expected")]"
    fi
}

mkdir "$WORK/files"
cd "$WORK/files" || exit 1
: > bench.cfg
: > notes.txt
# Every option of --help, by its long and short names.
tr -s ', ' '\n\n' < "$WORK/help-options" | grep '^-' > "$WORK/all-names"
# shellcheck disable=SC2046 # one name a line, none with a blank
expect_completion "" "" $(cat "$WORK/all-names")
# shellcheck disable=SC2046
expect_completion "" --l $(grep '^--l' "$WORK/all-names")
# shellcheck disable=SC2046
expect_completion "--port x" --la $(grep '^--la' "$WORK/all-names")
expect_completion --lang "" zh en
expect_completion "" --lang=e en
expect_completion --config b bench.cfg
expect_completion --port "$WORK/v" "$WORK/vport"
expect_completion --port "$WORK/g"
expect_completion --port tc tcp:// tcp-server://

[ "$FAILED" = 0 ] || exit 1
echo "the manual page lists the $(wc -l < "$WORK/help-options") options of --help and no other;" \
    "the completion offers them"
