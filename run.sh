#!/bin/sh
# Installs what is missing, builds, and starts the terminal with a simulated device listed as a
# port. Settings are kept in build/run/duru.cfg. Without a display the program runs under Xvfb,
# opens the simulated port and writes a screenshot of its window to build/screenshot.png.
#     ./run.sh [zintar options]
#     ./run.sh --screenshots   the README's pictures: docs/screenshot.png (Chinese) and
#                              docs/screenshot-en.png (English), each from fresh settings
set -e
cd "$(dirname "$0")"
./scripts/setup.sh
ROOT=$(pwd)

mkdir -p build/run
PORTFILE=build/run/devsim.port
rm -f "$PORTFILE"
build/zintar-devsim > "$PORTFILE" &
SIM=$!
trap 'kill $SIM 2>/dev/null || true' EXIT INT TERM
for _ in 1 2 3 4 5 6 7 8 9 10; do
    [ -s "$PORTFILE" ] && break
    sleep 0.2
done
PORT=$(head -n 1 "$PORTFILE")
echo "Simulated device on $PORT (listed as \"$PORT-虚拟串口\")"
ZINTAR_EXTRA_PORTS="$PORT${ZINTAR_EXTRA_PORTS:+:$ZINTAR_EXTRA_PORTS}"
export ZINTAR_EXTRA_PORTS

# Runs the program under Xvfb with the arguments given, lets the simulated device's data flow
# for a few seconds and writes a picture of the window to the file named first.
screenshot() {
    xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
        OUT=$1
        shift
        "$@" &
        APP=$!
        # Without a window manager the window is not framed: the picture is the window itself.
        WINDOW=$(timeout 20 xdotool search --sync --onlyvisible --pid $APP | head -n 1)
        sleep 3
        STATUS=0
        if [ -z "$WINDOW" ] || ! kill -0 $APP 2>/dev/null; then
            echo "The program exited early." >&2
            STATUS=1
        elif ! import -window "$WINDOW" "$OUT"; then
            STATUS=1
        fi
        kill $APP 2>/dev/null || true
        wait $APP 2>/dev/null || true
        exit $STATUS
    ' sh "$@"
}

if [ "${1:-}" = --screenshots ]; then
    # Fresh settings for each, so the pictures show the program's defaults and not a user's.
    for lang in zh en; do
        OUT=docs/screenshot.png
        [ $lang = zh ] || OUT=docs/screenshot-$lang.png
        rm -rf build/run/screenshot
        mkdir -p build/run/screenshot
        screenshot "$OUT" "$ROOT/build/zintar" --config "$ROOT/build/run/screenshot/duru.cfg" \
            --lang $lang --port "$PORT"
        echo "Written: $OUT"
    done
    exit 0
fi

cd build/run
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
    "$ROOT/build/zintar" "$@"
    exit $?
fi

echo "No display found: running under Xvfb, opening the simulated port and writing a screenshot."
screenshot "$ROOT/build/screenshot.png" "$ROOT/build/zintar" --port "$PORT" "$@"
echo "The program ran; screenshot: $ROOT/build/screenshot.png"
