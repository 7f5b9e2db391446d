#!/bin/sh
# Builds the Debian package from a build directory, unpacks it into a temporary root and checks it
# as a packager would: lintian finds nothing to warn about, every file is in its place, the
# dependencies are right, the installed program starts the way its desktop entry starts it, and
# the desktop entry and the AppStream metadata are accepted by their validators.
#     testpackage.sh BUILD_DIR VERSION SOURCE_DIR
set -u
BUILD=$1
VERSION=$2
SOURCE=$3
APP_ID=org.zintar.serialassistant

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if ! cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" > "$WORK/cpack.log" 2>&1; then
    cat "$WORK/cpack.log"
    fail "cpack could not build the package"
fi
DEB=$(ls "$WORK"/out/*.deb)
echo "package: $(basename "$DEB")"

# Any error or warning fails; a tag that cannot be helped is overridden in the package, with a
# comment that says why (packaging/linux/zintar.lintian-overrides). Notes are shown, not counted.
if ! lintian --fail-on error,warning --display-info --tag-display-limit 0 "$DEB" \
    > "$WORK/lintian.log" 2>&1; then
    cat "$WORK/lintian.log"
    fail "lintian finds errors or warnings"
fi
cat "$WORK/lintian.log"

ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT" || fail "dpkg-deb could not unpack the package"

COMPLETIONS=$(pkg-config --variable=completionsdir bash-completion)
for file in usr/bin/zintar \
            usr/share/applications/$APP_ID.desktop \
            usr/share/metainfo/$APP_ID.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/$APP_ID.svg \
            usr/share/icons/hicolor/16x16/apps/$APP_ID.png \
            usr/share/icons/hicolor/48x48/apps/$APP_ID.png \
            usr/share/icons/hicolor/256x256/apps/$APP_ID.png \
            usr/share/doc/zintar/copyright \
            usr/share/doc/zintar/changelog.gz \
            usr/share/man/man1/zintar.1.gz \
            "${COMPLETIONS#/}/zintar"; do
    [ -f "$ROOT/$file" ] || fail "the package lacks /$file"
done

# The program without its debug information.
file "$ROOT/usr/bin/zintar" | grep -q ', stripped' || fail "the packaged program is not stripped"

# The changelog's newest entry is the version packaged, and the copyright file carries the licence
# word for word.
CHANGELOG_VERSION=$(dpkg-parsechangelog -l "$SOURCE/packaging/linux/changelog" -S Version)
[ "$CHANGELOG_VERSION" = "$VERSION" ] || fail "the changelog's newest entry is $CHANGELOG_VERSION," \
    "not $VERSION: add an entry to packaging/linux/changelog"
sed -n '/^ Permission/,$p' "$ROOT/usr/share/doc/zintar/copyright" | sed 's/^ //; s/^\.$//' \
    > "$WORK/licence"
sed -n '/^Permission/,$p' "$SOURCE/LICENSE" | cmp -s - "$WORK/licence" \
    || fail "the copyright file's licence text differs from LICENSE"

# The installed manual page is the one for this version.
man -l "$ROOT/usr/share/man/man1/zintar.1.gz" 2> /dev/null | grep -q "zintar $VERSION" \
    || fail "the installed manual page is not the one of zintar $VERSION"

# Every Qt library the program links must come from a package that Depends names, and a font with
# Chinese characters must be among them.
DEPENDS=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $DEPENDS"
LIBS=$(objdump -p "$ROOT/usr/bin/zintar" | awk '$1 == "NEEDED" && $2 ~ /^libQt/ { print $2 }')
[ -n "$LIBS" ] || fail "the program links no Qt library?"
for lib in $LIBS; do
    owner=$(dpkg -S "*/$lib" 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$owner" ] || fail "no installed package holds $lib"
    echo "$DEPENDS" | tr ',|' '\n\n' | sed 's/(.*//; s/ //g' | grep -qx "$owner" \
        || fail "$lib comes from $owner, which Depends does not name"
done
echo "$DEPENDS" | grep -Eq 'fonts-wqy-microhei|fonts-noto-cjk' || fail "Depends names no CJK font"

desktop-file-validate "$ROOT/usr/share/applications/$APP_ID.desktop" \
    || fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net "$ROOT/usr/share/metainfo/$APP_ID.metainfo.xml" \
    || fail "appstreamcli rejects the AppStream metadata"

VERSION_LINE=$("$ROOT/usr/bin/zintar" --version) || fail "zintar --version failed"
[ "$VERSION_LINE" = "zintar $VERSION" ] || fail "zintar --version says \"$VERSION_LINE\""

# Started as the desktop entry starts it, with a home of its own and no display: it must keep
# running (until timeout ends it) and keep its settings in the user's configuration directory.
EXEC=$(sed -n 's/^Exec=//p' "$ROOT/usr/share/applications/$APP_ID.desktop")
set -- $EXEC
[ "$1" = zintar ] || fail "the desktop entry starts \"$1\", not zintar"
shift
mkdir -p "$WORK/home"
cd "$WORK/home"
HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config QT_QPA_PLATFORM=offscreen \
    timeout 5 "$ROOT/usr/bin/zintar" "$@" > "$WORK/run.log" 2>&1
STATUS=$?
if [ "$STATUS" != 124 ]; then
    cat "$WORK/run.log"
    fail "the installed program ended by itself (exit status $STATUS) instead of running"
fi
[ -d "$WORK/home/.config/zintar" ] || fail "no settings directory in the user's configuration"
[ ! -e "$WORK/home/duru.cfg" ] || fail "the desktop entry's program kept its settings in the working directory"
echo "the package is complete; the installed program runs"
